// CPictureDlg: one picture over the screen until the player clicks it (the
// world map's rest notices and its battle pictures). Only a left click
// closes it; keys and the other buttons do nothing. The click point is kept
// (-1000, -1000 until clicked).
#pragma once

#include "ui/MessageDlg.h"

class CPictureDlg : public CNoticeDlg {
public:
    // `pictureName` is the full name of the picture (folder and extension).
    CPictureDlg(const char* pictureName, int colourDepth, CImagePalette* palette, CWnd* parent);

    // Loads the picture; false when it cannot be read (the creator may run
    // the dialog anyway: it then closes on the first click like any other).
    bool Run();
    bool LoadBackground(const char* pictureName) { return LoadNoticeBackground(pictureName); }

    CString m_strPicture;
    CPoint m_click{-1000, -1000};

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
};
