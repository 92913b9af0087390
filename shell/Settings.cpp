#include "shell/Settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/afx/File.h"

namespace {
std::string LineKey(const char* key, const char* name) {
    std::string k = key;
    if (k.empty() || k.back() != '\\') k += '\\';
    return k + name + "=";
}

// The file's lines; a missing file has none. FALSE with `error` set when
// the file is there but is no settings file the game can read: a folder, a
// file far past any settings' size, or one the system will not open.
bool ReadSettingsLines(const std::string& path, std::vector<std::string>& lines, CString& error) {
    lines.clear();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        error.Format("ERROR: The settings file %s cannot be read: %s.", path.c_str(), std::strerror(errno));
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error.Format("ERROR: The settings file %s is a folder; it is left as it is.", path.c_str());
        return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_size > kMostSettingsBytes) {
        error.Format("ERROR: The settings file %s is %lld bytes, far more than the game's settings take; it is "
                     "left as it is and not read. Move it away to have the game keep its settings again.",
                     path.c_str(), (long long)st.st_size);
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        error.Format("ERROR: The settings file %s cannot be read: %s.", path.c_str(), std::strerror(errno));
        return false;
    }
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return true;
}
}  // namespace

std::string GetSettingsPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) return std::string();
        base = std::string(home) + "/.config";
    }
    return base + "/velmor/settings";
}

bool WriteSettingString(const char* key, const char* name, const char* value, CString& error) {
    std::string path = GetSettingsPath();
    if (path.empty()) {
        error = "ERROR: The settings have no folder: neither XDG_CONFIG_HOME nor HOME is set.";
        return false;
    }
    if (!key || !name || !value) return false;
    // A value holding a line break would break the file's layout.
    std::string clean = value;
    for (char& c : clean)
        if (c == '\n' || c == '\r') c = ' ';

    std::vector<std::string> lines;
    if (!ReadSettingsLines(path, lines, error)) return false;
    const std::string prefix = LineKey(key, name);
    const std::string wanted = prefix + clean;
    bool replaced = false, changed = false;
    for (std::string& line : lines) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            changed |= line != wanted;
            line = wanted;
            replaced = true;
        }
    }
    if (!replaced) lines.push_back(wanted);
    if (replaced && !changed) return true;

    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error.Format("ERROR: The settings folder %s cannot be made: %s.", folder.string().c_str(),
                     ec.message().c_str());
        return false;
    }
    // Written as every other file of the game: through a temporary file
    // that reaches the disk before it takes the settings' name, so a crash
    // leaves the old settings or the new ones, never half of them.
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    CSafeFile out;
    CFileException open;
    if (!out.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite, &open)) {
        error = open.GetErrorText();
        return false;
    }
    try {
        out.Write(text.data(), UINT(text.size()));
        out.Commit();
    } catch (const CException& e) {
        error = e.GetErrorText();
        return false;
    }
    return true;
}

bool ReadSettingString(const char* key, const char* name, CString& value, CString* error) {
    std::string path = GetSettingsPath();
    if (path.empty()) return false;
    std::vector<std::string> lines;
    CString why;
    if (!ReadSettingsLines(path, lines, why)) {
        if (error) *error = why;
        return false;
    }
    const std::string prefix = LineKey(key, name);
    for (const std::string& line : lines) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            value = line.substr(prefix.size()).c_str();
            return true;
        }
    }
    return false;
}
