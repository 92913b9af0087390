// The player dialogs: a name and a clan for a new player (CNewPlayerDlg),
// the clan of the player who plays alone or over the network
// (CDualPlayerDlg), and the roster of ten places where players are made,
// chosen and deleted (CPlayerRosterDlg). Each holds the input until it
// closes with 1 (OK) or 2 (Cancel); the creator reads the result fields.
//
// The creator sets the picture and button folders and the background name
// (folder and extension included) before DoModal.
#pragma once

#include "Animate/GameDialog.h"
#include "world/PlayerRecord.h"

// The typed name line "Name: ..." with the clan buttons and the OK that
// needs a clan. A clan button of id n stands for clan n - 2.
class CNewPlayerDlg : public CGameDialog {
public:
    explicit CNewPlayerDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(IDCANCEL); }
    void SetInitialName(const char* name) { InitialName = name; }

    // The key `key` as typed with the Shift state held: appends an allowed
    // character while the line has room, Backspace takes one back (never
    // the prefix), Enter runs OK, Escape Cancel.
    void TypeKey(UINT key);
    // The name OK hands back: the typed name, else a default name.
    CString NameForOk() const;

    int32_t Clan = -1;
    CString ResultName;
    CString InitialName;
    uint8_t ClanChosen = 0;
    uint8_t NameTyped = 0;
    uint8_t ShiftDown = 0;
    int32_t TextX = 6, TextY = 12;
    int32_t PrefixLength = 6;
    int32_t MaxChars = 32;
    CString Line{"Name: "};
    CString Prefix{"Name: "};
    // What the name line's band shows in a dialog that takes no typing
    // and was given no name.
    CString BandTitle;

protected:
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT ch, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    // A quick second click is a click like the first.
    void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
    void OnLButtonUp(UINT flags, CPoint point) override;
    // The line with its caret, over the old extent of `oldLine`.
    void DrawLine(const CString& oldLine);
    // The OK and Cancel buttons' places.
    int m_nOkX = 50, m_nCancelX = 220;
    bool m_bKeys = true;
};

// Clan 1 chosen from the start, the caller's name, and no typing.
class CDualPlayerDlg : public CNewPlayerDlg {
public:
    explicit CDualPlayerDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
};

// The ten places of the roster: a bar per place with the player's clan logo
// and name, New on an empty place and Delete on a named one.
class CPlayerRosterDlg : public CGameDialog {
public:
    explicit CPlayerRosterDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(IDCANCEL); }

    // Draws place i as the record stands; a named place takes the
    // selection when drawn selected, drawing never changes it otherwise.
    void DrawPlace(int i, bool selected);
    // The text a place shows (a long name cut to the bar's room).
    CString PlaceText(int i) const;

    // The name offered to the first new player made here.
    void SetNewPlayerName(const CString& name) { NewPlayerName = name; }

    CPlayerRecord Players[10];
    int32_t Selected = -1;
    CString NewPlayerName;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    // A quick second click is a click like the first.
    void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    void Select(int i);
    void DeletePlace(int i);
    void NewPlace(int i);
    CPhasedSprite* m_pLogos = nullptr;
};
