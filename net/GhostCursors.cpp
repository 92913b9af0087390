// The other player's pointer on the battle menu: sent from here on every
// third move, shown there as a ghost cursor. Every received point is
// clamped to the screen before it is used, whatever the peer sent.
#include <algorithm>
#include <cmath>

#include "Animate/LobbyPictureNames.h"
#include "net/NetMessages.h"
#include "net/NetSession.h"
#include "shell/OrvaneView.h"

namespace {

// Index 0 is the icon that sits on the newest received point; index 1 is the icon that follows the
// interpolated path.
constexpr int kGhostId[2] = {420, 421};
constexpr int kGhostDepth = 4000;
constexpr int kGhostInterval = 42;  // channel 3 while the ghosts move (ms)

// The curve's Newton coefficients for x and y, kept between calls.
struct CurveCoefficients {
    // Newton-form coefficients on the nodes (0, 0, 1, 1), read by Evaluate; slot 3 multiplies
    // t*t*(t - 1).
    double x[4] = {}, y[4] = {};
    bool valid = false;
};
// A file-scope global, so every view shares one set of coefficients.
CurveCoefficients g_curve;

// A cubic Hermite segment on the nodes (0, 0, 1, 1) from v[1] (slope
// v[1] - v[0]) to v[2] (slope v[2] - v[1]), by divided differences.
void BuildCoefficients(const int32_t v[3], double c[4]) {
    // Example: v = {10, 20, 40} gives start 20, slopeIn 10, across 20, second01 10 and second11 0,
    // so c = {20, 10, 10, -10}; p(0) = 20 and p(1) = 40.
    const double start = v[1], end = v[2];
    const double slopeIn = double(v[1]) - double(v[0]), across = end - start, slopeOut = across;
    const double second01 = across - slopeIn;      // f[0,0,1]
    // slopeOut equals across, so this is always zero and c[3] is -second01.
    const double second11 = slopeOut - across;     // f[0,1,1]
    c[0] = start;
    c[1] = slopeIn;
    c[2] = second01;
    c[3] = second11 - second01;                    // f[0,0,1,1]
}

// At t = 0 this yields v[1], and at t = 1 it yields c[0] + c[1] + c[2], which is v[2].
double Evaluate(const double c[4], double t) { return c[0] + c[1] * t + c[2] * t * t + c[3] * t * t * (t - 1.0); }

}  // namespace

CPoint COrvaneView::InterpolateCursorPath(const int32_t x[3], const int32_t y[3], double t, BYTE recompute) {
    // Without recompute the stored coefficients are reused and the x and y passed in are ignored.
    if (recompute || !g_curve.valid) {
        BuildCoefficients(x, g_curve.x);
        BuildCoefficients(y, g_curve.y);
        g_curve.valid = true;
    }
    const double px = Evaluate(g_curve.x, t), py = Evaluate(g_curve.y, t);
    // Far outside any screen, the truncation itself must stay defined.
    const int ix = int(std::clamp(px, -1.0, double(m_nScreenWidth)));
    const int iy = int(std::clamp(py, -1.0, double(m_nScreenHeight)));
    // The earlier clamp to -1 ends here at 0, so the point always lies within 0..width and
    // 0..height.
    return CPoint(std::clamp(ix, 0, m_nScreenWidth), std::clamp(iy, 0, m_nScreenHeight));
}

void COrvaneView::InitGhostCursors() {
    // The first update redraws these 32 x 32 rectangles at the origin before it moves them.
    GhostRect[0].SetRect(0, 0, 32, 32);
    GhostRect[1].SetRect(0, 0, 32, 32);
    GhostPos = CPoint(0, 0);
    COrvaneDoc* doc = GetDocument();
    const CString pictures = doc ? doc->GetPicturesPath() : CString("Pictures\\");
    const char* names[2] = {LobbyPictures::kGhostCursor, LobbyPictures::kGhostCursor2};
    for (int i = 0; i < 2; ++i) {
        GhostIcon[i] = nullptr;
        CSprite* sprite = LoadSpriteSet(pictures + names[i] + ".giz", TRUE, kGhostId[i], 1, 1, -1);
        // A sprite that fails to load leaves its icon null, and UpdateGhostCursors then does
        // nothing.
        if (!sprite) continue;
        GhostIcon[i] = AddIcon(sprite, 0, 0, kGhostId[i], TRUE, 0, 24, 40, 29, 42);
        GhostIcon[i]->m_bEnabled = FALSE;
        GhostIcon[i]->SetDepth(kGhostDepth, FALSE);
    }
    // (-1, -1) marks that no peer point has been received yet.
    for (int i = 0; i < 3; ++i) PeerX[i] = PeerY[i] = -1;
    PeerCursorMessages = 0;
    PeerCursorVisible = 0;
    GhostRecompute = 0;
    SetTimerInterval3(kGhostInterval);
    GhostT = 0.0;
    const int interval = Channels[2].Interval;
    // A non-positive interval counts as 1, giving a step of 1.0; an interval of 42 takes t from 0
    // to 1 in 42 updates.
    GhostStep = 1.0 / (interval > 0 ? interval : 1);
    if (GhostStep == 0.0) GhostStep = 0.01;
    PointerPos = LastSentPointer = CPoint(-1, -1);
    CursorSendCalls = 0;
    CursorSendDivisor = 3;
}

void COrvaneView::OnPeerCursor(int32_t x, int32_t y, bool wide) {
    // (-1, -1) passes through unscaled and unclamped, so it still means no point.
    if (x != -1 || y != -1) {
        // Between the layouts: 1280 x 1024 against 1024 x 768.
        const bool ownWide = m_nScreenWidth > 1024;
        if (wide && !ownWide) {
            // Example: a wide peer's (640, 512) becomes (512, 384) here.
            x = int32_t(int64_t(x) * 1024 / 1280);
            y = int32_t(int64_t(y) * 768 / 1024);
        } else if (!wide && ownWide) {
            x = int32_t(int64_t(x) * 1280 / 1024);
            y = int32_t(int64_t(y) * 1024 / 768);
        }
        x = std::clamp<int32_t>(x, 0, m_nScreenWidth);
        y = std::clamp<int32_t>(y, 0, m_nScreenHeight);
    }
    // The first point fills all three slots, so the curve stays on that point; after that the
    // window shifts by one.
    if (PeerCursorMessages == 0) {
        PeerX[0] = PeerX[1] = x;
        PeerY[0] = PeerY[1] = y;
    } else {
        PeerX[0] = PeerX[1], PeerY[0] = PeerY[1];
        PeerX[1] = PeerX[2], PeerY[1] = PeerY[2];
    }
    PeerX[2] = x, PeerY[2] = y;
    GhostT = 0.0;
    GhostRecompute = 1;
    PeerCursorVisible = 1;
    ++PeerCursorMessages;
}

void COrvaneView::UpdateGhostCursors() {
    if (!GhostIcon[0] || !GhostIcon[1]) return;
    // Stops once the path has ended (t at 1) and the follower already sits on the newest point's
    // place.
    if (GhostPos == GhostRect[0].TopLeft() && GhostT >= 1.0) return;
    const bool none = PeerX[2] == -1 && PeerY[2] == -1;
    GhostIcon[0]->m_bEnabled = none || !PeerCursorVisible ? FALSE : TRUE;
    const CPoint newest(none ? 0 : PeerX[2], none ? 0 : PeerY[2]);
    GhostIcon[0]->SetPosition(newest.x, newest.y, FALSE);
    GhostIcon[1]->m_bEnabled = FALSE;
    // GhostRecompute is consumed once, so coefficients are rebuilt only after a new peer message.
    const CPoint p = InterpolateCursorPath(PeerX, PeerY, GhostT, GhostRecompute);
    GhostRecompute = 0;
    GhostPos = p;
    GhostT = std::min(1.0, GhostT + GhostStep);
    GhostIcon[1]->SetPosition(p.x, p.y, FALSE);

    CRect all;
    // all begins as the old rectangles; the new ones are added below, so one render covers both
    // the vacated and the occupied areas.
    all.UnionRect(&GhostRect[0], &GhostRect[1]);
    RedrawRect(&GhostRect[0], &GetIcons());
    RedrawRect(&GhostRect[1], &GetIcons());
    const CRect& size0 = GhostIcon[0]->GetRect();
    const CRect& size1 = GhostIcon[1]->GetRect();
    GhostRect[0].SetRect(newest.x, newest.y, newest.x + size0.Width(), newest.y + size0.Height());
    GhostRect[1].SetRect(p.x, p.y, p.x + size1.Width(), p.y + size1.Height());
    all.UnionRect(&all, &GhostRect[0]);
    all.UnionRect(&all, &GhostRect[1]);
    RedrawRect(&GhostRect[0], &GetIcons());
    RedrawRect(&GhostRect[1], &GetIcons());
    SetButtonState(-1, 1, 0, 1);
    Render(&all);
}

void COrvaneView::SendCursorPosition() {
    if (!IsConnected() || PointerPos == LastSentPointer) return;
    // Counts only changed pointers while connected and sends on every CursorSendDivisor-th one;
    // std::max avoids a modulo by zero.
    if (++CursorSendCalls % std::max(1, CursorSendDivisor) != 0) return;
    LastSentPointer = PointerPos;
    // The wide flag uses the same width test that OnPeerCursor applies on the receiving side.
    NetBytes m = BuildCursor(PointerPos.x, PointerPos.y, m_nScreenWidth > 1024);
    NetSession->SendToAll(m.data(), DWORD(m.size()), 0, 0);
}
