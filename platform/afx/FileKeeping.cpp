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
    for (int n = 2; CFile::Exists(backup) && n < 1000; ++n)
        backup.Format("%s%s damaged %d%s", folder.GetString(), stem, n, extension);
    try {
        CFile::Rename(path, backup);
    } catch (const CException& e) {
        error = e.GetErrorText();
        return false;
    }
    kept = AfxResolvePath(backup.GetString()).c_str();
    return true;
}

int RemoveStaleTemporaries(const char* folder, const std::vector<std::string>& endings, int staleSeconds) {
    namespace fs = std::filesystem;
    auto lower = [](std::string t) {
        for (char& c : t) c = char(std::tolower((unsigned char)c));
        return t;
    };
    // mkostemp's tail: a dot and six ASCII letters or digits.
    auto isTemporaryTail = [](const std::string& name) {
        if (name.size() < 8 || name[name.size() - 7] != '.') return false;
        return std::all_of(name.end() - 6, name.end(), [](char c) { return std::isalnum((unsigned char)c) != 0; });
    };
    const auto now = fs::file_time_type::clock::now();
    int removed = 0;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(AfxResolvePath(folder), ec)) {
        const std::string name = e.path().filename().string();
        std::error_code fileError;
        if (e.is_symlink(fileError) || !e.is_regular_file(fileError) || !isTemporaryTail(name)) continue;
        const std::string target = lower(name.substr(0, name.size() - 7));
        const bool ours = std::any_of(endings.begin(), endings.end(), [&](const std::string& ending) {
            const std::string x = lower(ending);
            return target.size() >= x.size() && target.compare(target.size() - x.size(), x.size(), x) == 0;
        });
        if (!ours) continue;
        const auto changed = e.last_write_time(fileError);
        if (fileError || now - changed < std::chrono::seconds(staleSeconds)) continue;
        if (fs::remove(e.path(), fileError)) ++removed;
    }
    return removed;
}
