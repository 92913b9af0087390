#include "platform/afx/Exceptions.h"

#include <cstring>
#include <string>

#include "platform/afx/PathResolver.h"

namespace {
// The file as the player finds it: the real path its name resolves to, the
// player's own files in the user's data folder, with '/' separators.
std::string Shown(const CString& name) { return AfxResolvePath(name.GetString()); }
}  // namespace

CString CArchiveException::GetErrorText() const {
    static const char* const kWhat[] = {"no error",           "unknown error",        "the archive is read-only",
                                        "unexpected end of file", "the archive is write-only", "bad object index",
                                        "unknown or unexpected class", "unknown version"};
    const char* what = (m_cause >= 0 && m_cause <= badSchema) ? kWhat[m_cause] : "unknown error";
    CString text;
    if (m_strFileName.IsEmpty())
        text.Format("ERROR: Cannot read archive: %s.", what);
    else
        text.Format("ERROR: Cannot read \"%s\": %s.", Shown(m_strFileName).c_str(), what);
    return text;
}

CString CFileException::GetErrorText() const {
    // The system's reasons, in the player's words.
    static const char* const kWhat[] = {"no error",         "unknown error",     "no such file or folder",
                                        "a folder on its way is a file", "too many open files",
                                        "permission denied (or a read-only disk)",
                                        "a folder stands in its place", "cannot remove the current folder", "folder full",
                                        "bad seek",         "input/output error", "sharing violation",
                                        "lock violation",   "disk full",          "unexpected end of file"};
    const bool known = m_cause > generic && m_cause <= endOfFile;
    const char* what = known || m_cause == none ? kWhat[m_cause] : kWhat[generic];
    // A reason without words of ours ("File name too long", "Too many
    // levels of symbolic links", ...) is given as the system tells it.
    char reason[256];
    if (!known && m_cause != none && m_lOsError > 0)
        what = strerror_r(int(m_lOsError), reason, sizeof reason);
    CString text;
    text.Format("ERROR: File \"%s\": %s.", Shown(m_strFileName).c_str(), what);
    return text;
}
