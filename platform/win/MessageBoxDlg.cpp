/*
 * Builds and runs a modal message box that draws itself with cairo straight into the dialog's
 * pixel surface. The constructor picks labels and results from the low four bits of the type,
 * wraps the text, and sizes the box from the longest line and the button row. GetButtonRect
 * derives each button's place from that size, so drawing and mouse hits share one layout.
 * OnInitDialog centres the box, draws once and presents it; later paints present it again without
 * redrawing. Enter, Escape and button clicks end the dialog with a value from the results list.
 */
#include "platform/win/MessageBoxDlg.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/afx/LiningFigures.h"

namespace {
const int kMargin = 28;
// Above the text: the frame's width. The box has no title band: like the
// game's own notices it is a sheet of paper in a lacquer frame, sealed.
const int kCaptionHeight = 8;
const int kSealSize = 40;
// Text begins past the margin, the seal and an 18-pixel gap: 28 + 40 + 18 = 86.
const int kTextLeft = kMargin + kSealSize + 18;
const int kLineHeight = 25;
const int kButtonWidth = 112;
const int kButtonHeight = 32;
const int kButtonGap = 18;
const int kMaxLineChars = 64;

// Splits at line breaks and wraps long lines at blanks.
std::vector<CString> WrapLines(const char* text) {
    std::vector<CString> lines;
    std::string all = text ? text : "";
    size_t start = 0;
    for (;;) {
        size_t end = all.find('\n', start);
        std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (line.size() > size_t(kMaxLineChars)) {
            // rfind searches positions 0 to 64, so a blank just after the 64th character still
            // allows a full 64-character line; a 70-character line with its last such blank at 50
            // gives a 50-character line and a 19-character rest.
            size_t cut = line.rfind(' ', kMaxLineChars);
            // With no blank, or only a leading one, the line is hard-cut at 64 characters; a cut
            // at 0 would push an empty line.
            if (cut == std::string::npos || cut == 0) cut = kMaxLineChars;
            lines.push_back(line.substr(0, cut).c_str());
            // The blank at the cut is dropped only when the cut actually fell on one.
            line = line.substr(cut + (line[cut] == ' ' ? 1 : 0));
        }
        lines.push_back(line.c_str());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    while (lines.size() > 1 && lines.back().IsEmpty()) lines.pop_back();
    return lines;
}

void Colour(cairo_t* cr, unsigned rgb, double alpha = 1.0) {
    // Splits 0xRRGGBB into cairo's 0 to 1 channels.
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

void Rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    // Four quarter arcs of radius r, clockwise from the top-right corner; the angles are multiples
    // of π/2 in radians.
    cairo_arc(cr, x + w - r, y + r, r, -1.5708, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, 1.5708);
    cairo_arc(cr, x + r, y + h - r, r, 1.5708, 3.1416);
    cairo_arc(cr, x + r, y + r, r, 3.1416, 4.7124);
    cairo_close_path(cr);
}

// A line from the current point, its figures in the figures' face (the
// book face's own are old-style).
void ShowLetters(cairo_t* cr, const char* text, double size) {
    // Each run is set in its own face and size; cairo_show_text moves the current point, so the
    // runs follow on along one line.
    ForEachFigureRun(text ? text : "", [&](const std::string& part, bool figures) {
        cairo_select_font_face(cr, figures ? kFiguresFace : kBookFace, CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, figures ? size * kFiguresScale : size);
        cairo_show_text(cr, part.c_str());
    });
}

const unsigned kWashi = 0xF1E8D4, kFibre = 0xE3D6BA, kSumi = 0x1E1A17, kVermilion = 0xB8321F, kGold = 0xC9A24A;
}  // namespace

CMessageBoxDlg::CMessageBoxDlg(const char* text, const char*, UINT type)
    : CDialog(0, nullptr), m_text(text ? text : "") {
    // Any other style, MB_OK included, falls to a single OK.
    switch (type & 0xF) {
    case MB_OKCANCEL:
        m_labels = {"OK", "Cancel"};
        m_results = {IDOK, IDCANCEL};
        break;
    case MB_YESNO:
        m_labels = {"Yes", "No"};
        m_results = {IDYES, IDNO};
        break;
    default:
        m_labels = {"OK"};
        m_results = {IDOK};
        break;
    }
    // MB_DEFBUTTON2 counts only with a second button, so m_default always indexes m_results.
    if ((type & MB_DEFBUTTON2) && m_results.size() > 1) m_default = 1;
    m_lines = WrapLines(m_text);
    size_t longest = 0;
    for (const CString& l : m_lines) longest = std::max(longest, size_t(l.GetLength()));
    int buttons = int(m_results.size());
    // About 10 pixels per character: a 40-character line gives 400 + 86 + 28 = 514, wider than 380
    // and the 298 two buttons need.
    m_width = std::max({380, int(longest) * 10 + kTextLeft + kMargin,
                        buttons * kButtonWidth + (buttons - 1) * kButtonGap + 2 * kMargin});
    // Three lines give 8 + 28 + 75 + 28 + 32 + 28 = 199; one line still reserves the 40-pixel
    // seal, giving 164.
    m_height = kCaptionHeight + kMargin + std::max(int(m_lines.size()) * kLineHeight, kSealSize) + kMargin +
               kButtonHeight + kMargin;
}

CRect CMessageBoxDlg::GetButtonRect(int index) const {
    int buttons = int(m_results.size());
    int total = buttons * kButtonWidth + (buttons - 1) * kButtonGap;
    // Centres the row: at width 380 two buttons span 242, so they start at x 69 and 199.
    int x = (m_width - total) / 2 + index * (kButtonWidth + kButtonGap);
    int y = m_height - kMargin - kButtonHeight;
    return CRect(x, y, x + kButtonWidth, y + kButtonHeight);
}

BOOL CMessageBoxDlg::OnInitDialog() {
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    MoveWindow((sw - m_width) / 2, (sh - m_height) / 2, m_width, m_height, FALSE);
    Draw();
    // Drawing comes first so the first present already shows the content.
    PresentRects();
    return TRUE;
}

void CMessageBoxDlg::OnPaint() {
    CPaintDC dc(this);
    PresentRects();
}

void CMessageBoxDlg::OnOK() { EndDialog(m_results[m_default]); }
// Escape gives Cancel or No, or OK when it is the only button.
void CMessageBoxDlg::OnCancel() { EndDialog(m_results.back()); }

void CMessageBoxDlg::OnLButtonDown(UINT, CPoint point) {
    // The point is in client coordinates, like GetButtonRect's rectangles; a press outside every
    // button changes nothing.
    for (size_t i = 0; i < m_results.size(); ++i)
        if (GetButtonRect(int(i)).PtInRect(point)) EndDialog(m_results[i]);
}

void CMessageBoxDlg::Draw() {
    CPixelSurface& surface = GetSurface();
    if (surface.IsEmpty()) return;
    // Cairo writes into the dialog's own pixels, 4 bytes each with the top byte unused.
    cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(surface.GetBits()),
                                                                  CAIRO_FORMAT_RGB24, surface.GetWidth(),
                                                                  surface.GetHeight(), surface.GetWidth() * 4);
    cairo_t* cr = cairo_create(target);
    double w = m_width, h = m_height;

    // Paper with a few fibres in a black lacquer frame with a gold rule.
    Colour(cr, kWashi);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < 40; ++i) {
        // Fixed multiples modulo the box size put the fibres at the same places on every draw; a
        // fibre running past the edge is clipped by the surface.
        double y = (i * 37) % m_height + 0.5, x = (i * 91) % m_width;
        Colour(cr, kFibre, 0.7);
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + 20, y + 3, x + 40, y - 2, x + 60, y + 1);
        cairo_stroke(cr);
    }
    Colour(cr, kSumi);
    cairo_set_line_width(cr, 8);
    // An 8-pixel stroke on a rectangle inset by 4 covers the outer 8 pixels on every side.
    cairo_rectangle(cr, 4, 4, w - 8, h - 8);
    cairo_stroke(cr);
    Colour(cr, kGold);
    cairo_set_line_width(cr, 1.5);
    cairo_rectangle(cr, 10.5, 10.5, w - 21, h - 21);
    cairo_stroke(cr);

    // The seal: a vermilion square with a diamond crest in paper colour.
    const double sx = kMargin, sy = kCaptionHeight + kMargin;
    Rounded(cr, sx, sy, kSealSize, kSealSize, 5);
    Colour(cr, kVermilion);
    cairo_fill(cr);
    // With c = 20 the ring's radius is 12.4, and the diamond's points lie 9 pixels from the
    // centre.
    const double c = kSealSize / 2.0;
    Colour(cr, kWashi);
    cairo_set_line_width(cr, 2.5);
    cairo_arc(cr, sx + c, sy + c, c * 0.62, 0, 6.2832);
    cairo_stroke(cr);
    cairo_move_to(cr, sx + c, sy + c * 0.55);
    cairo_line_to(cr, sx + c * 1.45, sy + c);
    cairo_line_to(cr, sx + c, sy + c * 1.45);
    cairo_line_to(cr, sx + c * 0.55, sy + c);
    cairo_close_path(cr);
    cairo_fill(cr);

    // The lettering is the face of the game's own pictures.
    Colour(cr, kSumi);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        cairo_move_to(cr, kTextLeft, kCaptionHeight + kMargin + 20 + double(i) * kLineHeight);
        ShowLetters(cr, m_lines[i], 20);
    }
    cairo_select_font_face(cr, kBookFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);

    // The buttons are lacquer plaques with a gold rim and two gold studs:
    // the default one vermilion, the others black.
    cairo_set_font_size(cr, 18);
    for (size_t i = 0; i < m_results.size(); ++i) {
        CRect r = GetButtonRect(int(i));
        Rounded(cr, r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1, 6);
        Colour(cr, i == m_default ? kVermilion : kSumi);
        // Keeping the path lets the gold rim be stroked on the plaque's own outline.
        cairo_fill_preserve(cr);
        Colour(cr, kGold);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        for (double dx : {10.0, r.Width() - 10.0}) {
            cairo_arc(cr, r.left + dx, r.top + r.Height() / 2.0, 2.5, 0, 6.2832);
            cairo_fill(cr);
        }
        cairo_text_extents_t ext;
        cairo_text_extents(cr, m_labels[i], &ext);
        Colour(cr, kWashi);
        // Labels are centred by their advance, on a baseline 22 pixels into the 32-pixel plaque.
        cairo_move_to(cr, r.left + (r.Width() - ext.x_advance) / 2, r.top + 22);
        cairo_show_text(cr, m_labels[i]);
    }
    cairo_destroy(cr);
    // Flushing before the wrapper goes ensures cairo's drawing has reached the dialog's pixels.
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
}

int AfxShowMessageBoxDialog(const char* text, const char* caption, UINT type) {
    CMessageBoxDlg box(text, caption, type);
    INT_PTR result = box.DoModal();
    // A negative DoModal result maps to the last button, the same as Escape.
    return result < 0 ? box.GetButtons().back() : int(result);
}
