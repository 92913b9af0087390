/*
 * Builds the yes/no question about one general's division: the constructor copies his men, horses
 * and rifles (left 0 when no general is given) and the cost, OnInitDialog prints those four
 * figures on the picture after the base dialog has set it up, and OnKeyUp turns a released key
 * into the answer.
 */
#include "ui/YesNoDlg.h"

#include "world/Person.h"

CYesNoDlg::CYesNoDlg(const char* pictureName, const char* pictureFolder, const char* buttonFolder,
                     const CPerson* subject, int cost, int colourDepth, CImagePalette* palette, CWnd* parent,
                     BOOL autoClose, int timeoutSeconds, int endKey, UINT_PTR timerId)
    : CYesNoImageDlg(pictureName, buttonFolder, colourDepth, palette, parent, autoClose, timeoutSeconds, endKey,
                     timerId),
      m_nCost(cost) {
    m_strPictureFolder = pictureFolder;
    if (subject) {
        m_nUnits = subject->units;
        m_nHorses = subject->horses;
        m_nRifles = subject->rifles;
    }
}

BOOL CYesNoDlg::OnInitDialog() {
    CYesNoImageDlg::OnInitDialog();
    // The figures are drawn only when there is a surface and the black letter set loads; otherwise
    // the picture stays bare but the dialog still opens.
    if (GetSurface() && LoadLetterSet("Letter Sets Black")) {
        // The figures stand where the question's picture leaves them room.
        DrawLetterTextFormat(31, 65, 1.0, nullptr, "%*d", 2, m_nUnits);
        DrawLetterTextFormat(94, 65, 1.0, nullptr, "%*d", 2, m_nHorses);
        DrawLetterTextFormat(176, 65, 1.0, nullptr, "%*d", 2, m_nRifles);
        DrawLetterTextFormat(24, 111, 1.0, nullptr, "%*d", 4, m_nCost);
        PaintRect(nullptr);
    }
    return TRUE;
}

void CYesNoDlg::OnKeyUp(UINT ch, UINT, UINT) {
    // Y and N answer at once; any other key answers yes when the end key is -1, or when it is
    // positive and equals that key; an end key of 0 leaves the dialog open.
    if (ch == 'Y') EndDialog(kYes);
    else if (ch == 'N') EndDialog(kNo);
    else if (m_nEndKey == -1 || (m_nEndKey > 0 && UINT(m_nEndKey) == ch)) EndDialog(kYes);
}
