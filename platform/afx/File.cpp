/*
 * Implements CFile over POSIX descriptors, CMemFile over a growable byte vector with its own
 * position, and CSafeFile, which writes to an exclusively created temporary beside the target and
 * renames it into place on Commit. Names pass through the path resolver before any system call,
 * and system failures become a CFileException through SystemError, which keeps the errno so
 * GetErrorText can fall back to the system's wording. Open, Read, Write, Seek and Close share
 * m_fd, where -1 means closed. A CSafeFile is used as Open, Write, then Commit; destroying it
 * without Commit deletes the temporary.
 */
#include "platform/afx/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/afx/PathResolver.h"

namespace {
// Any errno not listed becomes generic; because the number is still stored, GetErrorText then
// prints the system's own text for it.
int CauseFromErrno(int err) {
    switch (err) {
        case ENOENT: return CFileException::fileNotFound;
        case ENOTDIR: return CFileException::badPath;
        case EACCES:
        case EPERM:
        case EROFS: return CFileException::accessDenied;
        case EMFILE:
        case ENFILE: return CFileException::tooManyOpenFiles;
        case ENOSPC:
        case EDQUOT:  // the player's share of the disk is used up
        case EFBIG: return CFileException::diskFull;  // the file may grow no further
        case EIO: return CFileException::hardIO;
        case EISDIR: return CFileException::invalidFile;
        default: return CFileException::generic;
    }
}

// The failure the system reported as `err`, with its number kept.
CFileException SystemError(int err, const CString& fileName) {
    // Example: ENAMETOOLONG gives cause generic with m_lOsError set, so the message reads as
    // strerror gives it.
    return CFileException(CauseFromErrno(err), fileName, err);
}
}  // namespace

// A constructor cannot return FALSE, so the exception Open filled in is thrown instead.
CFile::CFile(const char* fileName, UINT openFlags) {
    CFileException e;
    if (!Open(fileName, openFlags, &e)) throw e;
}

CFile::~CFile() {
    if (m_fd >= 0) ::close(m_fd);
}

BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* pError) {
    // Closes any descriptor already held; this may throw if that close fails.
    Close();
    m_strFileName = fileName;
    bool create = (openFlags & modeCreate) != 0;
    m_systemPath = create ? AfxResolvePathForWrite(fileName) : AfxResolvePath(fileName, true);
    int flags = 0;
    // The low two bits choose the access mode; 3 falls to read-write along with modeReadWrite, and
    // share and text/binary flags have no effect. Example: modeCreate|modeWrite is 0x1001, which
    // gives O_WRONLY|O_CREAT|O_TRUNC.
    switch (openFlags & 3) {
        case modeRead: flags = O_RDONLY; break;
        case modeWrite: flags = O_WRONLY; break;
        default: flags = O_RDWR; break;
    }
    if (create) {
        flags |= O_CREAT;
        if (!(openFlags & modeNoTruncate)) flags |= O_TRUNC;
    }
    // O_CLOEXEC keeps the descriptor out of child processes; 0644 applies only when the file is
    // created.
    m_fd = ::open(m_systemPath.c_str(), flags | O_CLOEXEC, 0644);
    if (m_fd >= 0) {
        struct stat st;
        // Opening a folder read-only succeeds on POSIX, so it is refused here with EISDIR, which
        // maps to invalidFile.
        if (::fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(m_fd);
            m_fd = -1;
            errno = EISDIR;
        }
    }
    if (m_fd < 0) {
        if (pError) {
            *pError = SystemError(errno, fileName);
        }
        return FALSE;
    }
    return TRUE;
}

// Loops because read may return fewer bytes than asked and retries EINTR; a return of 0 is end of
// file, so the count comes back short only there.
UINT CFile::Read(void* buf, UINT count) {
    if (m_fd < 0) throw CFileException(CFileException::generic, m_strFileName);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::read(m_fd, (char*)buf + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw SystemError(errno, m_strFileName);
        if (n == 0) break;
        done += UINT(n);
    }
    return done;
}

void CFile::Write(const void* buf, UINT count) {
    if (m_fd < 0) throw CFileException(CFileException::generic, m_strFileName);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::write(m_fd, (const char*)buf + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes without an error is reported as ENOSPC, so the loop cannot spin
        // forever.
        if (n <= 0) throw SystemError(n < 0 ? errno : ENOSPC, m_strFileName);
        done += UINT(n);
    }
}

LONG CFile::Seek(LONG offset, UINT from) {
    if (m_fd < 0) throw CFileException(CFileException::generic, m_strFileName);
    // Any `from` other than begin or current seeks from the end.
    int whence = from == begin ? SEEK_SET : (from == current ? SEEK_CUR : SEEK_END);
    off_t r = ::lseek(m_fd, offset, whence);
    if (r < 0) throw CFileException(CFileException::badSeek, m_strFileName, errno);
    return LONG(r);
}

DWORD CFile::GetLength() const {
    struct stat st;
    // A closed file or a failed fstat gives 0, the same as an empty file.
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return 0;
    return DWORD(st.st_size);
}

DWORD CFile::GetPosition() const {
    if (m_fd < 0) return 0;
    off_t r = ::lseek(m_fd, 0, SEEK_CUR);
    return r < 0 ? 0 : DWORD(r);
}

void CFile::Flush() {
    if (m_fd >= 0) ::fsync(m_fd);
}

void CFile::Close() {
    if (m_fd >= 0) {
        int fd = m_fd;
        // m_fd is cleared before closing, so a throw still leaves the object closed and the
        // destructor does not close it again.
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR) throw SystemError(errno, m_strFileName);
    }
}

// Closes without reporting errors, for cleanup paths that must not throw.
void CFile::Abort() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void CFile::Remove(const char* fileName) {
    std::string path = AfxResolvePath(fileName);
    if (::unlink(path.c_str()) != 0) throw SystemError(errno, fileName);
}

void CFile::Rename(const char* oldName, const char* newName) {
    std::string from = AfxResolvePath(oldName);
    std::string to = AfxResolvePath(newName);
    if (::rename(from.c_str(), to.c_str()) != 0) throw SystemError(errno, oldName);
}

bool CFile::Exists(const char* fileName) { return AfxPathExists(fileName); }

bool CFile::IsFile(const char* fileName) {
    struct stat st;
    return ::stat(AfxResolvePath(fileName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

UINT CMemFile::Read(void* buf, UINT count) {
    // m_pos may lie past the end after Seek; the inner min keeps the subtraction from wrapping.
    // Example: 10 bytes, position 12, gives 0 bytes read.
    size_t n = std::min<size_t>(count, m_data.size() - std::min(m_pos, m_data.size()));
    if (n) std::memcpy(buf, m_data.data() + m_pos, n);
    m_pos += n;
    return UINT(n);
}

void CMemFile::Write(const void* buf, UINT count) {
    // Writing past the end grows the vector, and resize zero-fills any gap left by seeking beyond
    // it.
    if (m_pos + count > m_data.size()) m_data.resize(m_pos + count);
    if (count) std::memcpy(m_data.data() + m_pos, buf, count);
    m_pos += count;
}

LONG CMemFile::Seek(LONG offset, UINT from) {
    // Computed in long long so a negative result can be rejected before it is stored. Example:
    // size 8, Seek(-3, end) gives 5.
    long long base = from == begin ? 0 : (from == current ? (long long)m_pos : (long long)m_data.size());
    long long pos = base + offset;
    if (pos < 0) throw CFileException(CFileException::badSeek, "memory");
    m_pos = size_t(pos);
    return LONG(pos);
}

CSafeFile::~CSafeFile() {
    // Abort rather than Close, so the destructor never throws; the temporary is still there unless
    // Commit renamed it.
    if (IsOpen()) Abort();
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
}

// The open flags are ignored: the file is always a fresh temporary opened for reading and writing.
BOOL CSafeFile::Open(const char* fileName, UINT, CFileException* pError) {
    Close();
    m_strFileName = fileName;
    m_target = AfxResolvePathForWrite(fileName);
    struct stat st;
    int err = 0;
    if (::stat(m_target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        err = EISDIR;
    } else {
        // A name of our own that no other process (or second game) can
        // open under us: created exclusively, never shared.
        std::string temp = m_target + ".XXXXXX" + kSafeFileTemporaryMark;
        // The suffix length leaves out the terminating NUL, so mkostemps fills only the six X's
        // and keeps the mark.
        m_fd = ::mkostemps(temp.data(), int(sizeof kSafeFileTemporaryMark - 1), O_CLOEXEC);
        if (m_fd >= 0) {
            ::fchmod(m_fd, 0644);
            m_temp = temp;
            m_systemPath = temp;
            return TRUE;
        }
        err = errno;
        // A folder that is not there and cannot be made: the reason is
        // why it cannot be made (a read-only place), not "no such file".
        if (err == ENOENT) {
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(m_target).parent_path(), ec);
            if (ec) err = ec.value();
        }
    }
    if (pError) {
        *pError = SystemError(err, fileName);
    }
    // Cleared so that the destructor never unlinks a name that was never created.
    m_temp.clear();
    return FALSE;
}

void CSafeFile::Commit() {
    // A second Commit throws, because the first one cleared m_temp.
    if (m_temp.empty() || m_fd < 0) throw CFileException(CFileException::generic, m_strFileName);
    // The bytes reach the disk before the name points at them, and the
    // folder's new entry after: a crash leaves the old file or the new one.
    if (::fsync(m_fd) != 0) throw SystemError(errno, m_strFileName);
    Close();
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) throw SystemError(errno, m_strFileName);
    m_temp.clear();
    // The folder is the target up to and including its last '/'; with no '/', npos+1 wraps to 0,
    // the folder is empty and "." is synced.
    std::string folder = m_target.substr(0, m_target.find_last_of('/') + 1);
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        // Some file systems cannot sync a folder (EINVAL); only a failed
        // write is a failure.
        int failed = ::fsync(dir) != 0 ? errno : 0;
        ::close(dir);
        if (failed == EIO) throw SystemError(failed, m_strFileName);
    }
}
