// Linked into every test program: the environment a test run relies on,
// set before any test starts, whatever started the program (ctest, a
// debugger, a shell).
#include <malloc.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        // The tests start game after game, each loading the same large
        // pictures (a battlefield's runs to megabytes): the memory a
        // freed picture held is kept for the next, not handed back to the
        // system and faulted in again page by page. The most a picture of
        // its own mapping may start at, and no trimming of the heap below
        // a gigabyte.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
        // Existing values win, so a developer can point a run elsewhere.
        setenv("VELMOR_KIT", VELMOR_BINARY_DIR "/kit", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // The player's files and settings never go to the real user's
        // folders: this program gets scratch ones, whatever was set.
        std::string name = (std::filesystem::temp_directory_path() / "velmor-user-XXXXXX").string();
        if (mkdtemp(name.data())) {
            m_scratch = name;
            std::filesystem::create_directories(m_scratch / "data");
            std::filesystem::create_directories(m_scratch / "config");
            std::filesystem::create_directories(m_scratch / "cache");
            setenv("XDG_DATA_HOME", (m_scratch / "data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (m_scratch / "config").c_str(), 1);
            setenv("XDG_CACHE_HOME", (m_scratch / "cache").c_str(), 1);
        } else {
            // Better no user folder at all than the real one.
            setenv("XDG_DATA_HOME", "/nonexistent/velmor-test-data", 1);
            setenv("XDG_CONFIG_HOME", "/nonexistent/velmor-test-config", 1);
            setenv("XDG_CACHE_HOME", "/nonexistent/velmor-test-cache", 1);
        }
    }
    ~TestEnvironment() {
        std::error_code ec;
        if (!m_scratch.empty()) std::filesystem::remove_all(m_scratch, ec);
    }
    std::filesystem::path m_scratch;
} g_testEnvironment;
}  // namespace
