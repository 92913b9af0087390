// The army roster screen: its background with the wells where the screen
// draws (the five army slots, the battle picture, the clan's panel and the
// five recruit rows with their headings), the slot rows up and down, the
// slot, record, plus and minus buttons, the labels and the dead and empty
// army pictures.
#include <string>

#include "Animate/RosterPictureNames.h"
#include "tools/mkdata/Kit.h"
#include "tools/mkdata/Style.h"

namespace kit {
namespace {

using namespace RosterPictures;

void PaintWell(cairo_t* cr, double x, double y, double w, double h, double s, double alpha = 0.86) {
    PaintGoldFrame(cr, x - 6 * s, y - 6 * s, w + 12 * s, h + 12 * s, 5 * s);
    cairo_rectangle(cr, x, y, w, h);
    SetColour(cr, ink::Lacquer.Mix(ink::Indigo, 0.3), alpha);
    cairo_fill(cr);
}

TextStyle Heading(double size) {
    TextStyle st;
    st.face = Face::SerifBold;
    st.size = size;
    st.fill = ink::GoldLight;
    st.fillLow = ink::Gold;
    st.outline = 1.0;
    st.outlineColour = ink::Sumi;
    return st;
}

void DrawRoster(Picture& p, const ScreenLayout& L) {
    cairo_t* cr = p.cr();
    const double W = p.Width(), H = p.Height(), s = L.s();
    const Layout& lay = LayoutFor(L.width);
    PaintWashi(p, 1401, ink::Indigo.Mix(ink::Washi, 0.55), 0.2);
    PaintLandscape(cr, 0, 0, W, H, H * 0.30, H * 0.55, s, 1402);
    for (int i = 0; i < 3; ++i) PaintBanner(cr, 1 + i, W * (0.965 - 0.03 * i), H * 0.99, H * (0.26 - 0.02 * i), 1410 + i);

    TextStyle title = Heading(40 * s);
    title.tracking = 4 * s;
    DrawText(cr, "ARMY ROSTER", W / 2, 52 * s, Align::Centre, title);

    // The five army slots: the slot rows, their marks and buttons.
    const Rect& slots = lay.regions[4];
    const int slotsBottom = lay.slotY + 4 * lay.slotPitch + kSlotHeight;
    const int slotsLeft = std::min(slots.left, lay.deadX) - 6;
    const int slotsRight = lay.newX + kSlotButtonWidth + 6;
    PaintWell(cr, slotsLeft, lay.slotY - 8, slotsRight - slotsLeft, slotsBottom - lay.slotY + 14, s);
    // Each heading stands clear above its well's gold frame (6 * s out).
    DrawText(cr, "Your Armies", slotsLeft, lay.slotY - 8 - 11 * s, Align::Left, Heading(22 * s));

    // The battle's picture and the clan's panel.
    const Rect& pic = lay.regions[3];
    PaintWell(cr, pic.left, pic.top, pic.right - pic.left, pic.bottom - pic.top, s);
    const Rect& panel = lay.regions[2];
    PaintWell(cr, panel.left, panel.top, panel.right - panel.left, panel.bottom - panel.top, s);
    DrawText(cr, "Prices of the clan", panel.left, panel.top - 10 * s, Align::Left, Heading(20 * s));

    // The recruit rows, with the columns' headings above the first.
    const Rect& row = lay.rowFirst;
    const Rect well = RecruitWell(lay);
    PaintWell(cr, well.left, well.top, well.right - well.left, well.bottom - well.top, s, 0.8);
    for (int k = 1; k < 5; ++k) {
        const double y = row.top + k * lay.rowPitch - 2;
        cairo_move_to(cr, well.left + 6, y);
        cairo_line_to(cr, well.right - 6, y);
        SetColour(cr, ink::Gold, 0.45);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }
    // The headings stand above the well's frame.
    const double headY = row.top - 11 * s - 1;
    DrawText(cr, "Recruit", row.left, headY, Align::Left, Heading(20 * s));
    DrawText(cr, "Divisions", row.left + 200, headY, Align::Left, Heading(16 * s));
    DrawText(cr, "Cost", row.left + 290, headY, Align::Left, Heading(16 * s));

    // The two switches stand on a paper card.
    PaintLacquerPanel(cr, lay.recordX - 12, lay.recordY - 12, kLabelWidth + 80, lay.confirmY - lay.recordY + kRecordSize + 24,
                      8, 3, ink::Lacquer, 0.85);
    PaintGoldFrame(cr, 4, 4, W - 8, H - 8, 6 * s);
}

// A slot row: a paper card (up) or a red lacquer one (down, the picked army);
// the screen writes the army's name and its divisions on it.
void SaveSlot(const KitContext& kit, const char* name, bool picked) {
    Picture p(kSlotWidth, kSlotHeight, true);
    cairo_t* cr = p.cr();
    if (picked) {
        PaintLacquerPanel(cr, 1, 1, kSlotWidth - 2, kSlotHeight - 2, 6, 3, ink::VermilionDark, 1.0);
    } else {
        RoundedRect(cr, 1, 1, kSlotWidth - 2, kSlotHeight - 2, 6);
        SetColour(cr, ink::Washi);
        cairo_fill_preserve(cr);
        SetColour(cr, ink::Gold);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    FlattenOnto(p, ink::Lacquer, 0.5);
    SavePicture(kit, std::string("Pictures\\Cmb\\") + name + ".giz", p, PictureFormat::Giz8);
}

// A square button with a sign: "+" or "-", or the check of a switch.
void SaveSignButton(const KitContext& kit, const char* base, int sign) {
    for (bool pressed : {false, true}) {
        Picture p(kPlusSize, kPlusSize, true);
        cairo_t* cr = p.cr();
        const double d = pressed ? 2 : 0;
        PaintLacquerPanel(cr, 2 + d, 2 + d, kPlusSize - 4 - d, kPlusSize - 4 - d, 6, 3,
                          sign == 0 ? ink::Lacquer : pressed ? ink::VermilionDark : ink::Vermilion, 1.0);
        SetColour(cr, pressed && sign != 0 ? ink::Gold : ink::GoldLight);
        cairo_set_line_width(cr, 5);
        const double c = kPlusSize / 2.0 + d / 2, r = 10;
        if (sign != 0) {
            cairo_move_to(cr, c - r, c);
            cairo_line_to(cr, c + r, c);
            if (sign > 0) {
                cairo_move_to(cr, c, c - r);
                cairo_line_to(cr, c, c + r);
            }
            cairo_stroke(cr);
        } else if (pressed) {
            // The switch: down is ticked.
            cairo_move_to(cr, c - 10, c);
            cairo_line_to(cr, c - 3, c + 8);
            cairo_line_to(cr, c + 11, c - 9);
            cairo_stroke(cr);
        }
        FlattenOnto(p, ink::Lacquer, 0.5);
        SavePicture(kit, std::string("Pictures\\Cmb\\") + base + (pressed ? " Dn" : " Up") + ".giz", p,
                    PictureFormat::Giz8);
    }
}

void SaveLabel(const KitContext& kit, const char* name, const char* text, int width, int height, double size) {
    Picture p(width, height, true);
    TextStyle st = Heading(size);
    DrawText(p.cr(), text, 2, height - 6, Align::Left, st);
    FlattenOnto(p, ink::Lacquer, 0.5);
    SavePicture(kit, std::string("Pictures\\") + name + ".giz", p, PictureFormat::Giz8);
}

// The mark of an army whose lord has fallen: a broken banner pole.
void SaveDeadArmy(const KitContext& kit, const char* prefix) {
    Picture p(kDeadWidth, kDeadHeight, true);
    cairo_t* cr = p.cr();
    cairo_arc(cr, kDeadWidth / 2.0, kDeadHeight / 2.0, kDeadWidth / 2.0 - 1, 0, 6.2832);
    SetColour(cr, ink::Sumi);
    cairo_fill(cr);
    SetColour(cr, ink::Vermilion);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, 8, 10);
    cairo_line_to(cr, kDeadWidth - 8, kDeadHeight - 10);
    cairo_move_to(cr, kDeadWidth - 8, 10);
    cairo_line_to(cr, 8, kDeadHeight - 10);
    cairo_stroke(cr);
    FlattenOnto(p, ink::Lacquer, 0.5);
    SavePicture(kit, std::string("Pictures\\") + prefix + kDeadArmy + ".giz", p, PictureFormat::Giz8);
}

// What a recruit row shows before an army is picked.
void SaveEmptyArmy(const KitContext& kit) {
    Picture p(kEmptyWidth, kEmptyHeight, true);
    cairo_t* cr = p.cr();
    RoundedRect(cr, 1, 1, kEmptyWidth - 2, kEmptyHeight - 2, 5);
    SetColour(cr, ink::Lacquer.Mix(ink::Indigo, 0.3));
    cairo_fill(cr);
    TextStyle st = Heading(17);
    st.fill = st.fillLow = ink::Washi.Mix(ink::Gold, 0.3);
    DrawText(cr, "Pick an army or make a new one", kEmptyWidth / 2.0, kEmptyHeight / 2.0 + 6, Align::Centre, st);
    FlattenOnto(p, ink::Lacquer, 0.5);
    SavePicture(kit, std::string("Pictures\\") + kEmptyArmy + ".giz", p, PictureFormat::Giz8);
}

}  // namespace
}  // namespace kit

KIT_GENERATOR(ArmyRoster) {
    using namespace kit;
    using namespace RosterPictures;
    SaveForBothLayouts(kit, "Pictures\\", kBackground, PictureFormat::Giz8Dithered, DrawRoster);
    SaveSlot(kit, kSlotUp, false);
    SaveSlot(kit, kSlotDown, true);
    SavePlaqueButton(kit, "Pictures\\Cmb\\", kNewButton, kSlotButtonWidth, kSlotButtonHeight, "New", PlaqueKind::Paper, 16);
    SavePlaqueButton(kit, "Pictures\\Cmb\\", kDeleteButton, kSlotButtonWidth, kSlotButtonHeight, "Delete",
                     PlaqueKind::Vermilion, 16);
    SaveSignButton(kit, kPlusButton, 1);
    SaveSignButton(kit, kMinusButton, -1);
    SaveSignButton(kit, kRecordButton, 0);
    SaveLabel(kit, kPointsLeft, "Points Left", kPointsWidth, kPointsHeight, 19);
    SaveLabel(kit, kRecordLabel, "Record the battle", kLabelWidth, kLabelHeight, 19);
    SaveLabel(kit, kConfirmLabel, "Ask before disbanding", kLabelWidth, kLabelHeight, 19);
    SaveDeadArmy(kit, "");
    SaveDeadArmy(kit, "1024");
    SaveEmptyArmy(kit);
}
