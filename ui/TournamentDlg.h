// CTournamentDlg: the tournament among the eight clans. The player holds
// one clan and picks, before each battle, the clan to fight next. It shows
// under each clan the men it brings to battle (a clan whose troops fall
// under the minimum is out, marked with a red X), and beside the
// performance panel the troops in all (the figure the minimum is read
// against) and the men of the player's clan and his opponent; the victory
// or the defeat; and lets the player resign and start afresh.
//
// The creator fills the fields below, sets the folders and the background
// name and runs it; after OK (1) it reads PlayerClan, Opponent and
// RestartFlag. Cancel gives 2. Clan 14 is "none".
#pragma once

#include <vector>

#include "Animate/GameDialog.h"

class CTournamentDlg : public CGameDialog {
public:
    enum : int { kNone = 14, kOk = 9, kCancel = 10, kResign = 11 };

    explicit CTournamentDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(IDCANCEL); }
    void SetInitialName(const char* name) { InitialName = name; }

    // Whether clan 1..8 is still in (at least the minimum troops).
    bool IsIn(int clan) const;
    // The text printed under a clan's button.
    static CString TroopText(int troops);
    // The player resigns (after the question): his clan, his opponent and
    // every statistic of his battles are dropped and the troops start
    // anew, as the new tournament has them.
    void Resign();
    // The player has a clan in a tournament still going and no opponent
    // (none chosen yet, or the last one was put out): the dialog says
    // "Choose an opponent" beside the player's clan, and OK keeps it open
    // and says it again beside OK until one is chosen.
    bool WaitsForOpponent() const { return IsClan(PlayerClan) && !Ended && !IsClan(Opponent); }
    static constexpr const char* kChooseOpponent = "Choose an opponent";
    // Without a clan of his own (a new tournament, or after Resign) OK
    // keeps the dialog open and asks for one beside OK.
    static constexpr const char* kSelectClan = "Please Select A Clan For This Player";
    // What OK says beside itself when it cannot close, a line a row, for
    // letters `letterWidth` wide: the words wrapped to the room left of OK.
    // Empty when OK closes the dialog.
    std::vector<CString> AnswerLines(int letterWidth) const;
    // Where the words start, for the cells of the letters they are written
    // in: beside the player's clan (in the prompt's black letters) and, for
    // row `row` of `rows` rows of `length` letters, beside OK (in the
    // note's small ink): each row ends just left of OK, the rows together
    // centred on it.
    static CPoint PromptAt(int letterWidth);
    CPoint AnswerAt(int row, int rows, int length, int letterWidth, int letterHeight) const;
    // What a defeat costs at the least, written under the background's
    // note, above the table.
    static constexpr const char* kDefeatCost = "Defeat costs 1/5 or more";
    // The table written beside the performance panel, one line a row: a
    // heading, then the player's clan and his opponent (each while it is
    // in): its name, its troops in all and the men it brings, in columns
    // of 8, 7 and 6 letters. Empty while neither is in.
    std::vector<CString> MusterLines() const;

    int32_t InitialTroops[8] = {};
    // Each clan's men in the field: now, and in the tournament's first
    // world (shown while the player has no clan).
    int32_t InitialField[8] = {};
    int32_t Field[8] = {};
    int32_t MinimumTroops = 200;
    uint8_t RestartFlag = 0;
    int32_t Opponent = kNone;
    int32_t Troops[8] = {};
    int32_t Stats[9] = {};
    int32_t PlayerClan = kNone;
    CString ResultName;
    uint8_t Ended = 0;
    CString InitialName;
    uint8_t ClanChosen = 0;
    uint8_t NameTyped = 0;
    uint8_t ShiftDown = 0;
    int32_t TextX = 6, TextY = 12;
    CString Prefix{"Name: "};
    int32_t MaxChars = 32;

protected:
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT ch, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    // A quick second click is a click like the first.
    void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    // Places the clan buttons, the red X's and the panel for the player's
    // clan and redraws the whole dialog.
    void Layout();
    void DrawNumbers();
    // The frame round the chosen opponent's button and troops.
    void DrawOpponentMark();
    // What a defeat costs, and the troops and men of the player's clan and
    // his opponent, on the paper beside the performance panel.
    void DrawMusters();
    // Beside OK, when OK finds no clan or no opponent.
    void DrawAnswer();
    static CString MusterLine(const char* name, const char* troops, const char* men);
    // The first world's figures in place of the tournament's.
    void ShowInitialFigures();
    void SetBackground(const char* name);
    static bool IsClan(int clan) { return clan >= 1 && clan <= 8; }
    CIcon* m_pPanel = nullptr;
    CIcon* m_redX[8] = {};
};
