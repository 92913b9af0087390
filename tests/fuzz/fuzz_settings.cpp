// Reads arbitrary bytes as the settings file, as every start does: a value
// looked up, then one written back over them.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/Settings.h"

namespace {
// One configuration folder of the fuzzer's own for the whole run, removed
// when the run ends.
struct CFuzzSettingsFolder {
    std::string folder;
    CFuzzSettingsFolder() {
        char name[] = "/tmp/velmor-fuzz-settings-XXXXXX";
        if (const char* made = mkdtemp(name)) folder = made;
        setenv("XDG_CONFIG_HOME", folder.empty() ? "/tmp" : folder.c_str(), 1);
    }
    ~CFuzzSettingsFolder() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const CFuzzSettingsFolder scratch;
    static const std::string file = GetSettingsPath();
    // The folder is made by the first write; until then the file is not
    // there, which is a start the game meets too.
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CString value, error;
    ReadSettingString("SOFTWARE\\Pelliwar Corporation\\Velmor\\", "install_path", value, &error);
    WriteSettingString("SOFTWARE\\Pelliwar Corporation\\Velmor\\", "install_path", "/games/velmor/", error);
    ReadSettingString("SOFTWARE\\Pelliwar Corporation\\Velmor\\", "install_path", value, &error);
    return 0;
}
