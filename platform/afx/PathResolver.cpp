/*
 * Maps Windows-style game names onto this machine's file system. A name is split on either slash,
 * and everything up to and including a Data, Saved Data pair is replaced by the user's data folder
 * when one is known. Each remaining component is then used as written when it exists, or else
 * matched case-insensitively against its parent folder's entries. After the first component that
 * cannot be found, later ones are appended as given without further lookups. Unresolved names can
 * be recorded, once each, in a lock-guarded list that tests read and clear.
 */
#include "platform/afx/PathResolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/afx/String.h"

namespace {
std::mutex g_missingLock;
std::vector<std::string> g_missing;

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `component` ignoring case, or empty.
std::string FindNoCase(const std::string& dir, const std::string& component) {
    // An empty dir stands for the working folder, which is where a relative name begins.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return std::string();
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (AfxCompareNoCase(e->d_name, component) == 0) {
            // Several spellings may exist; take the smallest so the choice
            // does not depend on the order the folder lists them in.
            if (found.empty() || found > e->d_name) found = e->d_name;
        }
    }
    ::closedir(d);
    return found;
}
// Where the components of a name that lie in its "Data\Saved Data" folder
// begin, or 0 when the name has no such folder.
size_t SavedDataStart(const std::vector<std::string>& parts) {
    // Example: Game, Data, Saved Data, Profile gives 3, so Game is dropped along with the pair.
    // The loop needs a part after index i, so a name whose last part is Data gives 0.
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        if (AfxCompareNoCase(parts[i].c_str(), "Data") == 0 && AfxCompareNoCase(parts[i + 1].c_str(), "Saved Data") == 0)
            return i + 2;
    return 0;
}
}  // namespace

std::string AfxGetUserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are to be ignored: they would move with the game's
    // working folder.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/velmor";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/velmor";
    return std::string();
}

std::string AfxGetUserCacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/velmor";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/velmor";
    return std::string();
}

std::string AfxResolvePathForWrite(const char* name) {
    std::string path = AfxResolvePath(name);
    for (const std::string& user : {AfxGetUserDataFolder(), AfxGetUserCacheFolder()}) {
        // The comparison includes a trailing slash, so a neighbouring folder whose name only
        // begins with the user folder's name does not count.
        if (!user.empty() && path.compare(0, user.size() + 1, user + "/") == 0) {
            std::error_code ec;
            // The error_code overload does not throw; if creation fails, the later write meets the
            // failure itself.
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        }
    }
    return path;
}

std::string AfxResolvePath(const char* name, bool recordMissing) {
    std::string raw = name ? name : "";
    // A leading slash survives only in this flag, because empty components are dropped while
    // splitting.
    bool absolute = !raw.empty() && raw[0] == '/';
    std::vector<std::string> parts;
    std::string cur;
    for (char c : raw) {
        if (c == '\\' || c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);

    std::string path = absolute ? "/" : "";
    // Without a user data folder the name is left unchanged and resolves below the working folder.
    if (size_t saved = SavedDataStart(parts)) {
        std::string user = AfxGetUserDataFolder();
        if (!user.empty()) {
            parts.erase(parts.begin(), parts.begin() + std::ptrdiff_t(saved));
            path = user + "/";
        }
    }
    bool missing = false;
    for (const std::string& part : parts) {
        std::string dir = path;
        std::string candidate = path + part;
        // "." and ".." are kept literally. After the first miss, no folder is listed, because the
        // parent does not exist. Example: data\maps\x.map with Data/Maps/X.MAP on disk resolves to
        // Data/Maps/X.MAP.
        if (!missing && part != "." && part != ".." && !Exists(candidate)) {
            std::string match = FindNoCase(dir, part);
            if (!match.empty())
                candidate = path + match;
            else
                missing = true;
        }
        path = candidate + "/";
    }
    // Removes the slash that each component adds but keeps a lone "/" for the root. A name with no
    // components at all becomes ".".
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) path = ".";

    if (missing && recordMissing) {
        std::lock_guard<std::mutex> lock(g_missingLock);
        // The raw name is recorded, not the resolved path, so the list shows names as the game
        // wrote them. Repeats are skipped by a linear search.
        if (std::find(g_missing.begin(), g_missing.end(), raw) == g_missing.end()) g_missing.push_back(raw);
    }
    return path;
}

bool AfxPathExists(const char* name) { return Exists(AfxResolvePath(name)); }

std::vector<std::string> AfxGetMissingNames() {
    std::lock_guard<std::mutex> lock(g_missingLock);
    return g_missing;
}

void AfxClearMissingNames() {
    std::lock_guard<std::mutex> lock(g_missingLock);
    g_missing.clear();
}
