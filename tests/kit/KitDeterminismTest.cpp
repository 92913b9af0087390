// The generator writes the same bytes on every run: a second run of a
// sample of generators into a fresh folder must match the kit that the build
// generated, file for file.
#include <gtest/gtest.h>

#include "tests/support/TestFolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(KitDeterminism, SecondRunGivesIdenticalBytes) {
    const fs::path kit = KitFolder();
    CScratchFolder scratch("velmor-kit-again");
    const fs::path again = scratch.Path() / "kit";
    const std::string cmd = std::string("\"") + VELMOR_BINARY_DIR + "/velmor-mkdata\" --only "
                            "LetterSets,ShellBackgrounds,ShellPieces,LogoMovie,UnitSetsVelmor \"" + again.string() + "\" >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(again)) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), again);
        ASSERT_TRUE(fs::exists(kit / rel)) << rel;
        EXPECT_TRUE(Bytes(entry.path()) == Bytes(kit / rel)) << rel << " differs between two runs";
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

// The kit's demos are recorded by the game on the kit: recorded again over
// the same kit, they are the same bytes.
TEST(KitDeterminism, TheDemosRecordedAgainAreTheSameBytes) {
    const fs::path kit = KitFolder();
    CScratchFolder scratch("velmor-kit-demos");
    const fs::path again = scratch.Path() / "kit";
    fs::create_directories(again);
    for (const auto& entry : fs::directory_iterator(kit)) {
        const fs::path name = entry.path().filename();
        if (name != "Demos" && name != "cache") fs::create_symlink(entry.path(), again / name);
    }
    const std::string cmd =
        std::string("\"") + VELMOR_BINARY_DIR + "/velmor-mkdemos\" \"" + again.string() + "\" >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(again / "Demos")) {
        const fs::path rel = fs::relative(entry.path(), again);
        ASSERT_TRUE(fs::exists(kit / rel)) << rel;
        EXPECT_TRUE(Bytes(entry.path()) == Bytes(kit / rel)) << rel << " differs between two recordings";
        ++compared;
    }
    EXPECT_GE(compared, 2);
}

}  // namespace
