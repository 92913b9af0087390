// The tests' reader of screen letters, on each ground it is given: what was
// written reads back as written, and a cell written over, or letters on
// another ground than the one named, never read as the text.
#include <gtest/gtest.h>

#include "Animate/DIBSurface.h"
#include "tests/support/Headless.h"
#include "tests/support/ScreenLetters.h"

namespace screen_letters_test {

class CPlainWnd : public CWnd {};

TEST(ScreenLetters, ReadsWhatWasWrittenOnEachGroundAndNothingElse) {
    CHeadlessScope scope;
    CPlainWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 80), nullptr, 0));
    CDIB panel;
    ASSERT_TRUE(panel.LoadPicture(24, KitFile("Pictures\\1024Panel.giz").c_str()));
    ASSERT_TRUE(panel.GetBitCount() == 24 || panel.ConvertTo24Bit());
    const CPoint at(7, 3);  // where the ground stands on the screen
    const std::string text = "VELMOR 1547: OK?";
    const uint32_t colour = 0x336699;
    enum Ground { Colour, Picture, Any };
    for (const char* set : {"Letter Set", "Letter Sets Small Light Gold"})
        for (Ground kind : {Colour, Picture, Any}) {
            SCOPED_TRACE(std::string(set) + ", ground " + std::to_string(kind));
            CScreenLetters letters(set);
            ASSERT_TRUE(letters.Loaded());
            const int lw = letters.Width(), lh = letters.Height();
            // The ground with the text written on it as the game writes it,
            // and `over` filled in over the given cells.
            const CPoint first(at.x + 11, at.y + 5);
            const auto show = [&](std::initializer_list<int> over) {
                const CRect part(0, 0, 380, 70);
                CDIB shown(panel, 0, 0, &part);
                if (kind == Colour) shown.FillPixels(part, colour);
                CPhasedSprite drawn;
                ASSERT_TRUE(drawn.LoadPicture(KitFile("Pictures\\" + std::string(set) + ".giz").c_str(), 24, nullptr));
                ASSERT_TRUE(drawn.SetRowCount(1) && drawn.SetColumnCount(kLetterSetCells));
                const int gameWidth = GetLetterWidth(), gameHeight = GetLetterHeight();
                SetLetterCellSize(lw, lh);
                DrawLetters(&drawn, &shown, part, text.c_str(), first.x - at.x, first.y - at.y, 1.0);
                SetLetterCellSize(gameWidth, gameHeight);
                for (int cell : over) {
                    const int x = first.x - at.x + cell * lw, y = first.y - at.y;
                    shown.FillPixels(CRect(x, y, x + lw, y + lh), 0x00FF00);
                }
                GfxBlit(&wnd, at.x, at.y, part.Width(), part.Height(), GfxPictureOf(shown), 0, 0);
            };
            const CLetterGround ground = kind == Colour    ? CLetterGround::Colour(colour)
                                         : kind == Picture ? CLetterGround::Picture(panel, at)
                                                           : CLetterGround::Any();
            const int cells = int(text.size()) + 2;

            show({});
            EXPECT_EQ(letters.Read(ground, first.x, first.y, cells), text);
            EXPECT_TRUE(letters.Shows(ground, text, first.x, first.y));
            EXPECT_FALSE(letters.Shows(ground, "VELMOR 1548: OK?", first.x, first.y));
            EXPECT_FALSE(letters.Shows(ground, text, first.x + 1, first.y));
            if (kind != Any) {
                // The same letters over another ground than the one named.
                const CLetterGround other = kind == Colour ? CLetterGround::Colour(colour ^ 1)
                                                           : CLetterGround::Picture(panel, at + CPoint(1, 0));
                EXPECT_NE(letters.Read(other, first.x, first.y, cells).find(kUnreadLetter), std::string::npos);
                EXPECT_FALSE(letters.Shows(other, text, first.x, first.y));
            }

            // A letter and the blank after "VELMOR" written over.
            show({2, 6});
            const std::string read = letters.Read(ground, first.x, first.y, cells);
            if (kind == Any)
                EXPECT_EQ(read.substr(0, 3), "VE ") << read;
            else
                EXPECT_EQ(read, "VE#MOR#1547: OK?");
            EXPECT_FALSE(letters.Shows(ground, text, first.x, first.y));
        }
    wnd.DestroyWindow();
}

}  // namespace screen_letters_test
