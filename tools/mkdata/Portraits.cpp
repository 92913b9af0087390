// The generals' portraits ("Pictures\Portrait\..."): a face for every
// general of the kit's world, painted from his record: his clan gives the
// armour, its colours and crest; his rank the helmet (a captain's plain
// bowl, a veteran's horned crest, a marshal's gilt crest and red cords);
// his years the lines of his face and the grey of his hair and beard; and
// his names the rest (the build of the face, eyes, brows, nose, moustache
// and beard), so that no two are alike and each is the same on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "Animate/PortraitNames.h"
#include "core/WorldNames.h"
#include "platform/afx/Afx.h"
#include "tools/mkdata/CampaignScenes.h"
#include "tools/mkdata/Kit.h"
#include "tools/mkdata/Portraits.h"
#include "tools/mkdata/Style.h"
#include "tools/mkdata/WorldKit.h"
#include "world/WorldLists.h"

namespace kit {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kW = 64, kH = 80;

struct Sitter {
    int clan;   // 1..13 (13 the generic general)
    int rank;   // 0 captain, 1 veteran, 2 marshal
    int age;    // years
    uint32_t seed;
};

uint32_t NameSeed(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

void Stroke(cairo_t* cr, const Rgb& c, double width, double alpha = 1.0) {
    SetColour(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// The sitter painted over the whole picture, whatever its size: the
// portrait files are 64 x 80, the region screen's lord page is larger.
void PaintPortrait(Picture& p, const Sitter& who) {
    cairo_t* cr = p.cr();
    KitRandom rnd(who.seed);
    const Rgb armour = ClanColour(who.clan), accent = ClanAccent(who.clan);
    PaintWashi(p, who.seed % 9973, accent, 0.18);
    cairo_save(cr);
    cairo_scale(cr, p.Width() / double(kW), p.Height() / double(kH));
    // The years: 0 a young man, 1 an old one.
    const double old = std::clamp((who.age - 22) / 45.0, 0.0, 1.0);
    const Rgb hairBlack{0.07, 0.06, 0.06}, hairWhite{0.86, 0.85, 0.82};
    const Rgb hair = hairBlack.Mix(hairWhite, std::clamp((who.age - 38) / 30.0, 0.0, 0.9));
    const Rgb skinTones[4] = {{0.90, 0.74, 0.58}, {0.86, 0.68, 0.52}, {0.80, 0.62, 0.46}, {0.92, 0.78, 0.64}};
    const Rgb skin = skinTones[rnd.Int(0, 3)].Mix({0.78, 0.66, 0.58}, old * 0.25);

    // The sitter fills the frame: drawn a fifth larger about his chest.
    cairo_save(cr);
    cairo_translate(cr, 32, 86);
    cairo_scale(cr, 1.2, 1.2);
    cairo_translate(cr, -32, -86);
    // Shoulders: the breastplate in the clan's colour with lacing rows, the
    // shoulder guards and the crest on the breast.
    const double shoulder = rnd.Range(-2, 2);
    cairo_move_to(cr, 2, kH);
    cairo_curve_to(cr, 3, 60 + shoulder, 16, 53, 32, 53);
    cairo_curve_to(cr, 48, 53, 61, 60 + shoulder, 62, kH);
    cairo_close_path(cr);
    SetColour(cr, armour);
    cairo_fill_preserve(cr);
    Stroke(cr, ink::Sumi, 1.3);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, 6 + i, 63 + i * 5);
        cairo_curve_to(cr, 14, 60 + i * 5, 20, 61 + i * 5, 22, 62 + i * 5);
        cairo_move_to(cr, 58 - i, 63 + i * 5);
        cairo_curve_to(cr, 50, 60 + i * 5, 44, 61 + i * 5, 42, 62 + i * 5);
    }
    Stroke(cr, accent, 1.0, 0.9);
    cairo_rectangle(cr, 22, 58, 20, kH - 58);
    SetColour(cr, armour.Scaled(0.72));
    cairo_fill_preserve(cr);
    Stroke(cr, ink::Sumi, 0.9);
    DrawMon(cr, who.clan, 32, 69, 5.5, accent);
    // The neck and the throat guard.
    cairo_rectangle(cr, 27, 47, 10, 8);
    SetColour(cr, skin.Scaled(0.85));
    cairo_fill(cr);
    cairo_move_to(cr, 22, 56);
    cairo_curve_to(cr, 26, 52, 38, 52, 42, 56);
    Stroke(cr, ink::Lacquer, 2.6);

    // The face: its breadth and jaw from his names, longer with the years.
    const double fw = rnd.Range(9.5, 12.0), fh = rnd.Range(12.0, 13.8) + old * 0.6, jaw = rnd.Range(0.55, 0.95);
    const double cx = 32 + rnd.Range(-0.8, 0.8), cy = 38;
    const Rgb lacquer = ink::Lacquer.Mix(armour, 0.22);
    // Behind the head, the helmet's neck guard flaring over the shoulders,
    // its plates laced in the clan's second colour.
    cairo_move_to(cr, cx - fw - 2.5, cy - 9);
    cairo_curve_to(cr, cx - fw - 6, cy - 4, cx - fw - 9, cy + 2, cx - fw - 12, cy + 9);
    cairo_curve_to(cr, cx - fw, cy + 14, cx + fw, cy + 14, cx + fw + 12, cy + 9);
    cairo_curve_to(cr, cx + fw + 9, cy + 2, cx + fw + 6, cy - 4, cx + fw + 2.5, cy - 9);
    cairo_close_path(cr);
    SetColour(cr, lacquer);
    cairo_fill_preserve(cr);
    Stroke(cr, ink::Sumi, 0.9);
    for (int k = 0; k < 3; ++k) {
        const double ly = cy - 3 + k * 4.2, reach = fw + 5.5 + k * 2.1;
        cairo_move_to(cr, cx - reach, ly);
        cairo_curve_to(cr, cx - fw, ly + 3 + k, cx + fw, ly + 3 + k, cx + reach, ly);
    }
    Stroke(cr, accent, 1.0, 0.9);
    cairo_move_to(cr, cx - fw, cy - 3);
    cairo_curve_to(cr, cx - fw, cy + fh * 0.55, cx - fw * jaw, cy + fh * 0.95, cx, cy + fh);
    cairo_curve_to(cr, cx + fw * jaw, cy + fh * 0.95, cx + fw, cy + fh * 0.55, cx + fw, cy - 3);
    cairo_curve_to(cr, cx + fw, cy - fh * 0.9, cx - fw, cy - fh * 0.9, cx - fw, cy - 3);
    cairo_close_path(cr);
    SetColour(cr, skin);
    cairo_fill_preserve(cr);
    Stroke(cr, ink::Sumi, 1.0);
    // Ears.
    for (int s = -1; s <= 1; s += 2) {
        EllipsePath(cr, cx + s * (fw + 1), cy + 1, 1.8, 3.2);
        SetColour(cr, skin.Scaled(0.92));
        cairo_fill_preserve(cr);
        Stroke(cr, ink::Sumi, 0.8);
    }

    // Eyes and brows: their slant, set and weight from his names; a stern
    // man's brows knit.
    const double eyeY = cy + rnd.Range(-1.0, 0.8), eyeGap = rnd.Range(3.8, 5.0), eyeLen = rnd.Range(3.0, 4.2);
    const double slant = rnd.Range(-0.9, 0.9), browLift = rnd.Range(2.6, 4.2), browW = rnd.Range(1.0, 2.2);
    const double knit = rnd.Range(-0.8, 1.2);
    for (int s = -1; s <= 1; s += 2) {
        const double ex = cx + s * eyeGap;
        cairo_move_to(cr, ex, eyeY);
        cairo_curve_to(cr, ex + s * eyeLen * 0.4, eyeY - 1.1, ex + s * eyeLen * 0.8, eyeY - 0.8 - slant * 0.5,
                       ex + s * eyeLen, eyeY - slant);
        Stroke(cr, ink::Sumi, 1.1);
        EllipsePath(cr, ex + s * eyeLen * 0.45, eyeY - 0.2, 0.9, 0.8);
        SetColour(cr, ink::Sumi);
        cairo_fill(cr);
        cairo_move_to(cr, ex - s * 0.5, eyeY - browLift + knit);
        cairo_curve_to(cr, ex + s * eyeLen * 0.3, eyeY - browLift - 1.2, ex + s * eyeLen * 0.8, eyeY - browLift - 1.0,
                       ex + s * (eyeLen + 1.2), eyeY - browLift + 0.4 - slant * 0.6);
        Stroke(cr, hair.Mix(ink::Sumi, 0.3), browW);
        if (old > 0.35) {  // crow's feet and the bags under the eyes
            cairo_move_to(cr, ex + s * (eyeLen + 1.0), eyeY + 0.5);
            cairo_line_to(cr, ex + s * (eyeLen + 2.6), eyeY + 1.6);
            cairo_move_to(cr, ex + s * 0.6, eyeY + 2.0);
            cairo_curve_to(cr, ex + s * 1.5, eyeY + 2.8, ex + s * 3.0, eyeY + 2.8, ex + s * 3.8, eyeY + 2.0);
            Stroke(cr, ink::SumiWash, 0.6, 0.35 + old * 0.4);
        }
    }
    if (old > 0.5) {  // the furrows of an old man's brow
        for (int k = 0; k < 2; ++k) {
            cairo_move_to(cr, cx - 5, eyeY - browLift - 3.2 - k * 1.8);
            cairo_curve_to(cr, cx - 2, eyeY - browLift - 4.0 - k * 1.8, cx + 2, eyeY - browLift - 4.0 - k * 1.8, cx + 5,
                           eyeY - browLift - 3.2 - k * 1.8);
        }
        Stroke(cr, ink::SumiWash, 0.6, 0.5);
    }
    // The nose.
    const double noseLen = rnd.Range(4.5, 6.5), noseW = rnd.Range(1.6, 2.8);
    cairo_move_to(cr, cx + 0.5, eyeY + 0.5);
    cairo_curve_to(cr, cx + 1.2, eyeY + noseLen * 0.6, cx + noseW, eyeY + noseLen, cx, eyeY + noseLen + 0.6);
    cairo_line_to(cr, cx - noseW, eyeY + noseLen + 0.2);
    Stroke(cr, ink::Sumi.Mix(skin, 0.3), 0.9);
    const double mouthY = eyeY + noseLen + rnd.Range(3.6, 4.6);
    if (old > 0.3) {  // lines from nose to mouth
        for (int s = -1; s <= 1; s += 2) {
            cairo_move_to(cr, cx + s * (noseW + 1), eyeY + noseLen - 0.5);
            cairo_curve_to(cr, cx + s * (noseW + 3), mouthY - 1.5, cx + s * (noseW + 3.2), mouthY, cx + s * (noseW + 2.6),
                           mouthY + 1.5);
        }
        Stroke(cr, ink::SumiWash, 0.7, 0.3 + old * 0.4);
    }
    // Mouth: a set line, turned down for a grim man.
    const double grim = rnd.Range(-0.6, 1.4), mouthW = rnd.Range(2.8, 4.0);
    cairo_move_to(cr, cx - mouthW, mouthY + grim * 0.6);
    cairo_curve_to(cr, cx - 1, mouthY - 0.3, cx + 1, mouthY - 0.3, cx + mouthW, mouthY + grim * 0.6);
    Stroke(cr, ink::VermilionDark.Mix(ink::Sumi, 0.5), 1.0);

    // Moustache and beard: none for some young captains, more with rank
    // and years; white with age.
    const int moustache = rnd.Int(0, 3), beard = rnd.Int(0, 3);
    const bool shaven = who.rank == 0 && who.age < 30 && rnd.Int(0, 2) == 0;
    if (!shaven && moustache > 0) {
        for (int s = -1; s <= 1; s += 2) {
            cairo_move_to(cr, cx + s * 0.5, mouthY - 2.0);
            if (moustache == 1) {
                cairo_curve_to(cr, cx + s * 2, mouthY - 2.8, cx + s * 4, mouthY - 2.4, cx + s * 5.5, mouthY - 0.8);
            } else if (moustache == 2) {  // drooping to the jaw
                cairo_curve_to(cr, cx + s * 3, mouthY - 2.8, cx + s * 5, mouthY - 1, cx + s * 5.5, mouthY + 4.5);
            } else {  // turned up at the ends
                cairo_curve_to(cr, cx + s * 3, mouthY - 2.6, cx + s * 5, mouthY - 1.6, cx + s * 7, mouthY - 4.0);
            }
        }
        Stroke(cr, hair, moustache == 2 ? 1.6 : 1.3);
    }
    if (!shaven && (beard > 0 || old > 0.6)) {
        const double len = beard == 3 || old > 0.75 ? 7.5 : beard == 2 ? 5.0 : 3.0;
        cairo_move_to(cr, cx - (beard >= 2 ? fw * 0.75 : 2.5), cy + fh * (beard >= 2 ? 0.55 : 0.85));
        cairo_curve_to(cr, cx - 3, cy + fh + len * 0.6, cx - 1, cy + fh + len, cx, cy + fh + len);
        cairo_curve_to(cr, cx + 1, cy + fh + len, cx + 3, cy + fh + len * 0.6, cx + (beard >= 2 ? fw * 0.75 : 2.5),
                       cy + fh * (beard >= 2 ? 0.55 : 0.85));
        cairo_curve_to(cr, cx + 2, cy + fh * 0.98, cx - 2, cy + fh * 0.98,
                       cx - (beard >= 2 ? fw * 0.75 : 2.5), cy + fh * (beard >= 2 ? 0.55 : 0.85));
        cairo_close_path(cr);
        SetColour(cr, hair);
        cairo_fill_preserve(cr);
        Stroke(cr, ink::Sumi, 0.6, 0.6);
    }

    // The helmet: bowl, peak and neck guard in black lacquer with the
    // clan's cords; its crest by rank.
    cairo_move_to(cr, cx - fw - 3.5, cy - 4);
    cairo_curve_to(cr, cx - fw - 3, cy - 21, cx + fw + 3, cy - 21, cx + fw + 3.5, cy - 4);
    cairo_curve_to(cr, cx + 6, cy - 8.5, cx - 6, cy - 8.5, cx - fw - 3.5, cy - 4);
    cairo_close_path(cr);
    SetColour(cr, lacquer);
    cairo_fill_preserve(cr);
    Stroke(cr, ink::Sumi, 0.9);
    for (int side = -1; side <= 1; side += 2) {  // the turn-backs beside the brow
        cairo_move_to(cr, cx + side * (fw + 1), cy - 9);
        cairo_line_to(cr, cx + side * (fw + 6.5), cy - 11);
        cairo_line_to(cr, cx + side * (fw + 6), cy - 4.5);
        cairo_line_to(cr, cx + side * (fw + 2), cy - 4);
        cairo_close_path(cr);
        SetColour(cr, lacquer);
        cairo_fill_preserve(cr);
        Stroke(cr, accent, 0.9);
    }
    for (int k = -2; k <= 2; ++k) {  // the bowl's ribs
        cairo_move_to(cr, cx + k * 3.2, cy - 7.5 + std::abs(k) * 0.6);
        cairo_curve_to(cr, cx + k * 3.4, cy - 12, cx + k * 2.6, cy - 16, cx + k * 1.4, cy - 18.6 + std::abs(k) * 0.4);
    }
    Stroke(cr, ink::Gold, 0.5, 0.55);
    if (!shaven || who.age >= 30) {  // the chin cords
        cairo_move_to(cr, cx - fw - 0.5, cy - 2);
        cairo_curve_to(cr, cx - fw + 1, cy + 6, cx - 4, cy + fh - 1, cx, cy + fh + 0.5);
        cairo_curve_to(cr, cx + 4, cy + fh - 1, cx + fw - 1, cy + 6, cx + fw + 0.5, cy - 2);
        Stroke(cr, who.rank == 2 ? ink::Vermilion : accent.Mix(ink::Sumi, 0.3), 0.8, 0.8);
    }
    const double top = cy - 18.5;
    if (who.rank == 0) {  // a captain: a small gilt disc
        EllipsePath(cr, cx, top + 1, 2.4, 2.0);
        SetColour(cr, ink::Gold);
        cairo_fill_preserve(cr);
        Stroke(cr, ink::Sumi, 0.6);
    } else {
        // Horns rising from the brow, broader and taller with rank.
        const double spread = (who.rank == 2 ? 14 : 9) + rnd.Range(-1.5, 2.0);
        const double rise = (who.rank == 2 ? 14 : 11) + rnd.Range(-2, 1.5);
        for (int s = -1; s <= 1; s += 2) {
            cairo_move_to(cr, cx + s * 2, cy - 9);
            cairo_curve_to(cr, cx + s * spread * 0.5, cy - 10, cx + s * spread, cy - 12, cx + s * spread, cy - 9 - rise);
        }
        Stroke(cr, ink::Sumi, who.rank == 2 ? 4.2 : 3.4);
        for (int s = -1; s <= 1; s += 2) {
            cairo_move_to(cr, cx + s * 2, cy - 9);
            cairo_curve_to(cr, cx + s * spread * 0.5, cy - 10, cx + s * spread, cy - 12, cx + s * spread, cy - 9 - rise);
        }
        Stroke(cr, ink::GoldLight.Mix(ink::Gold, 0.5), who.rank == 2 ? 2.6 : 2.0);
        if (who.rank == 2) {  // the marshal's gilt crest between the horns
            DrawMon(cr, who.clan, cx, cy - 14, 4.2, ink::Gold);
        }
    }
    cairo_restore(cr);
    PaintGoldFrame(cr, 0.5, 0.5, kW - 1, kH - 1, 2);
    cairo_restore(cr);
}

// A general's sitting, from his record: his rank from his merit, his years
// from his rank and his names.
Sitter SitterOf(const CPerson& p) {
    const std::string name = (const char*)p.text3;
    const uint32_t seed = NameSeed(name);
    const int rank = p.merit >= 2000 ? 2 : p.merit > 200 ? 1 : 0;
    const int age = rank == 2 ? 44 + int(seed % 19) : rank == 1 ? 30 + int(seed % 31) : 19 + int(seed % 27);
    return {p.clan >= 1 && p.clan <= 13 ? p.clan : 13, rank, age, seed};
}

void SavePortrait(const KitContext& kit, const std::string& name, const Sitter& who) {
    Picture p(kW, kH, false);
    PaintPortrait(p, who);
    SavePicture(kit, "Pictures\\Portrait\\" + name + ".giz", p, PictureFormat::Giz8Dithered);
}

}  // namespace

void PaintGeneralPortrait(Picture& p, const CPerson& general) { PaintPortrait(p, SitterOf(general)); }

}  // namespace kit

KIT_GENERATOR(Portraits) {
    using namespace kit;
    // The face of a general the campaign names during play.
    SavePortrait(kit, PortraitNames::kGenericGeneral, {13, 1, 40, NameSeed(PortraitNames::kGenericGeneral)});
    CWorldLists lists;
    const std::vector<uint8_t> world = DefaultWorldBytes();
    CMemFile in(world.data(), world.size());
    CArchive ar(&in, CArchive::load);
    lists.Serialize(ar);
    std::set<std::string> painted;
    for (POSITION pos = lists.persons.GetHeadPosition(); pos;) {
        const CPerson* p = lists.persons.GetPerson(pos);
        const std::string name = (const char*)p->text3;
        if (name.empty() || name == PortraitNames::kGenericGeneral || !painted.insert(name).second) continue;
        SavePortrait(kit, name, SitterOf(*p));
    }
}
