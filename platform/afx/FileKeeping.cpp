/*
 * Puts a damaged file aside under a numbered backup name, and clears the stale temporaries
 * CSafeFile leaves behind. KeepDamagedFile probes names with CFile::Exists and then renames.
 * RemoveStaleTemporaries walks one folder and deletes only the regular files that
 * IsSafeFileTemporaryOf accepts and that have not changed for staleSeconds.
 */
#include "platform/afx/FileKeeping.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>

#include "platform/afx/File.h"
#include "platform/afx/PathResolver.h"

bool KeepDamagedFile(const CString& folder, const CString& path, const char* stem, const char* extension,
                     CString& kept, CString& error) {
    CString backup = folder + stem + " damaged" + extension;
    // The limit is checked before the name is formatted, so the last name tried is "damaged 999";
    // if that is taken too, n reaches 1000 and the call fails.
    for (int n = 2; CFile::Exists(backup); ++n) {
        // Every backup name is taken: none of them is written over.
        if (n > kMostKeptCopies) {
            error.Format("%d damaged copies are kept already; move some of them away", kMostKeptCopies);
            return false;
        }
        backup.Format("%s%s damaged %d%s", folder.GetString(), stem, n, extension);
    }
    try {
        CFile::Rename(path, backup);
    } catch (const CException& e) {
        error = e.GetErrorText();
        return false;
    }
    // The backup's real path comes from resolving its game name.
    kept = AfxResolvePath(backup.GetString()).c_str();
    return true;
}

bool IsSafeFileTemporaryOf(const std::string& name, const std::vector<std::string>& endings) {
    auto lower = [](std::string t) {
        for (char& c : t) c = char(std::tolower((unsigned char)c));
        return t;
    };
    // "<target>.XXXXXX" and the mark: the mark first, then mkostemps' six
    // ASCII letters or digits after a dot.
    const std::string mark = kSafeFileTemporaryMark;
    // The eight extra characters are the dot, the six letters and at least one character of the
    // target, so index size-7 below is always valid. Example: "a.sav.Ab12Cd.velmor-partial".
    if (name.size() < mark.size() + 8 || name.compare(name.size() - mark.size(), mark.size(), mark) != 0)
        return false;
    const std::string temp = name.substr(0, name.size() - mark.size());
    if (temp[temp.size() - 7] != '.' ||
        !std::all_of(temp.end() - 6, temp.end(), [](char c) { return std::isalnum((unsigned char)c) != 0; }))
        return false;
    // Both sides are lowered, so "GAME.SAV" matches ".sav".
    const std::string target = lower(temp.substr(0, temp.size() - 7));
    return std::any_of(endings.begin(), endings.end(), [&](const std::string& ending) {
        const std::string x = lower(ending);
        return target.size() >= x.size() && target.compare(target.size() - x.size(), x.size(), x) == 0;
    });
}

int RemoveStaleTemporaries(const char* folder, const std::vector<std::string>& endings, int staleSeconds) {
    namespace fs = std::filesystem;
    const auto now = fs::file_time_type::clock::now();
    int removed = 0;
    std::error_code ec;
    // If the folder cannot be opened, ec is set, the loop runs zero times and 0 is returned.
    for (const fs::directory_entry& e : fs::directory_iterator(AfxResolvePath(folder), ec)) {
        const std::string name = e.path().filename().string();
        std::error_code fileError;
        // Symlinks are skipped so that only real files are removed, never a link's name.
        if (e.is_symlink(fileError) || !e.is_regular_file(fileError) || !IsSafeFileTemporaryOf(name, endings))
            continue;
        const auto changed = e.last_write_time(fileError);
        // A file changed within staleSeconds, or one whose time cannot be read, is left alone.
        if (fileError || now - changed < std::chrono::seconds(staleSeconds)) continue;
        if (fs::remove(e.path(), fileError)) ++removed;
    }
    return removed;
}
