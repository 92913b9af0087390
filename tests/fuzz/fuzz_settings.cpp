// Reads arbitrary bytes as the settings file, as every start does: a value
// looked up, then one written back over them.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "shell/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One configuration folder of the fuzzer's own for the whole run.
    static const std::string file = [] {
        char folder[] = "/tmp/velmor-fuzz-settings-XXXXXX";
        const char* made = mkdtemp(folder);
        setenv("XDG_CONFIG_HOME", made ? made : "/tmp", 1);
        return GetSettingsPath();
    }();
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
