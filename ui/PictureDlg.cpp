/*
 * Shows one picture as a notice dialog that loads it in Run and closes with kClosed on the first
 * left click, keeping the click point.
 */
#include "ui/PictureDlg.h"

CPictureDlg::CPictureDlg(const char* pictureName, int colourDepth, CImagePalette* palette, CWnd* parent)
    : CNoticeDlg(162, colourDepth, palette, parent, FALSE, 0, kTimerId), m_strPicture(pictureName) {}

bool CPictureDlg::Run() { return LoadBackground(m_strPicture); }

void CPictureDlg::OnLButtonDown(UINT, CPoint point) {
    m_click = point;
    EndDialog(kClosed);
}
