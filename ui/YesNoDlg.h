// CYesNoDlg: a yes/no question about one general's division, drawn as a
// picture with four figures on it: his men, horses and rifles, and what the
// division is worth in points. Answered with the yes and no buttons or the
// Y and N keys (Escape does nothing): 1 for yes, 2 for no.
#pragma once

#include "ui/YesNoImageDlg.h"

class CPerson;

class CYesNoDlg : public CYesNoImageDlg {
public:
    // `pictureName`: the question's picture, folder and extension included;
    // `pictureFolder` holds the letter set the figures are drawn with. The
    // general is read at once, not kept.
    CYesNoDlg(const char* pictureName, const char* pictureFolder, const char* buttonFolder, const CPerson* subject,
              int cost, int colourDepth, CImagePalette* palette, CWnd* parent, BOOL autoClose, int timeoutSeconds,
              int endKey, UINT_PTR timerId);

    BOOL OnInitDialog() override;

    int m_nUnits = 0, m_nHorses = 0, m_nRifles = 0, m_nCost = 0;

protected:
    void OnKeyUp(UINT ch, UINT repeat, UINT flags) override;
};
