// The test control channel of the real program: a test starts the game
// headless, sends it input and reads its state, as the two-player runs do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/GameProcess.h"

namespace {

// The width and height stored in a PNG's header.
std::pair<int, int> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (!in || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return {0, 0};
    auto word = [&head](int at) { return int(head[at]) << 24 | int(head[at + 1]) << 16 | int(head[at + 2]) << 8 | head[at + 3]; };
    return {word(16), word(20)};
}

TEST(TestControl, TheRealProgramTakesInputAnswersAndEndsOnRequest) {
    CGameProcess game(CGameProcess::Options{});
    ASSERT_TRUE(game.Connect()) << game.Output();
    GameState first;
    ASSERT_TRUE(game.WaitFor([&first](const GameState& s) {
        first = s;
        return s.count("mode") != 0;
    })) << game.Output();
    for (const char* key : {"mode", "tick", "draws", "message", "log", "connected", "chat"})
        EXPECT_TRUE(first.count(key)) << key;
    EXPECT_EQ(first["connected"], "0");

    // A click takes the opening away: the player is on the main menu.
    ASSERT_TRUE(game.WaitFor([&game](const GameState& s) {
        if (s.at("mode") == "3") return true;
        game.Click(500, 400);
        return false;
    })) << game.Output();

    const std::string shot = (game.Folder() / "menu.png").string();
    ASSERT_TRUE(game.Shot(shot));
    EXPECT_EQ(PngSize(shot), std::make_pair(1024, 768));

    // What a test gets wrong is said, never acted on.
    EXPECT_EQ(game.Command("jump 3 4"), "ERROR: Unknown command \"jump\".");
    EXPECT_EQ(game.Command("click 3"), "ERROR: click needs X and Y.");
    EXPECT_EQ(game.Command("key 999"), "ERROR: key needs a virtual-key code 1..255.");
    EXPECT_EQ(game.State()["mode"], "3");

    ASSERT_TRUE(game.Quit());
    EXPECT_EQ(game.WaitExit(), 0) << game.Output();
    EXPECT_FALSE(std::filesystem::exists(game.Folder() / "control.sock"));
}

}  // namespace
