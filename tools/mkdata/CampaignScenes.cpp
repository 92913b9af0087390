/*
 * Paints a campaign scene with cairo: a place, the figures of an act, the light of the hour, and
 * the captions. PaintScene sets up a Stage scaled from a 600 x 420 scene and calls PaintPlace for
 * paper, sky and land. It then calls PaintAct inside a vertical squash of 0.9 about y = 0.3H, and
 * PaintAct only records fire positions. The hour's wash goes over the figures next; the lanterns
 * of a marriage at night and the recorded fires are painted after it so they glow through. A
 * lacquer ring then covers everything outside the gold frame, and PaintCaptions draws last. Each
 * figure painter draws in the unit space set by Enter and must end with cairo_restore.
 */
#include "tools/mkdata/CampaignScenes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/WorldNames.h"

namespace kit {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The scene's gold frame stands this far in from its edges (at the 600 x
// 420 scale).
constexpr double kSceneFrameInset = 4;

const Rgb kHorse{0.28, 0.19, 0.13};
const Rgb kSkin{0.80, 0.66, 0.50};
const Rgb kSteel{0.75, 0.75, 0.72};

// ------------------------------------------------------------ small marks

// Fill with an ink outline, in unit space (the outline keeps its width).
void FillInked(cairo_t* cr, const Rgb& c, double outline, double a = 1.0) {
    // fill_preserve keeps the path after the fill so the same shape can be stroked as the outline.
    // The outline's alpha is scaled along with the fill's.
    SetColour(cr, c, a);
    cairo_fill_preserve(cr);
    SetColour(cr, ink::Sumi, 0.85 * a);
    cairo_set_line_width(cr, outline);
    cairo_stroke(cr);
}

// A figure's own space: (x, baseY) is its foot, one unit its height, +x the
// way it looks.
void Enter(cairo_t* cr, double x, double baseY, double h, int facing) {
    // Pushes cairo state, so every figure painter must end with cairo_restore. A negative facing
    // mirrors x through a negative scale, and figures are drawn upward into negative y. For
    // example, with h = 100 and facing -1, the unit point (0.5, -1) lands at (x - 50, baseY -
    // 100).
    cairo_save(cr);
    cairo_translate(cr, x, baseY);
    cairo_scale(cr, facing < 0 ? -h : h, h);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

// A helmet with the lord's gilt crescent.
void Helmet(cairo_t* cr, double x, double y, double r, bool lord) {
    // The new sub-path keeps the arc from joining any current point. In cairo's y-down space, the
    // arc from pi to 2 pi passes through the top, so the dome sits above (x, y).
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r * 1.15, kPi, 2 * kPi);
    cairo_close_path(cr);
    SetColour(cr, ink::Sumi);
    cairo_fill(cr);
    InkLine(cr, x - r * 1.6, y + r * 0.1, x + r * 1.6, y + r * 0.1, r * 0.35, ink::Sumi);
    // The crescent is two mirrored curves that rise from the helmet's top, stroked in gold at 0.32
    // of the radius.
    if (lord) {
        cairo_move_to(cr, x - r * 0.15, y - r * 0.9);
        cairo_curve_to(cr, x - r * 0.9, y - r * 1.6, x - r * 1.1, y - r * 2.3, x - r * 0.7, y - r * 2.8);
        cairo_move_to(cr, x + r * 0.15, y - r * 0.9);
        cairo_curve_to(cr, x + r * 0.9, y - r * 1.6, x + r * 1.1, y - r * 2.3, x + r * 0.7, y - r * 2.8);
        SetColour(cr, ink::Gold);
        cairo_set_line_width(cr, r * 0.32);
        cairo_stroke(cr);
    }
}

// The small flag on a warrior's back.
void BackFlag(cairo_t* cr, int clan, double x, double y, double h) {
    // The pole leans a little back from (x, y). The flag hangs to the pole's left, and its crest
    // is centred on the flag's left-hand part.
    InkLine(cr, x, y, x - h * 0.05, y - h, h * 0.04, ink::Sumi);
    cairo_rectangle(cr, x - h * 0.45, y - h, h * 0.4, h * 0.55);
    FillInked(cr, ClanColour(clan), h * 0.02);
    DrawMon(cr, clan, x - h * 0.25, y - h * 0.72, h * 0.14, ClanAccent(clan));
}

// ---------------------------------------------------------------- figures

// A mounted warrior; `lord` gives him the crescent and a war fan in place
// of the spear.
void PaintRider(cairo_t* cr, int clan, double x, double baseY, double h, int facing, bool lord, uint32_t seed) {
    // Every random draw comes from the seed, so the same seed always gives the same pose.
    KitRandom rnd(seed);
    const double stride = rnd.Range(-0.08, 0.08);
    Enter(cr, x, baseY, h, facing);
    // Legs in a canter.
    const double legs[4][2] = {{-0.30, -0.12 - stride}, {-0.22, 0.05 + stride}, {0.22, 0.18 + stride}, {0.30, 0.02 - stride}};
    for (const auto& l : legs) InkLine(cr, l[0], -0.5, l[0] + l[1], 0.0, 0.055, kHorse.Scaled(0.8));
    // Tail, body, neck and head.
    cairo_move_to(cr, -0.40, -0.58);
    cairo_curve_to(cr, -0.55, -0.55, -0.58, -0.38, -0.54, -0.30);
    SetColour(cr, ink::Sumi);
    cairo_set_line_width(cr, 0.05);
    cairo_stroke(cr);
    EllipsePath(cr, 0.0, -0.56, 0.42, 0.15);
    FillInked(cr, kHorse, 0.012);
    cairo_move_to(cr, 0.26, -0.62);
    cairo_line_to(cr, 0.46, -0.92);
    cairo_line_to(cr, 0.60, -0.86);
    cairo_line_to(cr, 0.62, -0.80);
    cairo_line_to(cr, 0.42, -0.74);
    cairo_line_to(cr, 0.36, -0.52);
    cairo_close_path(cr);
    FillInked(cr, kHorse, 0.012);
    // Saddle cloth in the clan's colour.
    cairo_rectangle(cr, -0.16, -0.66, 0.3, 0.16);
    FillInked(cr, ClanColour(clan), 0.01);
    // The rider.
    const Rgb armour = ClanColour(clan).Scaled(0.85);
    InkLine(cr, -0.02, -0.62, 0.1, -0.42, 0.07, ink::Sumi);
    cairo_move_to(cr, -0.12, -0.66);
    cairo_line_to(cr, 0.1, -0.66);
    cairo_line_to(cr, 0.08, -1.0);
    cairo_line_to(cr, -0.08, -1.0);
    cairo_close_path(cr);
    FillInked(cr, armour, 0.012);
    InkDisc(cr, 0.0, -1.07, 0.06, kSkin);
    Helmet(cr, 0.0, -1.09, 0.065, lord);
    if (lord) {
        InkLine(cr, 0.04, -0.92, 0.2, -0.98, 0.04, armour.Scaled(0.8));
        InkLine(cr, 0.2, -0.98, 0.26, -1.12, 0.012, ink::Sumi);
        EllipsePath(cr, 0.28, -1.18, 0.07, 0.08);
        FillInked(cr, ink::Lacquer, 0.008);
        DrawMon(cr, clan, 0.28, -1.18, 0.045, ink::Gold);
    } else {
        InkLine(cr, 0.02, -0.9, 0.16, -0.86, 0.04, armour.Scaled(0.8));
        // The spear slopes up toward +x, the way the rider faces, and the stride raises or lowers
        // it along with the legs.
        InkLine(cr, -0.25, -0.7 - stride, 0.7, -1.25 - stride, 0.018, ink::Sumi);
        InkLine(cr, 0.7, -1.25 - stride, 0.76, -1.29 - stride, 0.03, kSteel);
        BackFlag(cr, clan, -0.06, -0.92, 0.42);
    }
    cairo_restore(cr);
}

// A lord on his camp stool, war fan in hand.
void PaintSeatedLord(cairo_t* cr, int clan, double x, double baseY, double h, int facing) {
    // Uses no random draws: every seated lord of a clan is identical at a given size and facing.
    Enter(cr, x, baseY, h, facing);
    // The camp stool's two crossed legs.
    InkLine(cr, -0.12, 0.0, 0.08, -0.32, 0.03, ink::Sumi);
    InkLine(cr, 0.08, 0.0, -0.12, -0.32, 0.03, ink::Sumi);
    // Thighs forward, shins down.
    InkLine(cr, -0.02, -0.34, 0.26, -0.34, 0.1, ink::Sumi);
    InkLine(cr, 0.26, -0.34, 0.28, 0.0, 0.08, ink::Sumi);
    // Body in armour under a surcoat of the clan.
    const Rgb coat = ClanColour(clan);
    cairo_move_to(cr, -0.2, -0.3);
    cairo_line_to(cr, 0.2, -0.3);
    cairo_line_to(cr, 0.14, -0.82);
    cairo_line_to(cr, -0.14, -0.82);
    cairo_close_path(cr);
    FillInked(cr, coat, 0.012);
    DrawMon(cr, clan, -0.02, -0.6, 0.08, ClanAccent(clan));
    for (double yy : {-0.44, -0.38}) InkLine(cr, -0.18, yy, 0.18, yy, 0.01, ink::Sumi, 0.6);
    // Arm to the fan.
    InkLine(cr, 0.1, -0.74, 0.3, -0.62, 0.07, coat.Scaled(0.8));
    InkLine(cr, 0.3, -0.62, 0.36, -0.82, 0.015, ink::Sumi);
    EllipsePath(cr, 0.38, -0.9, 0.09, 0.1);
    FillInked(cr, ink::Lacquer, 0.01);
    DrawMon(cr, clan, 0.38, -0.9, 0.055, ink::Gold);
    InkDisc(cr, 0.0, -0.9, 0.075, kSkin);
    // A seated lord always wears the crescent helmet.
    Helmet(cr, 0.0, -0.93, 0.08, true);
    cairo_restore(cr);
}

// A lord kneeling in the formal manner, in court dress.
void PaintKneelingLord(cairo_t* cr, int clan, double x, double baseY, double h, int facing, bool bowed) {
    Enter(cr, x, baseY, h, facing);
    const Rgb coat = ClanColour(clan);
    // Wide trousers folded under him.
    cairo_move_to(cr, -0.3, 0.0);
    cairo_curve_to(cr, -0.32, -0.2, -0.1, -0.32, 0.2, -0.3);
    cairo_line_to(cr, 0.3, 0.0);
    cairo_close_path(cr);
    FillInked(cr, coat.Mix(ink::Sumi, 0.45), 0.012);
    // The stiff shoulders of the kataginu.
    const double lean = bowed ? 0.22 : 0.0;
    cairo_move_to(cr, -0.14, -0.28);
    cairo_line_to(cr, 0.14, -0.28);
    cairo_line_to(cr, 0.22 + lean, -0.64 + lean * 0.5);
    cairo_line_to(cr, -0.22 + lean, -0.66 + lean * 0.3);
    cairo_close_path(cr);
    FillInked(cr, coat, 0.012);
    DrawMon(cr, clan, lean * 0.6, -0.5, 0.06, ClanAccent(clan));
    InkDisc(cr, 0.02 + lean * 1.3, -0.74 + lean * 0.4, 0.07, kSkin);
    // Top-knot.
    InkDisc(cr, -0.03 + lean * 1.3, -0.82 + lean * 0.4, 0.035, ink::Sumi);
    InkLine(cr, 0.1 + lean, -0.5 + lean * 0.3, 0.3 + lean, -0.3, 0.05, coat.Scaled(0.75));
    cairo_restore(cr);
}

// A messenger bowed low, a letter held out.
void PaintMessenger(cairo_t* cr, int clan, double x, double baseY, double h, int facing) {
    Enter(cr, x, baseY, h, facing);
    // The low ellipse is the body folded over its knees, with the torso rising from it toward the
    // head.
    EllipsePath(cr, -0.05, -0.12, 0.22, 0.12);
    FillInked(cr, ink::SumiWash, 0.012);
    cairo_move_to(cr, -0.16, -0.18);
    cairo_line_to(cr, 0.06, -0.22);
    cairo_line_to(cr, 0.32, -0.42);
    cairo_line_to(cr, 0.12, -0.5);
    cairo_close_path(cr);
    FillInked(cr, ClanColour(clan).Mix(ink::SumiWash, 0.3), 0.012);
    InkDisc(cr, 0.36, -0.46, 0.065, kSkin);
    InkLine(cr, 0.24, -0.36, 0.5, -0.26, 0.045, ClanColour(clan).Scaled(0.7));
    cairo_rectangle(cr, 0.48, -0.3, 0.14, 0.05);
    FillInked(cr, ink::Washi, 0.008);
    BackFlag(cr, clan, -0.02, -0.3, 0.36);
    cairo_restore(cr);
}

// A lady in a layered kimono, her hair long down her back.
void PaintLady(cairo_t* cr, double x, double baseY, double h, int facing) {
    Enter(cr, x, baseY, h, facing);
    // The hair is filled first so that the robe painted next covers its front edge.
    cairo_move_to(cr, -0.06, -0.9);
    cairo_curve_to(cr, -0.16, -0.7, -0.14, -0.5, -0.2, -0.3);
    cairo_line_to(cr, -0.1, -0.3);
    cairo_close_path(cr);
    SetColour(cr, ink::Sumi);
    cairo_fill(cr);
    cairo_move_to(cr, -0.1, -0.82);
    cairo_line_to(cr, 0.1, -0.82);
    cairo_curve_to(cr, 0.16, -0.5, 0.24, -0.2, 0.3, 0.0);
    cairo_line_to(cr, -0.26, 0.0);
    cairo_curve_to(cr, -0.22, -0.3, -0.16, -0.6, -0.1, -0.82);
    cairo_close_path(cr);
    FillInked(cr, ink::Vermilion.Mix(ink::Washi, 0.1), 0.012);
    // Inner layers at the hem and the gold sash.
    cairo_move_to(cr, -0.24, -0.04);
    cairo_line_to(cr, 0.28, -0.04);
    SetColour(cr, ink::Washi);
    cairo_set_line_width(cr, 0.04);
    cairo_stroke(cr);
    cairo_rectangle(cr, -0.14, -0.6, 0.27, 0.08);
    FillInked(cr, ink::Gold, 0.008);
    // k % 3 and k / 3 place three discs in the first row and two in the row below it.
    for (int k = 0; k < 5; ++k) InkDisc(cr, -0.12 + 0.09 * (k % 3), -0.36 + 0.12 * (k / 3), 0.025, ink::Washi, 0.8);
    InkDisc(cr, 0.02, -0.9, 0.07, {0.92, 0.84, 0.74});
    InkDisc(cr, -0.03, -0.95, 0.06, ink::Sumi);
    cairo_restore(cr);
}

// A warrior monk in his white hood with the glaive.
void PaintMonk(cairo_t* cr, double x, double baseY, double h, int facing) {
    Enter(cr, x, baseY, h, facing);
    // The glaive's shaft runs from the foot to 1.3 units up, and its curved blade is filled in
    // steel at the top.
    InkLine(cr, 0.2, 0.02, 0.34, -1.3, 0.025, ink::Sumi);
    cairo_move_to(cr, 0.34, -1.3);
    cairo_curve_to(cr, 0.42, -1.42, 0.36, -1.52, 0.3, -1.56);
    cairo_line_to(cr, 0.33, -1.3);
    SetColour(cr, kSteel);
    cairo_fill(cr);
    cairo_move_to(cr, -0.12, -0.86);
    cairo_line_to(cr, 0.12, -0.86);
    cairo_line_to(cr, 0.22, 0.0);
    cairo_line_to(cr, -0.22, 0.0);
    cairo_close_path(cr);
    FillInked(cr, ink::SumiWash.Mix(ink::Sumi, 0.4), 0.012);
    InkDisc(cr, 0.0, -0.95, 0.1, ink::Washi);
    InkDisc(cr, 0.04, -0.94, 0.045, kSkin);
    InkLine(cr, 0.06, -0.7, 0.24, -0.5, 0.06, ink::SumiWash);
    cairo_restore(cr);
}

// One who has fallen, his spear broken beside him.
void PaintFallen(cairo_t* cr, int clan, double x, double baseY, double h) {
    // Always laid out facing +x. The faint shadow is filled first so the body lies on it.
    Enter(cr, x, baseY, h, 1);
    EllipsePath(cr, 0.0, -0.02, 0.55, 0.06);
    SetColour(cr, ink::Sumi, 0.25);
    cairo_fill(cr);
    InkLine(cr, -0.42, -0.08, 0.22, -0.1, 0.14, ClanColour(clan).Scaled(0.8));
    InkDisc(cr, 0.32, -0.1, 0.07, kSkin);
    Helmet(cr, 0.4, -0.08, 0.06, false);
    // The two ink lines are the halves of the broken spear.
    InkLine(cr, -0.5, -0.02, -0.05, -0.26, 0.02, ink::Sumi);
    InkLine(cr, 0.1, -0.02, 0.5, 0.0, 0.02, ink::Sumi);
    cairo_restore(cr);
}

// A rifleman kneeling to fire, smoke at the muzzle when he has fired.
void PaintRifleman(cairo_t* cr, int clan, double x, double baseY, double h, int facing, bool fired) {
    Enter(cr, x, baseY, h, facing);
    const Rgb armour = ClanColour(clan).Scaled(0.8);
    InkLine(cr, -0.1, -0.02, 0.12, -0.3, 0.08, ink::Sumi);
    InkLine(cr, 0.12, -0.3, 0.18, 0.0, 0.07, ink::Sumi);
    cairo_move_to(cr, -0.16, -0.32);
    cairo_line_to(cr, 0.12, -0.32);
    cairo_line_to(cr, 0.1, -0.72);
    cairo_line_to(cr, -0.1, -0.72);
    cairo_close_path(cr);
    FillInked(cr, armour, 0.012);
    InkDisc(cr, 0.02, -0.8, 0.065, kSkin);
    // The lacquered hat.
    cairo_move_to(cr, -0.16, -0.82);
    cairo_curve_to(cr, -0.06, -0.86, 0.0, -0.94, 0.03, -0.95);
    cairo_curve_to(cr, 0.08, -0.94, 0.12, -0.86, 0.2, -0.82);
    cairo_close_path(cr);
    SetColour(cr, ink::Sumi);
    cairo_fill(cr);
    // The gun at the cheek.
    InkLine(cr, -0.06, -0.7, 0.62, -0.76, 0.03, ink::Sumi);
    InkLine(cr, -0.06, -0.7, 0.08, -0.66, 0.05, {0.35, 0.22, 0.12});
    InkLine(cr, 0.06, -0.66, 0.22, -0.72, 0.045, armour.Scaled(0.8));
    if (fired) {
        // The smoke is seeded from the rifleman's position, so each spot gives the same puff on
        // every run.
        KitRandom rnd(uint32_t(x * 7 + baseY));
        // The six puffs drift forward and up while growing and fading. At k = 5 the radius is
        // 0.185 and the alpha 0.35.
        for (int k = 0; k < 6; ++k)
            InkDisc(cr, 0.7 + 0.09 * k + rnd.Range(-0.03, 0.03), -0.78 - 0.03 * k + rnd.Range(-0.04, 0.04), 0.06 + 0.025 * k,
                 ink::Washi, 0.75 - 0.08 * k);
        InkDisc(cr, 0.66, -0.77, 0.035, ink::GoldLight, 0.95);
    }
    cairo_restore(cr);
}

// A foreign ship with square sails at anchor.
void PaintShip(cairo_t* cr, double cx, double waterY, double w) {
    // Works in picture units rather than a figure space, with the hull 0.28 of the length high.
    // The middle mast, at 2.5 hull heights, tops out at waterY - 3.2h, which is about waterY -
    // 0.9w.
    cairo_save(cr);
    const double h = w * 0.28;
    cairo_move_to(cr, cx - w * 0.5, waterY - h * 0.9);
    cairo_line_to(cr, cx - w * 0.3, waterY - h * 0.7);
    cairo_line_to(cr, cx + w * 0.36, waterY - h * 0.7);
    cairo_line_to(cr, cx + w * 0.5, waterY - h * 1.1);
    cairo_curve_to(cr, cx + w * 0.45, waterY - h * 0.2, cx + w * 0.3, waterY, cx + w * 0.1, waterY);
    cairo_line_to(cr, cx - w * 0.32, waterY);
    cairo_curve_to(cr, cx - w * 0.42, waterY - h * 0.2, cx - w * 0.46, waterY - h * 0.5, cx - w * 0.5, waterY - h * 0.9);
    cairo_close_path(cr);
    FillInked(cr, {0.30, 0.20, 0.14}, w * 0.006);
    InkLine(cr, cx - w * 0.3, waterY - h * 0.45, cx + w * 0.4, waterY - h * 0.45, w * 0.008, ink::Gold, 0.8);
    const double masts[3] = {-0.22, 0.04, 0.28};
    const double tall[3] = {1.9, 2.5, 2.0};
    for (int i = 0; i < 3; ++i) {
        const double mx = cx + masts[i] * w, top = waterY - h * 0.7 - h * tall[i];
        InkLine(cr, mx, waterY - h * 0.7, mx, top, w * 0.01, ink::Sumi);
        for (int s = 0; s < 2; ++s) {
            // Each mast carries two sails, the upper starting 0.25h below the top and the lower
            // 0.9h below that. The middle mast's sails are 1.2 times wider.
            const double sy = top + h * (0.25 + 0.9 * s), sw = w * (0.1 + 0.02 * s) * (i == 1 ? 1.2 : 1.0);
            cairo_move_to(cr, mx - sw, sy);
            cairo_line_to(cr, mx + sw, sy);
            cairo_curve_to(cr, mx + sw * 1.1, sy + h * 0.4, mx + sw * 1.05, sy + h * 0.6, mx + sw, sy + h * 0.75);
            cairo_line_to(cr, mx - sw, sy + h * 0.75);
            cairo_curve_to(cr, mx - sw * 0.95, sy + h * 0.6, mx - sw * 0.9, sy + h * 0.4, mx - sw, sy);
            cairo_close_path(cr);
            FillInked(cr, ink::Washi.Mix(ink::WashiShade, 0.3), w * 0.004);
        }
        // Only the middle mast flies the pennant.
        if (i == 1) {
            cairo_move_to(cr, mx, top);
            cairo_line_to(cr, mx + w * 0.12, top + h * 0.12);
            cairo_line_to(cr, mx, top + h * 0.24);
            SetColour(cr, ink::Vermilion);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

// Flames and the smoke above them.
void PaintFire(cairo_t* cr, double cx, double baseY, double w, double h, uint32_t seed) {
    // The smoke is painted before the flames so the flames stand over it. All draws come from one
    // generator in a fixed order, so a seed always gives the same fire.
    KitRandom rnd(seed);
    for (int k = 0; k < 12; ++k) {
        // The twelve puffs climb from 0.8h to 2.2h above the base, drift up to 0.25w to the right,
        // and grow from 0.12w to 0.42w in radius.
        const double t = k / 11.0, px = cx + rnd.Range(-w * 0.2, w * 0.2) + t * w * 0.25, py = baseY - h * (0.8 + t * 1.4);
        const double r = w * (0.12 + 0.3 * t);
        cairo_pattern_t* g = cairo_pattern_create_radial(px, py, 0, px, py, r);
        // The puff's alpha falls from 0.4 at the bottom to 0.16 at the top, and each puff fades to
        // nothing at its rim.
        cairo_pattern_add_color_stop_rgba(g, 0, ink::Sumi.r, ink::Sumi.g, ink::Sumi.b, 0.4 * (1 - t * 0.6));
        cairo_pattern_add_color_stop_rgba(g, 1, ink::Sumi.r, ink::Sumi.g, ink::Sumi.b, 0.0);
        cairo_set_source(cr, g);
        cairo_arc(cr, px, py, r, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    const Rgb colours[3] = {ink::VermilionDark, ink::Vermilion, ink::Gold};
    // There are three layers of 7, 5 and 3 tongues. Each layer is shorter (1, 0.72 and 0.44 of h
    // before the random factor) and lighter, so the gold burns in the middle.
    for (int layer = 0; layer < 3; ++layer) {
        const int tongues = 7 - layer * 2;
        for (int i = 0; i < tongues; ++i) {
            const double tx = cx - w / 2 + w * (i + 0.5) / tongues + rnd.Range(-w * 0.04, w * 0.04);
            const double th = h * (1.0 - layer * 0.28) * rnd.Range(0.6, 1.1), tw = w / tongues * 0.7;
            cairo_move_to(cr, tx - tw, baseY);
            cairo_curve_to(cr, tx - tw, baseY - th * 0.5, tx + tw * 0.3, baseY - th * 0.7, tx + rnd.Range(-tw, tw), baseY - th);
            cairo_curve_to(cr, tx + tw * 0.2, baseY - th * 0.6, tx + tw, baseY - th * 0.4, tx + tw, baseY);
            cairo_close_path(cr);
            SetColour(cr, colours[layer], 0.9);
            cairo_fill(cr);
        }
    }
}

// A temple hall with its great roof, and a pagoda behind.
void PaintTemple(cairo_t* cr, double cx, double baseY, double s, const Rgb& colour, double alpha) {
    cairo_save(cr);
    SetColour(cr, colour, alpha * 0.8);
    const double px = cx + s * 0.75;
    double y = baseY - s * 0.2;
    // Five pagoda tiers, each 0.04s narrower than the one below and 0.14s higher. The roof ends at
    // baseY - 0.9s and the spire at baseY - 1.15s.
    for (int t = 0; t < 5; ++t) {
        const double ww = s * (0.34 - 0.04 * t), hh = s * 0.14;
        cairo_rectangle(cr, px - ww * 0.35, y - hh * 0.7, ww * 0.7, hh * 0.7);
        cairo_move_to(cr, px - ww, y - hh * 0.6);
        cairo_curve_to(cr, px - ww * 0.6, y - hh * 0.8, px - ww * 0.3, y - hh, px, y - hh * 1.1);
        cairo_curve_to(cr, px + ww * 0.3, y - hh, px + ww * 0.6, y - hh * 0.8, px + ww, y - hh * 0.6);
        cairo_close_path(cr);
        cairo_fill(cr);
        y -= hh;
    }
    InkLine(cr, px, y, px, y - s * 0.25, s * 0.012, colour, alpha * 0.8);
    SetColour(cr, colour.Mix(ink::Washi, 0.5), alpha);
    cairo_rectangle(cr, cx - s * 0.45, baseY - s * 0.3, s * 0.9, s * 0.3);
    cairo_fill(cr);
    SetColour(cr, colour, alpha);
    // Seven pillars 0.145s apart. The last starts at cx + 0.42s and, at 0.03s wide, ends exactly
    // on the wall's right edge at cx + 0.45s.
    for (int k = 0; k <= 6; ++k) cairo_rectangle(cr, cx - s * 0.45 + k * s * 0.145, baseY - s * 0.3, s * 0.03, s * 0.3);
    cairo_fill(cr);
    cairo_move_to(cr, cx - s * 0.75, baseY - s * 0.26);
    cairo_curve_to(cr, cx - s * 0.5, baseY - s * 0.32, cx - s * 0.35, baseY - s * 0.45, cx - s * 0.2, baseY - s * 0.62);
    cairo_line_to(cr, cx + s * 0.2, baseY - s * 0.62);
    cairo_curve_to(cr, cx + s * 0.35, baseY - s * 0.45, cx + s * 0.5, baseY - s * 0.32, cx + s * 0.75, baseY - s * 0.26);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

// A camp curtain of the clan hung between poles.
void PaintCurtain(cairo_t* cr, int clan, double x0, double x1, double top, double bottom) {
    const double h = bottom - top;
    cairo_rectangle(cr, x0, top, x1 - x0, h);
    SetColour(cr, ink::Washi.Mix(ink::WashiShade, 0.15));
    cairo_fill(cr);
    for (int band = 0; band < 2; ++band) {
        cairo_rectangle(cr, x0, top + h * (0.22 + 0.44 * band), x1 - x0, h * 0.14);
        SetColour(cr, ClanColour(clan), 0.9);
        cairo_fill(cr);
    }
    // The crest count fits the curtain's width, with at least one. For example, with H = 420 and
    // the width 610, h = 75.6, so 610 / 98.28 gives 6 crests and 7 poles.
    const int crests = std::max(1, int((x1 - x0) / (h * 1.3)));
    for (int k = 0; k < crests; ++k)
        DrawMon(cr, clan, x0 + (x1 - x0) * (k + 0.5) / crests, top + h * 0.5, h * 0.3, ink::Sumi, 0.9);
    // The poles stand at both ends and between crests, and reach above the curtain and down past
    // it toward the ground.
    for (int k = 0; k <= crests; ++k) {
        const double px = x0 + (x1 - x0) * k / crests;
        InkLine(cr, px, top - h * 0.15, px, bottom + h * 0.8, std::max(1.0, h * 0.04), ink::Sumi);
    }
    cairo_rectangle(cr, x0, top, x1 - x0, h);
    SetColour(cr, ink::Sumi, 0.8);
    cairo_set_line_width(cr, std::max(1.0, h * 0.02));
    cairo_stroke(cr);
}

// A hall seen from within: screens, pillars and the matted floor.
void PaintHall(cairo_t* cr, double W, double H, double floorY, uint32_t seed) {
    KitRandom rnd(seed);
    cairo_rectangle(cr, 0, 0, W, floorY);
    SetColour(cr, ink::Washi.Mix(ink::GoldLight, 0.25), 0.85);
    cairo_fill(cr);
    // Gold screens with a painted pine on them.
    const double sw = W / 6;
    // Six screens, each inset 3 pixels so the pillars drawn at their edges cover the gaps.
    for (int k = 0; k < 6; ++k) {
        cairo_rectangle(cr, k * sw + 3, H * 0.18, sw - 6, floorY - H * 0.2);
        SetColour(cr, ink::Gold.Mix(ink::GoldLight, 0.4 + 0.1 * (k % 2)), 0.9);
        cairo_fill(cr);
    }
    PaintPine(cr, W * rnd.Range(0.15, 0.3), floorY - H * 0.04, H * 0.42, ink::Sumi, 0.6, seed + 1);
    PaintMountainRange(cr, 0, W, floorY - H * 0.18, H * 0.12, H * 0.1, ink::SumiWash, 0.22, seed + 2);
    for (int k = 0; k <= 6; ++k) InkLine(cr, k * sw, H * 0.16, k * sw, floorY, std::max(2.0, W * 0.006), ink::Sumi, 0.85);
    InkLine(cr, 0, H * 0.17, W, H * 0.17, std::max(3.0, H * 0.02), {0.30, 0.20, 0.13});
    // Mats.
    cairo_rectangle(cr, 0, floorY, W, H - floorY);
    SetColour(cr, {0.78, 0.74, 0.52});
    cairo_fill(cr);
    // The mat seams fan out from the floor's edge toward the bottom: each seam's top sits at 0.45
    // of its bottom's offset from the centre.
    for (int k = -6; k <= 12; ++k) {
        const double x = W / 2 + k * W * 0.12;
        InkLine(cr, W / 2 + (x - W / 2) * 0.45, floorY, x, H, std::max(1.0, W * 0.003), ink::Sumi, 0.45);
    }
    for (double t : {0.18, 0.45, 0.8}) InkLine(cr, 0, floorY + (H - floorY) * t, W, floorY + (H - floorY) * t, 1.5, ink::Sumi, 0.35);
}

// Hanging paper lanterns.
void PaintLanterns(cairo_t* cr, double x0, double x1, double y, double r, int count) {
    for (int k = 0; k < count; ++k) {
        // Lanterns are spaced at the centres of equal cells, each hung on a string from the
        // picture's top.
        const double x = x0 + (x1 - x0) * (k + 0.5) / count;
        InkLine(cr, x, 0, x, y - r, 1.2, ink::Sumi);
        EllipsePath(cr, x, y, r * 0.8, r);
        SetColour(cr, ink::Vermilion.Mix(ink::GoldLight, 0.3), 0.95);
        cairo_fill(cr);
        // Each rib is a chord at height t·r, with half-width 0.75·r·sqrt(1 - t²). At t = ±0.5 that
        // is 0.65r, just inside the ellipse's 0.69r, so every rib stays within the lantern.
        for (double t : {-0.5, 0.0, 0.5}) InkLine(cr, x - r * 0.75 * std::sqrt(1 - t * t), y + t * r, x + r * 0.75 * std::sqrt(1 - t * t), y + t * r, 1, ink::VermilionDark, 0.7);
    }
}

// A low table with the map of the march laid on it.
void PaintMapTable(cairo_t* cr, double cx, double y, double w, uint32_t seed) {
    KitRandom rnd(seed);
    cairo_rectangle(cr, cx - w / 2, y, w, w * 0.06);
    SetColour(cr, {0.30, 0.20, 0.13});
    cairo_fill(cr);
    for (double lx : {-0.45, 0.42}) cairo_rectangle(cr, cx + w * lx, y, w * 0.03, w * 0.16);
    cairo_fill(cr);
    cairo_move_to(cr, cx - w * 0.42, y);
    cairo_line_to(cr, cx + w * 0.42, y);
    cairo_line_to(cr, cx + w * 0.34, y - w * 0.12);
    cairo_line_to(cr, cx - w * 0.34, y - w * 0.12);
    cairo_close_path(cr);
    SetColour(cr, ink::Washi);
    cairo_fill(cr);
    cairo_move_to(cr, cx - w * 0.3, y - w * 0.02);
    // The route is six segments at random heights, fixed by the seed.
    for (int k = 1; k <= 6; ++k) cairo_line_to(cr, cx - w * 0.3 + k * w * 0.1, y - w * rnd.Range(0.02, 0.1));
    SetColour(cr, ink::Sumi, 0.7);
    cairo_set_line_width(cr, std::max(1.0, w * 0.006));
    cairo_stroke(cr);
    InkDisc(cr, cx + w * 0.16, y - w * 0.07, w * 0.02, ink::Vermilion);
    InkLine(cr, cx - w * 0.2, y - w * 0.04, cx + w * 0.15, y - w * 0.07, std::max(1.0, w * 0.008), ink::Vermilion, 0.8);
}

// A bowl of incense with its smoke curling up.
void PaintIncense(cairo_t* cr, double x, double y, double h, double burnt) {
    EllipsePath(cr, x, y, h * 0.12, h * 0.05);
    SetColour(cr, {0.30, 0.20, 0.13});
    cairo_fill(cr);
    // burnt shortens the stick from 0.5h (unburnt) to 0.15h. The 0.85 used for the hourglass gives
    // about 0.20h, and the 0.3 used by the deathbed gives 0.395h.
    const double top = y - h * (0.5 - 0.35 * burnt);
    InkLine(cr, x, y - h * 0.03, x, top, std::max(1.0, h * 0.015), {0.45, 0.35, 0.2});
    InkDisc(cr, x, top, std::max(1.0, h * 0.012), ink::Vermilion);
    cairo_move_to(cr, x, top);
    cairo_curve_to(cr, x + h * 0.15, top - h * 0.2, x - h * 0.15, top - h * 0.4, x + h * 0.05, top - h * 0.7);
    cairo_curve_to(cr, x + h * 0.2, top - h * 0.9, x - h * 0.05, top - h, x + h * 0.1, top - h * 1.2);
    SetColour(cr, ink::SumiWash, 0.5);
    cairo_set_line_width(cr, std::max(1.0, h * 0.012));
    cairo_stroke(cr);
}

// A clan's banner snapped and fallen.
void PaintBrokenBanner(cairo_t* cr, int clan, double x, double baseY, double h) {
    cairo_save(cr);
    InkLine(cr, x, baseY, x + h * 0.05, baseY - h * 0.45, std::max(1.0, h * 0.015), ink::Sumi);
    // The stump is drawn upright, then the space turns 1.2 radians about the break so the upper
    // pole and flag lie tipped over. The restore undoes the turn.
    cairo_translate(cr, x + h * 0.05, baseY - h * 0.45);
    cairo_rotate(cr, 1.2);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 0, -h * 0.55);
    SetColour(cr, ink::Sumi);
    cairo_set_line_width(cr, std::max(1.0, h * 0.015));
    cairo_stroke(cr);
    cairo_move_to(cr, 0, -h * 0.5);
    cairo_line_to(cr, h * 0.2, -h * 0.5);
    cairo_line_to(cr, h * 0.16, -h * 0.3);
    cairo_line_to(cr, h * 0.22, -h * 0.18);
    cairo_line_to(cr, 0, -h * 0.1);
    cairo_close_path(cr);
    SetColour(cr, ClanColour(clan).Mix(ink::SumiWash, 0.35));
    cairo_fill(cr);
    DrawMon(cr, clan, h * 0.1, -h * 0.36, h * 0.07, ClanAccent(clan), 0.8);
    cairo_restore(cr);
}

// Two small cups of the pledge.
void PaintCups(cairo_t* cr, double cx, double y, double r, bool broken) {
    for (int k = -1; k <= 1; k += 2) {
        const double x = cx + k * r * 1.6;
        // Only the right-hand cup breaks, and it is drawn as three shards in its place.
        if (broken && k > 0) {
            for (int s = 0; s < 3; ++s) {
                cairo_move_to(cr, x + s * r * 0.5, y);
                cairo_line_to(cr, x + s * r * 0.5 + r * 0.4, y - r * 0.1);
                cairo_line_to(cr, x + s * r * 0.5 + r * 0.2, y - r * 0.35);
                cairo_close_path(cr);
                SetColour(cr, ink::Vermilion);
                cairo_fill(cr);
            }
            continue;
        }
        cairo_move_to(cr, x - r, y - r * 0.4);
        cairo_curve_to(cr, x - r * 0.8, y + r * 0.2, x + r * 0.8, y + r * 0.2, x + r, y - r * 0.4);
        cairo_close_path(cr);
        FillInked(cr, ink::Vermilion, std::max(0.8, r * 0.08));
    }
}

// ------------------------------------------------------------------ armies

// A body of troops along a line: rows of foot soldiers with riders at the
// front and banners among them; later rows stand higher and paler.
void PaintArmy(cairo_t* cr, int clan, double x0, double x1, double baseY, double h, int facing, int rows, bool riders,
               int banners, uint32_t seed) {
    KitRandom rnd(seed);
    // Rows are painted back to front, so the front row covers the rows behind it. Each row rises
    // 0.28h and shrinks 12 percent per step back. For example, with rows = 3 the back row stands
    // at baseY - 0.56h, 0.76h tall.
    for (int r = rows - 1; r >= 0; --r) {
        const double rowY = baseY - r * h * 0.28, rowH = h * (1.0 - r * 0.12);
        // A row is drawn into a group and painted with one alpha (1 - 0.18r, so 0.64 for r = 2).
        // This keeps overlapping men in the same row from darkening each other.
        cairo_push_group(cr);
        // The number of men fits the width, with at least two per row.
        const int men = std::max(2, int((x1 - x0) / (rowH * 0.42)));
        for (int m = 0; m < men; ++m) {
            const double x = x0 + (x1 - x0) * (m + rnd.Range(0.2, 0.8)) / men;
            PaintFootSoldier(cr, clan, x, rowY + rnd.Range(-0.04, 0.04) * rowH, rowH * 0.62, facing, rnd.Next());
        }
        // Banners stand only in the rearmost row.
        for (int b = 0; b < (r == rows - 1 ? banners : 0); ++b) {
            const double x = x0 + (x1 - x0) * (b + 0.5) / banners;
            PaintBanner(cr, clan, x, rowY, rowH * 1.35, rnd.Next());
        }
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 1.0 - r * 0.18);
    }
    // Riders are painted after every row and 0.22h lower, so they stand in front of the foot. They
    // draw from the same generator, so any change to the rows shifts their seeds.
    if (riders) {
        const int n = std::max(1, int((x1 - x0) / (h * 0.9)));
        for (int k = 0; k < n; ++k) {
            const double x = x0 + (x1 - x0) * (k + 0.5) / n;
            PaintRider(cr, clan, x, baseY + h * 0.22, h * 0.78, facing, false, rnd.Next());
        }
    }
}

// An army of `clan`, or when `second` is a clan, of both: the first on the
// rear half of the span, the second on the front half, nearer the foe.
void PaintHost(cairo_t* cr, int clan, int second, double x0, double x1, double baseY, double h, int facing, int rows,
               bool riders, int banners, uint32_t seed) {
    if (second == 0) {
        PaintArmy(cr, clan, x0, x1, baseY, h, facing, rows, riders, banners, seed);
        return;
    }
    const double mid = (x0 + x1) / 2;
    // The banners are split between the two armies, with at least one each, so 3 banners becomes 2
    // per army.
    const int half = std::max(1, (banners + 1) / 2);
    // Facing +x, the right half is nearer the foe, so the second clan takes it; facing -x, the
    // left half is nearer. The second army's seed is offset by 101 so the halves differ.
    const bool nearLeft = facing > 0;
    PaintArmy(cr, nearLeft ? clan : second, x0, mid, baseY, h, facing, rows, riders, half, seed);
    PaintArmy(cr, nearLeft ? second : clan, mid, x1, baseY, h, facing, rows, riders, half, seed + 101);
}

// A stream of arrows over the field.
void PaintArrows(cairo_t* cr, double x0, double y0, double x1, double y1, int count, double len, uint32_t seed) {
    KitRandom rnd(seed);
    const double dx = x1 - x0, dy = y1 - y0, d = std::hypot(dx, dy);
    for (int k = 0; k < count; ++k) {
        const double t = rnd.Unit(), ox = rnd.Range(-1, 1) * d * 0.12, oy = rnd.Range(-1, 1) * d * 0.08;
        // Arrows are scattered around the line from (x0, y0) to (x1, y1) and lifted by up to 0.18d
        // at its middle, so the stream arcs. Each arrow points along the line's direction and is
        // len long.
        const double x = x0 + dx * t + ox, y = y0 + dy * t + oy - std::sin(t * kPi) * d * 0.18;
        InkLine(cr, x, y, x + dx / d * len, y + dy / d * len, std::max(1.0, len * 0.04), ink::Sumi, 0.8);
    }
}

// -------------------------------------------------------------- the places

struct Sky {
    Rgb top, low;
    double alpha;
};

// The alpha applies to the top colour; PaintPlace fades the low colour to 0.4 of it.
Sky SkyOf(Hour hour) {
    switch (hour) {
    case Hour::Dawn: return {ink::Washi.Mix(ink::GoldLight, 0.5), ink::Washi.Mix(ink::Vermilion, 0.18), 0.6};
    case Hour::Day: return {ink::Washi.Mix(ink::Indigo, 0.12), ink::Washi, 0.5};
    case Hour::Dusk: return {ink::Vermilion.Mix(ink::Sumi, 0.2), ink::Gold.Mix(ink::Washi, 0.4), 0.55};
    case Hour::Night: return {ink::IndigoDark, ink::Indigo.Mix(ink::Washi, 0.3), 0.8};
    case Hour::Snow: return {ink::Washi.Mix(ink::SumiWash, 0.3), ink::Washi.Mix({1, 1, 1}, 0.4), 0.6};
    }
    // Reached only by a value outside the five hours, and gives an invisible sky.
    return {ink::Washi, ink::Washi, 0.0};
}

// PaintScene fills this from the picture: the scale is the smaller of width/600 and height/420,
// the horizon sits at 0.36 of the height and the ground at 0.62, and the title band's foot at 64
// scaled.
struct Stage {
    double W, H, s, horizon, ground;
    double titleFoot;  // the foot of the title band over the scene
};

void PaintPlace(Picture& p, const Scene& sc, const Stage& st) {
    cairo_t* cr = p.cr();
    const double W = st.W, H = st.H, s = st.s;
    const Sky sky = SkyOf(sc.hour);
    // The washi paper comes first and everything else is laid over it.
    PaintWashi(p, sc.seed);
    // The sky gradient runs only from the top down to the ground line.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, st.ground);
    cairo_pattern_add_color_stop_rgba(g, 0, sky.top.r, sky.top.g, sky.top.b, sky.alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, sky.low.r, sky.low.g, sky.low.b, sky.alpha * 0.4);
    cairo_rectangle(cr, 0, 0, W, st.ground);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // All of this function's random draws come from one generator in a fixed order, so a scene's
    // seed always gives the same place.
    KitRandom rnd(sc.seed + 7);
    // A hall is an interior: it gets no sun, moon, land or ground wash.
    if (sc.place == Place::Hall) {
        PaintHall(cr, W, H, st.ground, sc.seed);
        return;
    }
    if (sc.hour == Hour::Day || sc.hour == Hour::Dawn || sc.hour == Hour::Dusk) {
        // On the coast the sun stands over the hills, not behind the ship's sails.
        const double sunX = W * rnd.Range(0.6, 0.85) - (sc.place == Place::Coast ? W * 0.45 : 0);
        PaintSun(cr, sunX, st.horizon - H * rnd.Range(0.02, 0.12), H * 0.08, 0.85);
    }
    if (sc.hour == Hour::Night) InkDisc(cr, W * rnd.Range(0.65, 0.85), H * 0.2, H * 0.05, ink::Washi, 0.9);
    // A pass raises the distant ridge 0.12H so the near mountains painted next can frame it.
    const double ridge = sc.place == Place::Pass ? st.horizon - H * 0.12 : st.horizon;
    if (sc.place == Place::Coast) {
        PaintMountainRange(cr, -20, W * 0.45, st.horizon, H * 0.16, H * 0.1, ink::SumiWash.Mix(ink::Indigo, 0.3), 0.3,
                           sc.seed + 3, kTaperEnd);
        cairo_rectangle(cr, 0, st.horizon, W, st.ground - st.horizon + H * 0.05);
        SetColour(cr, ink::Indigo.Mix(ink::Washi, 0.45), 0.85);
        cairo_fill(cr);
        PaintWaves(cr, 0, st.horizon, W, st.ground - st.horizon + H * 0.05, 16 * s, ink::Washi, 0.35);
    } else {
        PaintLandscape(cr, 0, 0, W, st.ground + H * 0.02, ridge, st.ground, s * 0.8, sc.seed + 3);
    }
    if (sc.place == Place::Pass) {
        for (int side = 0; side < 2; ++side) {
            // The two flanking ranges reach 20 pixels past each edge and taper toward the middle,
            // leaving the centre open.
            const double x0 = side ? W * 0.68 : -20, x1 = side ? W + 20 : W * 0.32;
            PaintMountainRange(cr, x0, x1, st.ground - H * 0.2, H * 0.3, H * 0.25, ink::Sumi, 0.55, sc.seed + 40 + side,
                               side ? kTaperStart : kTaperEnd);
        }
    }
    // The ground: a paper plain washed with green or snow.
    const Rgb earth = sc.hour == Hour::Snow ? ink::Washi.Mix({1, 1, 1}, 0.5) : ink::Washi.Mix({0.55, 0.6, 0.4}, 0.35);
    cairo_rectangle(cr, 0, st.ground, W, H - st.ground);
    SetColour(cr, earth, 0.85);
    cairo_fill(cr);
    // Fourteen faint horizontal strokes give the ground its texture.
    for (int k = 0; k < 14; ++k) {
        const double y = st.ground + (H - st.ground) * rnd.Unit(), x = W * rnd.Unit();
        InkLine(cr, x, y, x + W * rnd.Range(0.05, 0.2), y, std::max(1.0, 1.5 * s), ink::SumiWash, 0.25);
    }
    if (sc.place == Place::River) {
        // The river crosses the whole width 0.3 of the way down the ground, about 0.07H deep, with
        // ten pale ripple strokes.
        const double y = st.ground + (H - st.ground) * 0.3;
        cairo_move_to(cr, 0, y);
        cairo_curve_to(cr, W * 0.3, y - H * 0.03, W * 0.6, y + H * 0.04, W, y - H * 0.01);
        cairo_line_to(cr, W, y + H * 0.06);
        cairo_curve_to(cr, W * 0.6, y + H * 0.1, W * 0.3, y + H * 0.02, 0, y + H * 0.07);
        cairo_close_path(cr);
        SetColour(cr, ink::Indigo.Mix(ink::Washi, 0.4), 0.8);
        cairo_fill(cr);
        for (int k = 0; k < 10; ++k) {
            const double x = W * rnd.Unit();
            InkLine(cr, x, y + H * 0.035, x + W * 0.05, y + H * 0.035, 1.5, ink::Washi, 0.6);
        }
    }
    if (sc.place == Place::Castle) {
        // The keep stands at 0.54 to 0.72 of the width, on a low tapered hill.
        const double cx = W * (0.62 + rnd.Range(-0.08, 0.1));
        PaintMountainRange(cr, cx - W * 0.25, cx + W * 0.25, st.ground - H * 0.08, H * 0.06, H * 0.1, ink::SumiWash, 0.5,
                           sc.seed + 5, kTaperBoth);
        // The keep stands about 1.15 of its size high, finials included: no
        // taller than leaves it clear of the title band.
        const double base = st.ground - H * 0.04;
        // The keep's size is the smaller of 0.38H and what clears the title band. At 600 x 420:
        // base = 243.6, and (243.6 - 64 - 6) / 1.15 ≈ 150.96, which is less than 159.6.
        PaintCastleKeep(cr, cx, base, std::min(H * 0.38, (base - st.titleFoot - 6 * s) / 1.15),
                        ink::Sumi.Mix(ink::Indigo, 0.15), 0.9);
    }
    // The temple is fixed at 0.62 of the width, with no randomness.
    if (sc.place == Place::Temple) PaintTemple(cr, W * 0.62, st.ground - H * 0.02, H * 0.42, ink::Sumi, 0.85);
}

// ------------------------------------------------------------- the actions

void PaintAct(Picture& p, const Scene& sc, const Stage& st, std::vector<std::pair<double, double>>& fires) {
    // Runs inside PaintScene's vertical squash, so the coordinates here are pre-squash. Fires are
    // only recorded in fires, to be painted after the hour's wash.
    cairo_t* cr = p.cr();
    const double W = st.W, H = st.H, s = st.s, g = st.ground;
    KitRandom rnd(sc.seed + 11);
    const int a = sc.a, b = sc.b;
    // The k-th figure of b's side, taken in turn from both its clans.
    auto bOf = [&](int k) { return sc.b2 != 0 && k % 2 == 1 ? sc.b2 : b; };
    const double fig = H * 0.36;  // a standing man near the front
    switch (sc.act) {
    case Act::Council:
        PaintCurtain(cr, a, -5, W + 5, g - H * 0.3, g - H * 0.12);
        // With a question, the lord and table move left, the table narrows from 0.34W to 0.2W, and
        // the first retainer moves to the centre.
        if (sc.question) {
            PaintSeatedLord(cr, a, W * 0.13, H * 0.9, fig, 1);
            PaintMapTable(cr, W * 0.32, H * 0.8, W * 0.2, sc.seed);
            PaintKneelingLord(cr, a, W * 0.49, H * 0.92, fig * 0.75, -1, true);
            PaintKneelingLord(cr, a, W * 0.93, H * 0.9, fig * 0.7, -1, false);
            break;
        }
        PaintSeatedLord(cr, a, W * 0.22, H * 0.9, fig, 1);
        PaintMapTable(cr, W * 0.5, H * 0.8, W * 0.34, sc.seed);
        PaintKneelingLord(cr, a, W * 0.74, H * 0.92, fig * 0.75, -1, true);
        PaintKneelingLord(cr, a, W * 0.88, H * 0.9, fig * 0.7, -1, false);
        break;
    case Act::Alliance:
    case Act::Betrayal: {
        // Each side's curtain fills half the width, meeting at the centre where the cups stand.
        PaintCurtain(cr, a, -5, W * 0.5, g - H * 0.3, g - H * 0.12);
        PaintCurtain(cr, b, W * 0.5, W + 5, g - H * 0.3, g - H * 0.12);
        const bool betrayed = sc.act == Act::Betrayal;
        PaintSeatedLord(cr, a, W * 0.28, H * 0.88, fig, 1);
        if (betrayed) {
            PaintFootSoldier(cr, b, W * 0.7, H * 0.9, fig * 1.05, -1, sc.seed);
            // The blade raised against the seated lord.
            InkLine(cr, W * 0.62, H * 0.6, W * 0.55, H * 0.46, 3 * s, kSteel);
        } else if (b == 11) {  // the monks' abbot stands with his glaive
            PaintMonk(cr, W * 0.72, H * 0.9, fig * 1.05, -1);
        } else {
            PaintSeatedLord(cr, b, W * 0.72, H * 0.88, fig, -1);
        }
        // A betrayal breaks one cup.
        PaintCups(cr, W * 0.5, H * 0.86, H * 0.025, betrayed);
        PaintBanner(cr, a, W * 0.06, H * 0.9, H * 0.55, sc.seed + 1);
        PaintBanner(cr, b, W * 0.9, H * 0.9, H * 0.55, sc.seed + 2);
        break;
    }
    case Act::Marriage:
        // These lanterns are painted again with a glow in PaintScene when the marriage is at
        // night.
        PaintLanterns(cr, W * 0.1, W * 0.9, H * 0.26, H * 0.05, 5);
        PaintKneelingLord(cr, a, W * 0.34, H * 0.9, fig * 0.9, 1, false);
        PaintLady(cr, W * 0.64, H * 0.9, fig * 0.95, -1);
        PaintCups(cr, W * 0.49, H * 0.86, H * 0.022, false);
        DrawMon(cr, a, W * 0.2, H * 0.48, H * 0.07, ClanColour(a), 0.85);
        DrawMon(cr, b, W * 0.8, H * 0.48, H * 0.07, ClanColour(b), 0.85);
        break;
    case Act::Plea:
        PaintCurtain(cr, a, -5, W + 5, g - H * 0.3, g - H * 0.12);
        // With a question, both figures and the banner move left.
        PaintSeatedLord(cr, a, W * (sc.question ? 0.17 : 0.3), H * 0.9, fig, 1);
        PaintMessenger(cr, b, W * (sc.question ? 0.44 : 0.62), H * 0.9, fig * 0.9, -1);
        PaintBanner(cr, b, W * (sc.question ? 0.92 : 0.86), H * 0.88, H * 0.5, sc.seed + 3);
        break;
    case Act::Double:
    case Act::Unmasked: {
        // A question leaves the right middle to the answer plate.
        const double shift = sc.question ? -0.18 : 0.0;
        PaintSeatedLord(cr, a, W * (0.38 + shift), H * 0.88, fig, 1);
        // The second, identical lord is composited with one alpha: 0.55 for Double and 0.9 for
        // Unmasked.
        cairo_push_group(cr);
        PaintSeatedLord(cr, a, W * (0.58 + shift), H * 0.88, fig, 1);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, sc.act == Act::Double ? 0.55 : 0.9);
        if (sc.act == Act::Double) {
            PaintKneelingLord(cr, a, W * (sc.question ? 0.93 : 0.84), H * 0.92, fig * 0.7, -1, true);
        } else {
            // Unmasked sets three soldiers behind the lord and one before him, his blade pointed
            // at the pair.
            for (int k = 0; k < 3; ++k) PaintFootSoldier(cr, a, W * (0.08 + 0.1 * k), H * 0.92, fig * 0.95, 1, sc.seed + k);
            PaintFootSoldier(cr, a, W * 0.84, H * 0.93, fig * 0.95, -1, sc.seed + 9);
            InkLine(cr, W * 0.8, H * 0.68, W * 0.68, H * 0.62, 3 * s, ink::Sumi);
        }
        break;
    }
    case Act::Deathbed: {
        // The lord laid out on his bed under the clan's cover, a white cloth
        // over his face; a retainer bows beside him as the incense burns.
        RoundedRect(cr, W * 0.16, H * 0.8, W * 0.5, H * 0.06, 3 * s);
        FillInked(cr, ink::Washi, 1.5 * s);
        cairo_move_to(cr, W * 0.18, H * 0.81);
        cairo_curve_to(cr, W * 0.2, H * 0.74, W * 0.3, H * 0.73, W * 0.4, H * 0.75);
        cairo_curve_to(cr, W * 0.48, H * 0.72, W * 0.56, H * 0.73, W * 0.58, H * 0.81);
        cairo_close_path(cr);
        FillInked(cr, ClanColour(a).Mix(ink::Washi, 0.25), 1.2 * s);
        DrawMon(cr, a, W * 0.38, H * 0.775, H * 0.03, ClanAccent(a));
        cairo_rectangle(cr, W * 0.59, H * 0.785, W * 0.06, H * 0.02);
        FillInked(cr, ink::Sumi.Mix(ink::Washi, 0.3), 1.0 * s);
        InkDisc(cr, W * 0.615, H * 0.772, H * 0.024, kSkin);
        cairo_rectangle(cr, W * 0.6, H * 0.752, W * 0.034, H * 0.026);
        FillInked(cr, {1, 1, 1}, 0.8 * s);
        PaintKneelingLord(cr, a, W * 0.8, H * 0.92, fig * 0.8, -1, true);
        PaintIncense(cr, W * 0.68, H * 0.9, H * 0.25, 0.3);
        PaintBrokenBanner(cr, a, W * 0.08, H * 0.9, H * 0.45);
        for (int k = 0; k < 2; ++k) {
            cairo_rectangle(cr, W * (0.86 + 0.06 * k), H * 0.22, W * 0.04, H * 0.42);
            FillInked(cr, ink::Washi.Mix({1, 1, 1}, 0.5), 1.2 * s);
        }
        break;
    }
    case Act::Murder:
        // The fire is only recorded here; it burns over the scene after the hour's wash.
        fires.push_back({W * 0.62, g - H * 0.2});
        PaintFallen(cr, a, W * 0.3, H * 0.88, fig);
        for (int k = 0; k < 3; ++k) PaintFootSoldier(cr, b, W * (0.12 + 0.07 * k), H * 0.92, fig * 0.85, 1, sc.seed + k);
        PaintBanner(cr, b, W * 0.05, H * 0.93, H * 0.5, sc.seed + 4);
        break;
    case Act::Clash: {
        // The two armies face each other across a gap from 0.42W to 0.58W, and the arrows cross
        // that gap.
        PaintArmy(cr, a, -W * 0.05, W * 0.42, H * 0.84, fig * 0.85, 1, 3, true, 3, sc.seed + 1);
        PaintArmy(cr, b, W * 0.58, W * 1.05, H * 0.84, fig * 0.85, -1, 3, true, 3, sc.seed + 2);
        PaintArrows(cr, W * 0.3, H * 0.5, W * 0.7, H * 0.5, 24, H * 0.04, sc.seed + 3);
        break;
    }
    case Act::Ambush:
        // b's army is caught in the middle, while a's men stand on the slopes at both sides, each
        // side facing inward and shooting down into it.
        PaintArmy(cr, b, W * 0.3, W * 0.72, H * 0.9, fig * 0.7, 1, 2, true, 2, sc.seed + 1);
        for (int side = 0; side < 2; ++side) {
            const double x0 = side ? W * 0.78 : W * 0.02;
            for (int k = 0; k < 4; ++k)
                PaintFootSoldier(cr, a, x0 + k * W * 0.05, g - H * (0.08 + 0.03 * k), fig * 0.55, side ? -1 : 1, sc.seed + k + side * 5);
            PaintBanner(cr, a, x0 + W * 0.1, g - H * 0.1, H * 0.4, sc.seed + side);
        }
        PaintArrows(cr, W * 0.15, g - H * 0.3, W * 0.5, H * 0.75, 20, H * 0.04, sc.seed + 5);
        PaintArrows(cr, W * 0.85, g - H * 0.3, W * 0.55, H * 0.75, 20, H * 0.04, sc.seed + 6);
        break;
    case Act::Siege:
        // a's host, with a2 when set, stands on the left without riders. b's banner is set over
        // the keep that PaintPlace drew for a castle.
        PaintHost(cr, a, sc.a2, -W * 0.05, W * 0.45, H * 0.92, fig * 0.8, 1, 3, false, 4, sc.seed + 1);
        // The keep's banner: its pole rises behind the title band, cut off
        // inside the band's rim so that no tip shows above the band.
        cairo_save(cr);
        cairo_rectangle(cr, 0, 15 * s, W, H);
        cairo_clip(cr);
        PaintBanner(cr, b, W * 0.64, g - H * 0.36, H * 0.28, sc.seed + 2);
        cairo_restore(cr);
        // The arrows fly from the besiegers toward the keep.
        PaintArrows(cr, W * 0.3, H * 0.6, W * 0.62, g - H * 0.2, 18, H * 0.035, sc.seed + 3);
        break;
    case Act::Burning:
        // The fire is recorded at the keep's place and painted later.
        fires.push_back({W * 0.6, g - H * 0.12});
        PaintArmy(cr, a, -W * 0.05, W * 0.4, H * 0.92, fig * 0.8, 1, 2, false, 3, sc.seed + 1);
        PaintBrokenBanner(cr, b, W * 0.84, H * 0.92, H * 0.4);
        break;
    case Act::Arrival: {
        for (int r = 0; r < 5; ++r) {
            // Five ranks come forward along a diagonal. The first rank is on the ground line at
            // 0.3 of full size around 0.62W; the last is at 0.93H at full size around 0.4W.
            const double t = r / 4.0, y = g + (H * 0.93 - g) * t, hh = fig * (0.3 + 0.7 * t);
            const double cx = W * (0.62 - 0.22 * t);
            for (int m = -2; m <= 2; ++m) PaintFootSoldier(cr, a, cx + m * hh * 0.35, y, hh * 0.7, -1, sc.seed + r * 7 + m);
            PaintBanner(cr, a, cx + hh * 0.9, y, hh * 1.4, sc.seed + r);
        }
        // The lord rides at the head of the column.
        PaintRider(cr, a, W * 0.22, H * 0.95, fig * 0.95, -1, true, sc.seed + 40);
        break;
    }
    case Act::Broken:
        PaintBrokenBanner(cr, a, W * 0.34, H * 0.93, H * 0.55);
        PaintFallen(cr, a, W * 0.2, H * 0.95, fig * 0.75);
        PaintFallen(cr, a, W * 0.5, H * 0.9, fig * 0.6);
        // b's standing banner is skipped when b and a are the same clan.
        if (b != a) PaintBanner(cr, b, W * 0.9, H * 0.93, H * 0.55, sc.seed + 3);
        break;
    case Act::Ship: {
        // The tallest mast stands 0.9 of the ship's length over the water:
        // the ship is no longer than leaves it clear of the title band.
        const double water = g - H * 0.02, clearTop = H * 0.3 + (st.titleFoot + 8 * s - H * 0.3) / 0.9;
        PaintShip(cr, W * 0.64, water, std::min(W * 0.42, (water - clearTop) / 0.9));
        PaintKneelingLord(cr, a, W * 0.22, H * 0.92, fig * 0.85, 1, false);
        PaintRifleman(cr, a, W * 0.4, H * 0.93, fig * 0.9, 1, false);
        break;
    }
    case Act::Volley:
        // Five riflemen, all fired, stand in a staggered line on the left. The riders of b charge
        // at them from the right, and one lies fallen before them.
        for (int k = 0; k < 5; ++k) PaintRifleman(cr, a, W * (0.04 + 0.08 * k), H * (0.9 + 0.015 * (k % 2)), fig * 0.85, 1, true);
        for (int k = 0; k < 3; ++k) PaintRider(cr, b, W * (0.66 + 0.12 * k), H * (0.84 + 0.04 * k), fig * 0.9, -1, false, sc.seed + k);
        PaintRider(cr, b, W * 0.6, H * 0.95, fig * 0.7, -1, false, sc.seed + 9);
        PaintFallen(cr, b, W * 0.56, H * 0.96, fig * 0.6);
        break;
    case Act::Revolt: {
        // A question's answer plate stands where the lord's right would be:
        // he sits further left, one rebel before him and one beyond it.
        const bool q = sc.question;
        // With a question, the soldier in the middle of the right group is dropped. The other two
        // stand at 0.5W and 0.93W.
        PaintSeatedLord(cr, a, W * (q ? 0.36 : 0.5), H * 0.9, fig, 1);
        for (int k = 0; k < 3; ++k) PaintFootSoldier(cr, a, W * (0.08 + 0.09 * k) * (q ? 0.8 : 1.0), H * 0.92, fig, 1, sc.seed + k);
        for (int k = 0; k < 3; ++k)
            if (!q || k != 1)
                PaintFootSoldier(cr, a, W * (q ? (k == 0 ? 0.5 : 0.93) : 0.74 + 0.09 * k), H * 0.92, fig, -1, sc.seed + 10 + k);
        PaintBrokenBanner(cr, a, W * (q ? 0.27 : 0.34), H * 0.95, H * 0.35);
        break;
    }
    case Act::Hourglass:
        // The army waits far off; in the lord's camp the incense burns low.
        PaintArmy(cr, a, W * 0.05, W * 0.95, g + H * 0.04, fig * 0.35, 1, 2, false, 5, sc.seed + 1);
        PaintCurtain(cr, a, W * 0.52, W + 5, g + H * 0.02, g + H * 0.16);
        PaintSeatedLord(cr, a, W * 0.2, H * 0.92, fig, 1);
        PaintIncense(cr, W * 0.46, H * 0.93, H * 0.34, 0.85);
        PaintMessenger(cr, a, W * 0.72, H * 0.93, fig * 0.85, -1);
        break;
    case Act::Homeward:
        for (int r = 0; r < 4; ++r) {
            // Four ranks march away, from full size at 0.93H near 0.3W to 0.4 of that size on the
            // ground line near 0.65W, all facing +x.
            const double t = r / 3.0, y = H * 0.93 - (H * 0.93 - g) * t, hh = fig * (1.0 - 0.6 * t);
            const double cx = W * (0.3 + 0.35 * t);
            for (int m = -2; m <= 2; ++m) PaintFootSoldier(cr, a, cx + m * hh * 0.35, y, hh * 0.7, 1, sc.seed + r * 5 + m);
        }
        PaintBrokenBanner(cr, a, W * 0.12, H * 0.95, H * 0.4);
        break;
    case Act::Victory:
        // The victor's host covers the left. The fallen and the two riders fleeing right take
        // turns between b and b2 through bOf.
        PaintHost(cr, a, sc.a2, -W * 0.05, W * 0.55, H * 0.9, fig * 0.9, 1, 3, true, 5, sc.seed + 1);
        for (int k = 0; k < 3; ++k) PaintFallen(cr, bOf(k), W * (0.62 + 0.12 * k), H * (0.92 + 0.02 * (k % 2)), fig * 0.6);
        PaintBrokenBanner(cr, b, W * 0.76, H * 0.9, H * 0.4);
        for (int k = 0; k < 2; ++k)
            PaintRider(cr, bOf(k + 1), W * (0.85 + 0.1 * k), g + H * 0.06, fig * 0.45, 1, false, sc.seed + 20 + k);
        break;
    case Act::Standoff:
        // Each side's host is paired with its second clan when it has one.
        PaintHost(cr, a, sc.a2, -W * 0.05, W * 0.36, H * 0.9, fig * 0.8, 1, 3, true, 3, sc.seed + 1);
        PaintHost(cr, b, sc.b2, W * 0.64, W * 1.05, H * 0.9, fig * 0.8, -1, 3, true, 3, sc.seed + 2);
        break;
    }
    (void)rnd;
}

void PaintHourOver(Picture& p, const Scene& sc, const Stage& st) {
    cairo_t* cr = p.cr();
    // The wash covers the figures as well. Night and dusk tint the whole scene; snow scatters 160
    // white flakes seeded from the scene.
    if (sc.hour == Hour::Night) {
        cairo_rectangle(cr, 0, 0, st.W, st.H);
        SetColour(cr, ink::IndigoDark, 0.42);
        cairo_fill(cr);
    } else if (sc.hour == Hour::Dusk) {
        cairo_rectangle(cr, 0, 0, st.W, st.H);
        SetColour(cr, ink::Vermilion, 0.1);
        cairo_fill(cr);
    } else if (sc.hour == Hour::Snow) {
        KitRandom rnd(sc.seed + 31);
        for (int k = 0; k < 160; ++k) InkDisc(cr, st.W * rnd.Unit(), st.H * rnd.Unit(), rnd.Range(1.0, 2.6) * st.s, {1, 1, 1}, 0.85);
    }
}

// The lacquer band of the title above and the paper strip of the line
// below, its top kLineRise (at the scale of a 600 x 420 scene) above the
// scene's foot.
constexpr double kLineRise = 46;
void PaintCaptions(Picture& p, const Scene& sc, const Stage& st) {
    cairo_t* cr = p.cr();
    const double W = st.W, H = st.H, s = st.s;
    // The band runs from 12 scaled down to the title foot. At a scale of 1 it is 52 high and ends
    // at 64.
    const double band = st.titleFoot - 12 * s;
    // Solid lacquer: nothing of the scene (a keep's flag) shows through.
    PaintLacquerPanel(cr, 14 * s, 12 * s, W - 28 * s, band, 8 * s, 3 * s, ink::Lacquer, 1.0);
    TextStyle t;
    t.face = Face::SerifBold;
    t.fill = ink::GoldLight;
    t.fillLow = ink::Gold;
    t.outline = 0.8 * s;
    t.outlineColour = ink::Sumi;
    t.tracking = 1.2 * s;
    t.size = 30 * s;
    SelectFace(cr, t.face, t.size);
    // When a second clan is present, more room is left, because its crests stand further in (78
    // against 42).
    const double room = W - (sc.a2 || sc.b2 ? 190 : 110) * s;
    // The title shrinks one point at a time until its width plus tracking per character fits,
    // stopping at 14 scaled.
    while (TextWidth(cr, sc.title) + t.tracking * double(sc.title.size()) > room && t.size > 14 * s) {
        t.size -= 1;
        SelectFace(cr, t.face, t.size);
    }
    // Centred across the width; the baseline is placed 0.34 of the size below the band's middle.
    DrawText(cr, sc.title, W / 2, 12 * s + band / 2 + t.size * 0.34, Align::Centre, t);
    DrawMon(cr, sc.a, 42 * s, 12 * s + band / 2, 15 * s, ClanColour(sc.a).Mix(ink::GoldLight, 0.35));
    // b's crest is skipped when b and a are the same clan.
    if (sc.b != sc.a) DrawMon(cr, sc.b, W - 42 * s, 12 * s + band / 2, 15 * s, ClanColour(sc.b).Mix(ink::GoldLight, 0.35));
    // A second clan's crest stands inward of its side's.
    if (sc.a2) DrawMon(cr, sc.a2, 78 * s, 12 * s + band / 2, 13 * s, ClanColour(sc.a2).Mix(ink::GoldLight, 0.35));
    if (sc.b2) DrawMon(cr, sc.b2, W - 78 * s, 12 * s + band / 2, 13 * s, ClanColour(sc.b2).Mix(ink::GoldLight, 0.35));
    if (!sc.line.empty()) {
        TextStyle l;
        l.face = Face::Serif;
        l.size = 19 * s;
        l.fill = ink::Sumi;
        l.fillLow = ink::Sumi;
        SelectFace(cr, l.face, l.size);
        // The line shrinks to fit the width less 70 scaled, stopping at 11 scaled.
        while (TextWidth(cr, sc.line) > W - 70 * s && l.size > 11 * s) {
            l.size -= 1;
            SelectFace(cr, l.face, l.size);
        }
        // The strip is 30 scaled high, with its top 46 scaled above the foot. At 600 x 420 it runs
        // from 374 to 404, inside the frame at 416.
        const double w = TextWidth(cr, sc.line) + 40 * s, y = H - kLineRise * s;
        RoundedRect(cr, (W - w) / 2, y, w, 30 * s, 5 * s);
        SetColour(cr, ink::Washi, 0.92);
        cairo_fill_preserve(cr);
        SetColour(cr, ink::GoldDark, 0.9);
        cairo_set_line_width(cr, 1.5 * s);
        cairo_stroke(cr);
        DrawText(cr, sc.line, W / 2, y + 21 * s, Align::Centre, l);
    }
    // The frame is drawn last, over the strip and the band edges.
    PaintGoldFrame(cr, kSceneFrameInset * s, kSceneFrameInset * s, W - 2 * kSceneFrameInset * s,
                   H - 2 * kSceneFrameInset * s, 5 * s);
}

}  // namespace

void InkLine(cairo_t* cr, double x0, double y0, double x1, double y1, double width, const Rgb& c, double alpha) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetColour(cr, c, alpha);
    cairo_set_line_width(cr, width);
    // The round cap is set on every call, because figure painters may leave other caps in place.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void InkDisc(cairo_t* cr, double x, double y, double r, const Rgb& c, double alpha) {
    // The new sub-path keeps the arc from joining any current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    SetColour(cr, c, alpha);
    cairo_fill(cr);
}

// Only builds the path; the caller fills or strokes it. Cairo keeps path points in device space,
// so the ellipse keeps its shape after the restore, and the caller's line width is not stretched
// by the scale.
void EllipsePath(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

int ClanByName(const std::string& name) {
    // Searches the names kClanNames holds, 1 to kClanCount. A name that matches none gives 13.
    for (int c = 1; c <= kClanCount; ++c)
        if (name == kClanNames[c]) return c;
    return 13;
}

void RoundOffCorners(Picture& p, double radius) {
    cairo_t* cr = p.cr();
    cairo_save(cr);
    // With even-odd filling, the rectangle and the rounded rectangle cancel everywhere except the
    // four corners, and CLEAR makes those corners transparent.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, p.Width(), p.Height());
    RoundedRect(cr, 0, 0, p.Width(), p.Height(), radius);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
}

void SaveSceneSprite(const KitContext& kit, const std::string& gameName, int width, int height, const Scene& scene) {
    Picture p(width, height, true);
    PaintScene(p, scene);
    // Shown over a screen, the picture ends at its gold frame: the scene's
    // ground and sky, painted to the picture's edges, are cleared outside.
    const double margin = kSceneFrameInset * std::min(width / 600.0, height / 420.0);
    cairo_t* cr = p.cr();
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, width, height);
    // Even-odd filling clears only the ring outside the frame, removing the lacquer that
    // PaintScene painted there.
    cairo_rectangle(cr, margin, margin, width - 2 * margin, height - 2 * margin);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
    RoundOffCorners(p, 10);
    SavePicture(kit, gameName, p, PictureFormat::Giz8Dithered);
}

double SceneLineTop(double width, double height) {
    const double s = std::min(width / 600.0, height / 420.0);
    // The caption strip's top, less half of its 1.5-scaled outline. At 600 x 420 this is 420 - 46
    // - 0.75 = 373.25.
    return height - kLineRise * s - 0.75 * s;
}

void PaintScene(Picture& p, const Scene& sc) {
    Stage st;
    st.W = p.Width();
    st.H = p.Height();
    st.s = std::min(st.W / 600.0, st.H / 420.0);
    st.horizon = st.H * 0.36;
    st.ground = st.H * 0.62;
    // PaintCaptions' band ends here, and the keep, ship and siege banner are sized or clipped to
    // stay below it.
    st.titleFoot = 64 * st.s;
    PaintPlace(p, sc, st);
    // The figures stand a little higher than the ground's foot, clear of
    // the line of text along the bottom.
    std::vector<std::pair<double, double>> fires;
    cairo_t* cr = p.cr();
    cairo_save(cr);
    // Squashes y by 0.9 about 0.3H. For example, with H = 420, a foot at 378 moves to 126 + 252 ×
    // 0.9 = 352.8.
    cairo_translate(cr, 0, st.H * 0.3);
    cairo_scale(cr, 1.0, 0.9);
    cairo_translate(cr, 0, -st.H * 0.3);
    PaintAct(p, sc, st, fires);
    cairo_restore(cr);
    // The fires are painted outside the transform, so their points are mapped with the same
    // squash.
    for (auto& f : fires) f.second = st.H * 0.3 + (f.second - st.H * 0.3) * 0.9;
    // The wash comes after the figures but before the lanterns and fire, so it does not dim them.
    PaintHourOver(p, sc, st);
    // Lanterns and fire burn through the night's wash.
    if (sc.act == Act::Marriage && sc.hour == Hour::Night) {
        cairo_save(cr);
        cairo_translate(cr, 0, st.H * 0.3);
        cairo_scale(cr, 1.0, 0.9);
        cairo_translate(cr, 0, -st.H * 0.3);
        for (int k = 0; k < 5; ++k) {
            // The glow centres use PaintLanterns' spacing for five lanterns, so each halo sits
            // under its lantern.
            const double x = st.W * (0.1 + 0.8 * (k + 0.5) / 5), y = st.H * 0.26, r = st.H * 0.05;
            cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r * 3);
            cairo_pattern_add_color_stop_rgba(g, 0, ink::GoldLight.r, ink::GoldLight.g, ink::GoldLight.b, 0.45);
            cairo_pattern_add_color_stop_rgba(g, 1, ink::GoldLight.r, ink::GoldLight.g, ink::GoldLight.b, 0.0);
            cairo_set_source(cr, g);
            cairo_arc(cr, x, y, r * 3, 0, 2 * kPi);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        }
        PaintLanterns(cr, st.W * 0.1, st.W * 0.9, st.H * 0.26, st.H * 0.05, 5);
        cairo_restore(cr);
    }
    for (size_t i = 0; i < fires.size(); ++i)
        PaintFire(p.cr(), fires[i].first, fires[i].second, st.H * 0.3, st.H * 0.22, sc.seed + 60 + uint32_t(i));
    // The scene ends at its gold frame: the armies and the ground painted
    // past it are covered with the frame's lacquer mount, so no figure
    // stands outside the frame.
    cairo_save(cr);
    // Even-odd filling paints only the ring between the picture's edge and the frame's inset.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, st.W, st.H);
    cairo_rectangle(cr, kSceneFrameInset * st.s, kSceneFrameInset * st.s, st.W - 2 * kSceneFrameInset * st.s,
                    st.H - 2 * kSceneFrameInset * st.s);
    SetColour(cr, ink::Lacquer);
    cairo_fill(cr);
    cairo_restore(cr);
    // Captions come last, so the title band and frame lie over everything.
    PaintCaptions(p, sc, st);
}

}  // namespace kit
