// The lobby's texts: rank titles at their bounds, the name piece of identity
// texts of any length, and the window of the scrolling status line.
#include <gtest/gtest.h>

#include <string>

#include "shell/OrvaneView.h"

TEST(LobbyText, RankTitlesChangeAtTheirBounds) {
    const struct {
        int rating;
        const char* title;
    } cases[] = {{-5, "peasant"},     {799, "peasant"},   {800, "bandit"},  {959, "bandit"},
                 {960, "mercenary"},  {999, "mercenary"}, {1000, "ronin"},  {1040, "samurai"},
                 {1080, "daimyo"},    {1120, "lord"},     {1160, "shogun"}, {1199, "shogun"},
                 {1200, "emperor"},   {1299, "emperor"},  {1300, "supreme being"}, {99999, "supreme being"}};
    for (const auto& c : cases) EXPECT_EQ(std::string(COrvaneView::GetRankTitle(c.rating)), c.title) << c.rating;
}

TEST(LobbyText, FirstTokenIsTheNamePieceOfAnyText) {
    EXPECT_EQ(std::string(COrvaneView::GetFirstToken("Ann|3|1000|0|0|0|0|0|0x0108")), "Ann");
    EXPECT_EQ(std::string(COrvaneView::GetFirstToken("||Bob|2")), "Bob");
    EXPECT_EQ(std::string(COrvaneView::GetFirstToken("Alone")), "Alone");
    EXPECT_EQ(std::string(COrvaneView::GetFirstToken("|||")), "");
    EXPECT_EQ(std::string(COrvaneView::GetFirstToken("")), "");
    // A peer's text far past any buffer the lobby might keep comes back whole.
    std::string longName(5000, 'k');
    EXPECT_EQ(std::string(COrvaneView::GetFirstToken((longName + "|4").c_str())), longName);
}

TEST(LobbyText, MarqueeStandsStillWhenItFitsAndTurnsWhenLong) {
    const CString pad = "      ";
    // Fits: shown without its pad, whatever the offset.
    EXPECT_EQ(std::string(COrvaneView::FitMarqueeText(CString("Push OK") + pad, pad, 3, 20)), "Push OK");
    // Too long: rotated left by the offset and cut to the width.
    const CString text = CString("Awaiting Connections...") + pad;
    EXPECT_EQ(std::string(COrvaneView::FitMarqueeText(text, pad, 0, 10)), "Awaiting C");
    EXPECT_EQ(std::string(COrvaneView::FitMarqueeText(text, pad, 9, 10)), "Connection");
    // Near the end the pad and the text's start come round again.
    EXPECT_EQ(std::string(COrvaneView::FitMarqueeText(text, pad, 20, 10)), "...      A");
    // A text exactly as wide as the line scrolls.
    EXPECT_EQ(std::string(COrvaneView::FitMarqueeText(CString("abcd") + pad, pad, 1, 4)), "bcd ");
}
