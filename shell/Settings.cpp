#include "shell/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/afx/File.h"

namespace {
std::string LineKey(const char* key, const char* name) {
    std::string k = key;
    if (k.empty() || k.back() != '\\') k += '\\';
    return k + name + "=";
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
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

bool WriteSettingString(const char* key, const char* name, const char* value) {
    std::string path = GetSettingsPath();
    if (path.empty() || !key || !name || !value) return false;
    // A value holding a line break would break the file's layout.
    std::string clean = value;
    for (char& c : clean)
        if (c == '\n' || c == '\r') c = ' ';
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) return false;

    std::string prefix = LineKey(key, name);
    std::vector<std::string> lines = ReadLines(path);
    bool replaced = false;
    for (std::string& line : lines) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            line = prefix + clean;
            replaced = true;
        }
    }
    if (!replaced) lines.push_back(prefix + clean);

    // Written as every other file of the game: through a temporary file
    // that reaches the disk before it takes the settings' name, so a crash
    // leaves the old settings or the new ones, never half of them.
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    CSafeFile out;
    if (!out.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) return false;
    try {
        out.Write(text.data(), UINT(text.size()));
        out.Commit();
    } catch (const CException&) {
        return false;
    }
    return true;
}

bool ReadSettingString(const char* key, const char* name, CString& value) {
    std::string path = GetSettingsPath();
    if (path.empty()) return false;
    std::string prefix = LineKey(key, name);
    for (const std::string& line : ReadLines(path)) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            value = line.substr(prefix.size()).c_str();
            return true;
        }
    }
    return false;
}
