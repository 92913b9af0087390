// The battle's dialogs and popups: the popup backgrounds and their message
// cards, the generic soldiers' portraits, the unit icons of every clan, the
// whole-picture notices, the division dialog with its symbol sheets, the
// options dialog's pages, buttons and help pages, and the volume screen's
// pieces. Names come from Animate/DialogPictureNames.h, which the dialogs
// read too.
#include <string>
#include <vector>

#include "Animate/DialogPictureNames.h"
#include "Animate/RosterPictureNames.h"
#include "core/WordWrap.h"
#include "core/WorldNames.h"
#include "tools/mkdata/Kit.h"
#include "tools/mkdata/PopupWords.h"
#include "tools/mkdata/Style.h"

namespace kit {
namespace {

constexpr double kPi = 3.14159265358979323846;
const std::string kPictures = "Pictures\\";
const std::string kCmb = "Pictures\\Cmb\\";

void Save24(const KitContext& kit, const std::string& name, const Picture& p) {
    SavePicture(kit, kPictures + name + ".giz", p, PictureFormat::Giz24);
}
// Opaque dialog grounds and pages: 8-bit through their own palette with the
// rounding diffused, a third of the bytes at the same looks.
void SavePainted(const KitContext& kit, const std::string& name, const Picture& p) {
    SavePicture(kit, kPictures + name + ".giz", p, PictureFormat::Giz8Dithered);
}
void Save8(const KitContext& kit, const std::string& name, const Picture& p) {
    SavePicture(kit, kPictures + name + ".giz", p, PictureFormat::Giz8);
}

TextStyle Ink(double size, Face face = Face::Serif, Rgb fill = ink::Sumi) {
    TextStyle st;
    st.face = face;
    st.size = size;
    st.fill = st.fillLow = fill;
    return st;
}

// Words broken into lines no wider than `width` in the face selected.
std::vector<std::string> BreakLines(cairo_t* cr, const std::string& text, double width) {
    return WrapWords(text, [&](const std::string& line) { return TextWidth(cr, line) <= width; });
}

// Words set in lines no wider than `width`, centred on cx from baseline y.
void DrawWrapped(cairo_t* cr, const std::string& text, double cx, double y, double width, const TextStyle& st,
                 double leading) {
    SelectFace(cr, st.face, st.size);
    for (const std::string& l : BreakLines(cr, text, width)) {
        DrawText(cr, l, cx, y, Align::Centre, st);
        y += leading;
    }
}

// A dialog ground: washi inside a lacquer rim with a gold band.
void DialogGround(Picture& p, uint32_t seed) {
    PaintWashi(p, seed);
    cairo_t* cr = p.cr();
    const double w = p.Width(), h = p.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_rectangle(cr, 6, 6, w - 12, h - 12);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetColour(cr, ink::Lacquer);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    PaintGoldFrame(cr, 6, 6, w - 12, h - 12, 3);
}

void Well(cairo_t* cr, double x, double y, double w, double h) {
    cairo_rectangle(cr, x, y, w, h);
    SetColour(cr, ink::WashiShade, 0.5);
    cairo_fill(cr);
    cairo_rectangle(cr, x - 0.5, y - 0.5, w + 1, h + 1);
    SetColour(cr, ink::Sumi, 0.8);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The ten steps of a level bar drawn faint in its well, so that the range
// shows beside the steps the chosen level lights (the slider picture's
// steps stand at the same places).
void LevelTrack(cairo_t* cr, double x, double y) {
    for (int l = 0; l < 10; ++l) {
        const double bh = 8 + 3 * l;
        cairo_rectangle(cr, x + l * 20 + 3, y + 38 - bh, 15, bh);
        SetColour(cr, ink::Sumi, 0.45);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
}

// ------------------------------------------------------------- popups

struct PopupLook {
    int w, h;        // the background
    int mx, my;      // where the message card lies
    int mw, mh;      // the message card
    Rgb tint;
    const char* title;
};
const PopupLook kPopupLooks[5] = {
    {0, 0, 0, 0, 0, 0, ink::Washi, ""},
    {420, 126, 90, 16, 314, 80, ink::Gold, "Battle Report"},
    {420, 126, 90, 16, 314, 80, ink::Indigo, "Detachments"},
    {360, 94, 12, 11, 336, 58, ink::SumiWash, ""},
    {400, 260, 83, 18, 304, 58, ink::Vermilion, "Division Report"},
};

// The unit information popup's labels, each at the row of the figure the
// dialog writes there (letters 15 high from the row's top): the division's
// two figures and the unit's four right-aligned before x 188, the attack
// and defence chances after their figures under the portrait and the icon.
struct FigureLabel {
    const char* text;
    double x, row;
    Align align;
};
const FigureLabel kUnitFigureLabels[8] = {
    {"Division units", 186, 81, Align::Right}, {"Division skill", 186, 98, Align::Right},
    {"Men", 186, 147, Align::Right},         {"Skill", 186, 164, Align::Right},
    {"Shock", 186, 181, Align::Right},       {"Foes slain", 186, 198, Align::Right},
    {"attack", 98, 115, Align::Left},        {"defence", 98, 216, Align::Left},
};

void DrawPopups(const KitContext& kit) {
    // The four kinds, then (5) the system notices' look again for the pause
    // the other player holds.
    for (int k = 1; k <= 5; ++k) {
        const int look = k == 5 ? 3 : k;
        const PopupLook& L = kPopupLooks[look];
        Picture p(L.w, L.h);
        PaintWashi(p, 2500 + look, L.tint, 0.12);
        cairo_t* cr = p.cr();
        PaintGoldFrame(cr, 0, 0, L.w, L.h, 4);
        Well(cr, L.mx - 2, L.my - 2, L.mw + 4, L.mh + 4);
        if (look != 3) Well(cr, 17, 16, 64, 80);
        if (look == 4) {
            Well(cr, 17, 140, 60, 68);
            for (const FigureLabel& f : kUnitFigureLabels)
                DrawText(cr, f.text, f.x, f.row + 12, f.align, Ink(13, Face::SerifBold));
        }
        // The battle waits while a popup is up: it says how to go on. The
        // pause the other player holds goes on only when he ends it.
        const bool peerPause = k == 5;
        DrawText(cr, peerPause ? kPeerPauseFoot : "Click to continue", L.w - 14, L.h - 10, Align::Right,
                 Ink(13, Face::Serif));
        SavePainted(kit, peerPause ? kPeerPauseBackground : kPopupBackgrounds[k], p);
    }
    for (int id = 0; id < kPopupMessageCount; ++id) {
        const PopupLook& L = kPopupLooks[PopupKind(id)];
        Picture p(L.mw, L.mh, true);
        cairo_t* cr = p.cr();
        RoundedRect(cr, 0.5, 0.5, L.mw - 1, L.mh - 1, 4);
        SetColour(cr, ink::Washi);
        cairo_fill(cr);
        const bool urgent = kMessageTexts[id][std::string(kMessageTexts[id]).size() - 1] == '!';
        // A report's card is marked on the side of its speaker's portrait;
        // a system notice has no speaker, and its card no mark.
        const bool spoken = PopupKind(id) != 3;
        if (spoken) {
            cairo_rectangle(cr, 6, 6, 3, L.mh - 12);
            SetColour(cr, urgent ? ink::Vermilion : L.tint);
            cairo_fill(cr);
        }
        const double size = L.mh < 70 ? 17 : 19;
        const int lines = L.mh < 70 ? 1 : 2;
        DrawWrapped(cr, kMessageTexts[id], L.mw / 2.0 + (spoken ? 4 : 0),
                    L.mh / 2.0 + size * 0.35 - (lines - 1) * size * 0.55,
                    L.mw - 30, Ink(size, urgent ? Face::SerifBold : Face::Serif), size * 1.15);
        FlattenOnto(p, ink::Washi, 0.5);
        Save8(kit, std::string(kPopupMessagePrefix) + kPopupMessages[id], p);
    }
}

// A soldier of the clan on paper, as a portrait or a unit icon; `mounted`
// sets him on a horse, `rank` 0 soldier, 1 captain, 2 general, 3 marshal.
void DrawSoldierCard(Picture& p, int clan, bool mounted, int rank, uint32_t seed) {
    const double w = p.Width(), h = p.Height();
    PaintWashi(p, seed, ClanAccent(clan), 0.15);
    cairo_t* cr = p.cr();
    if (mounted) {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h * 0.78);
        cairo_scale(cr, w * 0.38, h * 0.12);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        SetColour(cr, {0.30, 0.20, 0.13});
        cairo_fill(cr);
        cairo_rectangle(cr, w * 0.72, h * 0.56, w * 0.1, h * 0.2);
        cairo_fill(cr);
        for (double lx : {0.22, 0.34, 0.62, 0.74}) {
            cairo_rectangle(cr, w * lx, h * 0.82, 2, h * 0.16);
            cairo_fill(cr);
        }
    }
    PaintFootSoldier(cr, clan, w / 2, mounted ? h * 0.74 : h * 0.95, mounted ? h * 0.6 : h * 0.85, 1, seed);
    for (int i = 0; i < rank; ++i) {
        cairo_arc(cr, 7 + 8 * i, 7, 3, 0, 2 * kPi);
        SetColour(cr, ink::Gold);
        cairo_fill_preserve(cr);
        SetColour(cr, ink::Sumi);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
    SetColour(cr, ink::Sumi);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void DrawSoldiers(const KitContext& kit) {
    for (int clan = 1; clan <= kClanCount; ++clan) {
        {
            Picture p(64, 80);
            DrawSoldierCard(p, clan, false, 0, 2600 + clan);
            SavePainted(kit, std::string("Portrait\\") + kGenericSoldierPortrait + kClanNames[clan], p);
        }
        for (const char* unit : kUnitIconNames) {
            const std::string u = unit;
            const bool mounted = u == "Cavalry" || u == "Captain On Horse" || u == "General" || u == "Marshall";
            const int rank = u == "Marshall" ? 3 : u == "General" ? 2 : u.rfind("Captain", 0) == 0 ? 1 : 0;
            // Ten to a row: a battalion's leader and his men fit across the
            // division dialog and the results screen's table.
            Picture p(kUnitIconSize[0], kUnitIconSize[1]);
            DrawSoldierCard(p, clan, mounted, rank, 2700 + clan * 16 + uint32_t(u.size()));
            Save24(kit, UnitIconName(kClanNames[clan], unit), p);
        }
    }
}

const char* const kNoticeTexts[] = {
    "Choose an army before you go on.",
    "Too many divisions: the army can take no more.",
    "Recruit a division before you go on.",
    "Delete this army? It is lost for good.",
    "Sound the retreat and leave the field?",
    "Disband this division?",
    "Choose a demonstration battle.",
};

// The roster's question before a division is disbanded: the game writes
// the division's men, horses and rifles after the first three words and
// the points that come back after the last (letters 11 x 15).
void DrawDisbandQuestion(cairo_t* cr) {
    DrawText(cr, "Disband this division?", 190, 36, Align::Centre, Ink(21, Face::SerifBold));
    const TextStyle small = Ink(15, Face::Serif);
    DrawText(cr, "men", 57, 78, Align::Left, small);
    DrawText(cr, "horses", 120, 78, Align::Left, small);
    DrawText(cr, "rifles", 202, 78, Align::Left, small);
    DrawText(cr, "Points back:", 24, 104, Align::Left, small);
    DrawText(cr, "pts", 72, 124, Align::Left, small);
}

// The demo list: a dark well for the descriptions in the letter set's gold,
// the scroll bar with its two arrows beside it, room for three buttons.
void DrawDemoSelect(const KitContext& kit) {
    Picture p(kDemoSelectSize[0], kDemoSelectSize[1]);
    DialogGround(p, 2850);
    cairo_t* cr = p.cr();
    DrawText(cr, "Demonstration Battles", 45, 36, Align::Left, Ink(20, Face::SerifBold));
    PaintLacquerPanel(cr, 41, 42, 481, 282, 3, 1.5, ink::Lacquer, 0.92);
    // The track, and an arrow in each end's square.
    cairo_rectangle(cr, 521, 43, 25, 277);
    SetColour(cr, ink::SumiWash, 0.55);
    cairo_fill(cr);
    for (int down = 0; down < 2; ++down) {
        const double top = down ? 295 : 43;
        cairo_rectangle(cr, 521.5, top + 0.5, 24, 24);
        SetColour(cr, ink::Lacquer);
        cairo_fill_preserve(cr);
        SetColour(cr, ink::Gold);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        const double tip = down ? top + 18 : top + 6, base = down ? top + 7 : top + 17;
        cairo_move_to(cr, 533.5, tip);
        cairo_line_to(cr, 526, base);
        cairo_line_to(cr, 541, base);
        cairo_close_path(cr);
        SetColour(cr, ink::GoldLight);
        cairo_fill(cr);
    }
    DrawText(cr, "Delete: remove a demo", 45, kDemoSelectSize[1] - 22, Align::Left, Ink(14, Face::Serif));
    SavePainted(kit, kDemoSelectPicture, p);
}

void DrawNotices(const KitContext& kit) {
    DrawDemoSelect(kit);
    for (size_t i = 0; i < std::size(kNoticePictures); ++i) {
        if (std::string(kNoticePictures[i]) == kDemoSelectPicture) continue;
        Picture p(380, 140);
        DialogGround(p, 2800 + uint32_t(i));
        cairo_t* cr = p.cr();
        // A question leaves the lower right corner to its answers.
        const bool question = std::string(kNoticePictures[i]).rfind("popup dialog", 0) == 0;
        if (std::string(kNoticePictures[i]) == RosterPictures::kDisbandQuestion) {
            DrawDisbandQuestion(cr);
        } else {
            PaintSeal(cr, 40, 40, 34, 1, 0.85);
            DrawWrapped(cr, kNoticeTexts[i], 205, question ? 44 : 66, 260, Ink(21, Face::SerifBold), 26);
        }
        SavePainted(kit, kNoticePictures[i], p);
    }
    // The answers sit on paper, a question's plate or a notice's sheet:
    // their corners are that paper, not a rectangle of their own.
    SavePlaqueButton(kit, kCmb, kYesNoButtons[0], 110, 30, "Yes", PlaqueKind::Vermilion, 18, &ink::Washi);
    SavePlaqueButton(kit, kCmb, kYesNoButtons[1], 110, 30, "No", PlaqueKind::Lacquer, 18, &ink::Washi);
}

// ---------------------------------------------------- division dialog

void DrawArmSymbol(cairo_t* cr, int arm, int grade, double cx, double cy, double r) {
    const Rgb grades[4] = {ink::Gold, {0.78, 0.80, 0.84}, {0.50, 0.47, 0.45}, {0.66, 0.48, 0.28}};
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    SetColour(cr, grades[grade]);
    cairo_fill_preserve(cr);
    SetColour(cr, ink::Sumi);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    const char* letters[5] = {"I", "C", "A", "S", "R"};
    DrawText(cr, letters[arm], cx, cy + r * 0.45, Align::Centre, Ink(r * 1.3, Face::SerifBold));
}

void DrawDivInfo(const KitContext& kit) {
    {
        Picture p(580, 460);
        DialogGround(p, 2900);
        cairo_t* cr = p.cr();
        Well(cr, 12, 41, 64, 80);
        // The list's well, with a foot reaching left under the general's
        // portrait's well so that the captains' portraits (at x 76, from
        // the second row, 133 down, to the fourth, 397 at its foot) stand
        // inside it rather than across its edge.
        const auto list = [cr](double grow) {
            const DivInfoWell& w = kDivInfoList;
            const double top = w.top - grow, left = w.left - grow, step = w.step - grow, foot = w.foot - grow;
            const double right = w.right + grow, bottom = w.bottom + grow;
            cairo_move_to(cr, step, top);
            cairo_line_to(cr, right, top);
            cairo_line_to(cr, right, bottom);
            cairo_line_to(cr, left, bottom);
            cairo_line_to(cr, left, foot);
            cairo_line_to(cr, step, foot);
            cairo_close_path(cr);
        };
        list(0);
        SetColour(cr, ink::WashiShade, 0.5);
        cairo_fill(cr);
        list(0.5);
        SetColour(cr, ink::Sumi, 0.8);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        DrawText(cr, "Division", 12, 30, Align::Left, Ink(18, Face::SerifBold));
        SavePainted(kit, kDivInfoBackground, p);
    }
    {
        const int c = 30;
        Picture p(c * 5, c * 4, true);
        for (int g = 0; g < 4; ++g)
            for (int a = 0; a < 5; ++a) DrawArmSymbol(p.cr(), a, g, a * c + c / 2.0, g * c + c / 2.0, 13);
        FlattenOnto(p, ink::Washi, 0.5);
        Save8(kit, kDivInfoSheets[0].name, p);
    }
    const char* hints[7] = {"Standing", "Infantry", "Cavalry", "Archery", "Firearms", "Merit", "Losses"};
    {
        // Small enough to stand on the " :" before each figure of a line of
        // the dialog's smaller text.
        const int c = 13;
        Picture p(c, c * 7, true);
        cairo_t* cr = p.cr();
        for (int i = 0; i < 7; ++i) {
            RoundedRect(cr, 0.5, i * c + 0.5, c - 1, c - 1, 2);
            SetColour(cr, i == 6 ? ink::Vermilion : ink::Indigo);
            cairo_fill(cr);
            DrawText(cr, std::string(1, hints[i][0]), c / 2.0, i * c + 10, Align::Centre,
                     Ink(9.5, Face::SerifBold, ink::GoldLight));
        }
        FlattenOnto(p, ink::Washi, 0.5);
        Save8(kit, kDivInfoSheets[1].name, p);
    }
    {
        const int cw = 120, ch = 28;
        Picture p(cw, ch * 7);
        for (int i = 0; i < 7; ++i) {
            cairo_t* cr = p.cr();
            cairo_rectangle(cr, 0, i * ch, cw, ch);
            SetColour(cr, ink::Washi);
            cairo_fill(cr);
            cairo_rectangle(cr, 0.5, i * ch + 0.5, cw - 1, ch - 1);
            SetColour(cr, ink::Sumi);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            DrawText(cr, hints[i], cw / 2.0, i * ch + 19, Align::Centre, Ink(15));
        }
        SavePainted(kit, kDivInfoSheets[2].name, p);
    }
    const char* arms[4][2] = {{"Cmb Cav", "Cavalry"}, {"Cmb Inf", "Infantry"}, {"Cmb Spear", "Spears"},
                              {"Cmb Rifle", "Rifles"}};
    for (auto& a : arms) SavePlaqueButton(kit, kCmb, a[0], 96, 28, a[1], PlaqueKind::Paper, 16);
}

// ----------------------------------------------------- options dialog

// The help topics by number: heading and page. A line break starts a new
// paragraph.
const char* const kHelpTexts[26][2] = {
    {"Contents",
     "Choose a subject on the left.\nAbout tells what the game is. Getting Ready covers the deployment before "
     "each battle. Control explains the mouse, the keys and the orders in battle. Tactics gives a general's "
     "advice, and Campaign explains the campaign's map of the land.\nBack returns to a subject's section, Contents to this page, and OK leaves the help."},
    {"About",
     "Velmor is a real-time war game of the warring provinces, set in sixteenth-century Japan. You lead a "
     "clan's army of divisions, each under a general, on battlefields of plains, rivers, hills and castles.\n"
     "A battle is fought in real time: the armies move, shoot and clash while you give your orders, and the "
     "weather and the hour change the field as it goes. Your generals' skill, your men's morale and the ground "
     "decide as much as numbers do.\n"
     "The single battles refight famous battles of the age; the campaign carries your clan from year to year "
     "across the provinces. The version of the game stands above on the right."},
    {"Getting Ready",
     "Before each battle the deployment screen shows the field, the two armies' zones and your generals.\n"
     "Place a general in each slot you want to fill, choose the arm each division fights with, and pick the "
     "army's formation. OK starts the battle.\n"
     "To leave without fighting, press Escape and choose Exit: the game goes back to the main menu. Against "
     "another player the host also has Cancel beside OK, which takes both players back to the army roster."},
    {"Placing Generals",
     "Your clan's generals stand in the list beside the map, page after page. Drag a general's portrait into "
     "a division slot to give him that division; drag him out again to free the slot, or onto another slot "
     "to move him.\n"
     "The first slot is the commander's: no battle starts without him, and his division holds the army "
     "together. Put your best general there.\n"
     "Rest the mouse on a placed division to see its strength. The preview on the map shows where each "
     "division will stand when the battle begins, inside your side's zone."},
    {"Division Types",
     "Right-click a general's portrait to open his division's card. It shows his men, his skill and the "
     "arms he can lead.\n"
     "Choose the arm his division fights with: cavalry, infantry, spears or rifles.\n"
     "Cavalry is fast and strikes hard in the flank but suffers against spears. Spearmen hold a line and "
     "stop riders. Infantry is the steady all-round arm. Riflemen shoot hard at close range and are weak "
     "when caught in melee. OK keeps the choice."},
    {"Army Formations",
     "The formation card on the deployment screen shows the shape your army takes: the place of every "
     "division slot around the commander.\n"
     "Click the card to step through the formations your commander knows: a better commander knows more of "
     "them. The preview on the map follows each choice, so you see where every division will stand.\n"
     "Lines and wings spread the army to hold a wide front; wedges and spears gather it to break through; "
     "circles and squares keep the commander safe. In battle the army's Formation button changes the "
     "formation again."},
    {"Detachments",
     "The three lower slots of the deployment screen hold detachments: divisions that do not take the field "
     "with the army.\n"
     "A detachment marches round the field out of sight and arrives later, behind or beside the enemy's "
     "line. Give the slot a fast, strong division and a general you can trust on his own.\n"
     "A detachment that comes in while the enemy is already engaged can turn a battle; one that arrives "
     "after the battle is lost comes too late."},
    {"Control",
     "In battle you command with the mouse and a few keys.\n"
     "The pages on the left explain the kinds of soldiers, their morale, the orders, how to choose "
     "divisions, how to send them, the orders for one division and for the whole army, and the reports "
     "your generals send you.\n"
     "Escape opens these options at any time. A battle against the computer waits while they are open; a "
     "battle against another player goes on."},
    {"Unit Types",
     "Every division is made of battalions, and every battalion of units of one kind:\n"
     "Infantry: foot soldiers with sword and spear, steady in attack and defence.\n"
     "Cavalry: mounted men, the fastest on the field. A charge into a flank or the rear breaks men who are "
     "already fighting.\n"
     "Archers: they shoot from afar over the heads of their own men; keep them behind a screen of foot.\n"
     "Spearmen: long spears that hold a line and stop a charge of horse.\n"
     "Riflemen: matchlocks that hit hard at shorter range and reload slowly; deadly behind a line that holds, "
     "lost when caught alone.\n"
     "Each side's men wear their clan's colours and banners."},
    {"Morale",
     "Every unit has its morale: its will to fight. It falls when the men are hit, when friends nearby break, "
     "when they are attacked from the flank or the rear and when their general falls. It rises when they "
     "win, when they rest out of contact and when the war drum sounds.\n"
     "Men with low morale waver, then break and flee the field. A division whose units rout is lost to "
     "the army, and every division lost weakens the army's heart.\n"
     "A strong general steadies his men. The bar under each division's portrait shows how many of its men "
     "still stand."},
    {"Orders",
     "Every division follows the last order it was given, until it is done or a new one comes.\n"
     "Orders are given to a division from its panel (the Division Orders page) or to the whole army with "
     "the buttons beside the small map (the Army Orders page). A division that meets the enemy on its way "
     "fights as its order says: attacking orders press on, holding orders stand.\n"
     "The lit marker under each portrait shows the order its division follows now."},
    {"Selecting",
     "Click a division's men on the field, or its portrait at the bottom of the screen, to select it: a ring "
     "marks each of its men.\n"
     "Hold Shift while clicking to add divisions to those selected. Drag a box over the field with the "
     "left button to take every division of yours inside it. A selects the whole army.\n"
     "Ctrl and a digit (1 to 9, 0, - and = for divisions 10 to 12) finds that division and brings the "
     "view to it; Tab brings the next division still in the battle.\n"
     "Ctrl and a click on a soldier tells about his unit: its kind, its men and its state."},
    {"Destinations",
     "After choosing Move, All-out attack, Attack, Defence or Stand ground from a division's panel, click "
     "where the division is to go.\n"
     "Hold the button down and turn the arrow to the way the division is to face when it arrives, then let "
     "go. An order for several selected divisions sends them together, each keeping its place.\n"
     "A click on the small map sends the division to that place of the field. A right click gives the "
     "order up.\n"
     "Without an order pending, a right click on open ground centres the view there, and a click on the "
     "small map shows that place."},
    {"Division Orders",
     "Right-click a division's men or its portrait to open its panel of orders:\n"
     "Move: march to the place you click. Formation: choose the division's own formation. All-out attack: "
     "charge the enemy at the place given and fight to the end. Attack: advance and engage the enemy "
     "there. Defence: go there and hold against attack. Stand ground: stay and fight where it stands. "
     "Regroup: gather the men again into formation. Retreat: leave the fight and fall back.\n"
     "The lit marker under the portrait shows the order the division follows. The Menu key opens the panel "
     "of the selected division nearest the middle of the view."},
    {"Army Orders",
     "The buttons beside the small map command the whole army at once:\n"
     "Forward (F): each division steps forward against the enemy, keeping its order; Back (S): each falls "
     "back. Neither moves the commander's own division, the two reserves of the eighth and twelfth slots, "
     "or a division that is fighting or regrouping. Halt (D): "
     "cuts the last Forward or Back short: the divisions it moved that are not fighting stop a few paces on, "
     "each keeping its order, so a division told to attack goes on attacking. Formation: choose the army's formation, the commander's "
     "division at its heart. Retreat: the army leaves the field, and the battle is lost. War Drum (Space): "
     "the drum sounds and lifts the men's morale, but a drum beaten too often is soon worn out.\n"
     "The keys - and + set the game's speed, 0 the fastest for this battle; Pause stops the battle and starts it again."},
    {"Feedback",
     "Your generals report as the battle goes: their messages appear as lines of text over the field, and "
     "the drum and the horns tell of orders taken.\n"
     "Each division's portrait at the bottom of the screen shows its general, the order it follows and how "
     "many of its men still stand.\n"
     "The small map shows the whole field: your divisions and the enemy's as coloured dots, and the frame "
     "of what the view shows. F7 shows or hides the dust and smoke, F8 the light of the hour and the "
     "weather. F3 and F4 keep a picture of the battle."},
    {"Tactics",
     "A battle is won with the ground, the weather and the enemy's weakness as much as with numbers.\n"
     "The pages on the left give a veteran's advice on formations, breaking through, detachments, "
     "generals, retreat, castles and the score."},
    {"Formations",
     "Each formation suits a purpose. A line holds a wide front and lets every man fight, but it is thin. "
     "A wedge or spear gathers the army on one point to break through. Wings reach round the enemy's flanks. "
     "A circle or square guards the commander on every side.\n"
     "Choose the army's formation for the ground: a narrow valley has no room for wings, an open plain "
     "invites the enemy's horse round a short line.\n"
     "Each division has its own formation too, chosen from its panel: a deep column to march, a broad line "
     "to fight, a box to hold."},
    {"Breaking Through",
     "A deep formation can break an enemy line at one point. Gather your strongest divisions, spearmen and "
     "infantry in front and cavalry behind, and send them together with All-out attack against one place.\n"
     "Once the line breaks, turn the cavalry on the enemy's flanks and rear: men attacked from behind lose "
     "heart at once.\n"
     "Keep a division back: an enemy who breaks through your own line must meet something behind it."},
    {"Using Detachments",
     "A detachment strikes best when the enemy is engaged. Hold the enemy's front with your main body, "
     "engage it with Attack or Stand ground, and let the detachment come in on its flank or rear.\n"
     "Do not throw the main body away before the detachment arrives, and do not let the enemy beat the "
     "detachment alone when it comes: keep the pressure on while it marches."},
    {"Generals",
     "A strong general holds his division together: his men keep their morale longer and rally sooner.\n"
     "Protect the commander above all. If he falls, the whole army loses heart, and the divisions he held "
     "together may break one after another. Keep his division out of the first clash and near the army's "
     "heart."},
    {"Retreat",
     "A timely retreat saves an army to fight another day. A division that falls back before it breaks "
     "keeps its men and can be sent in again; one that routs is lost.\n"
     "Pull a beaten division back behind a fresh one with Retreat or Regroup from its panel. The army's "
     "Retreat button gives up the whole battle: it is counted lost, but the men who leave the field alive "
     "serve your clan again."},
    {"Attacking a Castle",
     "Castles stand on hills behind walls and gates, with a garrison that holds them. Men on the walls "
     "shoot down on attackers and are hard to reach.\n"
     "Do not storm the walls with the whole army at once. Send archers and riflemen forward to shoot down "
     "the defenders, then attack the gates with strong infantry and spearmen. Keep your cavalry back to "
     "catch the garrison if it comes out and to guard your flanks.\n"
     "The key points of the field are won by holding them: stand on one until it is yours."},
    {"Defending a Castle",
     "Hold the gates and let the walls do the work. Men behind walls and on high ground fight at an "
     "advantage; do not give it up by marching out.\n"
     "Place archers and riflemen where they can shoot at the approaches, and spearmen at the gates. Keep a "
     "strong division in reserve to throw back any enemy who gets inside.\n"
     "Watch the small map for detachments coming round behind you."},
    {"Score",
     "When a battle ends, the results show what each side lost: men, generals and divisions, and who held "
     "the field.\n"
     "The victor is the side whose enemy broke, retreated or lost its commander's army. Your points for a "
     "battle grow with the enemy's losses and shrink with your own; a victory at great cost is worth less "
     "than a clean one.\n"
     "Your rating as a player rises with victories over strong opponents and falls with defeats."},
    {"Campaign",
     "The campaign's map shows the year, the clans still in the field and the castles, each under its "
     "owner's flag. Beside each clan's crest a panel gives its garrison, its yield and its troops.\n"
     "Click a crest to open the clan's stocks of rifles, horses and men, each with what a year adds to it; "
     "a click closes them. Click the panel of figures beside a crest to see the clan's region: its lands, "
     "castles, lord, army, crest and story; a click off its pages returns to the map.\n"
     "The three buttons at the bottom right: the helmet marches your army to the next battle; the fan "
     "rests a year while your castles raise men, horses and rifles, though the enemy may not wait, and "
     "the game is then saved as the Autosave; the coin opens these options, where the campaign is saved. "
     "Rest the pointer on a button to read what it does."},
};

// The main page's page buttons: size and captions, in kOptionButtons' order.
const int kOptionPageWidth = 170, kOptionPageHeight = 40;
const char* const kOptionPageCaptions[5] = {"Graphics", "Sound", "Help", "Save", "Exit"};
// The main page's paper, between the band of page buttons and OK's band.
const int kOptionMainPaperTop = 70, kOptionMainPaperBottom = 428;

void DrawOptions(const KitContext& kit) {
    const char* titles[5] = {"Options", "Graphics", "Sound", "Help", "Save Game"};
    for (int i = 0; i < 5; ++i) {
        Picture p(kOptionsWidth, kOptionsHeight);
        DialogGround(p, 3000 + i);
        cairo_t* cr = p.cr();
        if (i == 0) {
            // The page buttons stand along the top edge and OK along the
            // bottom: there the frame gives way to lacquer bands that carry
            // them, the gold running between.
            const double top = kOptionMainPaperTop, bottom = kOptionMainPaperBottom;
            cairo_rectangle(cr, 0, 0, kOptionsWidth, top);
            cairo_rectangle(cr, 0, bottom, kOptionsWidth, kOptionsHeight - bottom);
            SetColour(cr, ink::Lacquer);
            cairo_fill(cr);
            PaintGoldFrame(cr, 6, top - 3, kOptionsWidth - 12, bottom - top + 6, 3);
            PaintGoldFrame(cr, 0, 0, kOptionsWidth, kOptionsHeight, 3);
        }
        TextStyle t = Ink(28, Face::SerifBold);
        // The save page's slots stand 146 in, off the middle: its title
        // stands over them and a seal fills the wider margin on their left.
        constexpr double kSlotColumnMiddle = 146 + kSaveSlotWidth / 2.0;
        DrawText(cr, titles[i], i == 4 ? kSlotColumnMiddle : kOptionsWidth / 2, i == 0 ? 200 : 44, Align::Centre, t);
        if (i == 4) PaintSeal(cr, 73, 240, 44, 1, 0.8);
        if (i == 0) {
            PaintLandscape(cr, 9, 230, 582, kOptionMainPaperBottom - 3 - 230, 250, 400, 0.5, 3010);
            // The page buttons show only under the mouse: their places carry
            // paper plaques with the same captions, lit up as lacquer when
            // the mouse comes over them.
            for (int b = 0; b < 5; ++b) {
                Picture plaque(kOptionPageWidth, kOptionPageHeight, true);
                DrawPlaque(plaque, kOptionPageCaptions[b], PlaqueKind::Paper, false, 22);
                cairo_set_source_surface(cr, plaque.Surface(), kOptionPagesAt[b].x, kOptionPagesAt[b].y);
                cairo_paint(cr);
            }
        }
        if (i == 1) {
            // The two display switches are the plain ones: ticked, the
            // field keeps the daylight, or the fog banks stay away.
            const char* rows[5] = {"Plain light: no night or fog shade", "No fog banks", "Screen, from the next start",
                                   "Game speed", "Scroll speed"};
            const int ys[5] = {118, 161, 226, 385, 431};
            const int xs[5] = {120, 120, 81, 40, 40};
            for (int r = 0; r < 5; ++r) DrawText(cr, rows[r], xs[r], ys[r], Align::Left, Ink(17));
            // The three ticks choose the screen the game asks for at its
            // next start: the large layout, the small one, or the desktop's
            // own when it is one of the two.
            DrawText(cr, "1280 x 1024", 120, 301, Align::Left, Ink(15));
            DrawText(cr, "1024 x 768", 309, 301, Align::Left, Ink(15));
            DrawText(cr, "As the desktop", 120, 261, Align::Left, Ink(15));
            Well(cr, 229, 359, 200, 40);
            LevelTrack(cr, 229, 359);
            Well(cr, 229, 405, 200, 40);
            LevelTrack(cr, 229, 405);
        }
        if (i == 2) {
            DrawText(cr, "Effects", 40, 92, Align::Left, Ink(17));
            DrawText(cr, "Music", 40, 157, Align::Left, Ink(17));
            DrawText(cr, "Effects on", 205, 227, Align::Left, Ink(17));
            DrawText(cr, "Music on", 205, 267, Align::Left, Ink(17));
            Well(cr, 118, 65, 200, 40);
            LevelTrack(cr, 118, 65);
            Well(cr, 118, 130, 200, 40);
            LevelTrack(cr, 118, 130);
        }
        if (i == 3) Well(cr, 80, 56, 442, 332);
        SavePainted(kit, kOptionBackgrounds[i], p);
    }
    for (int b = 0; b < 5; ++b)
        SavePlaqueButton(kit, kCmb, kOptionButtons[b], kOptionPageWidth, kOptionPageHeight, kOptionPageCaptions[b],
                         PlaqueKind::Lacquer, 22);
    // The tick box: empty when up, ticked in vermilion when down.
    for (bool down : {false, true}) {
        Picture p(28, 28, true);
        cairo_t* cr = p.cr();
        RoundedRect(cr, 2, 2, 24, 24, 3);
        SetColour(cr, ink::Washi);
        cairo_fill_preserve(cr);
        SetColour(cr, ink::Sumi);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        if (down) {
            cairo_move_to(cr, 7, 14);
            cairo_line_to(cr, 12, 20);
            cairo_line_to(cr, 22, 7);
            SetColour(cr, ink::Vermilion);
            cairo_set_line_width(cr, 3.5);
            cairo_stroke(cr);
        }
        FlattenOnto(p, ink::Washi, 0.5);
        SavePicture(kit, kCmb + std::string("Cmb Tick") + (down ? " Dn" : " Up") + ".giz", p, PictureFormat::Giz8);
    }
    // The saved-game slots: plain paper in a thin frame, clear inside for
    // the game's two lines of text from 10 pixels in. A chosen slot is
    // shaded and framed in vermilion.
    for (int i = 0; i < kSaveSlots; ++i)
        for (bool down : {false, true}) {
            const int w = kSaveSlotWidth, h = kSaveSlotHeight;
            Picture p(w, h, true);
            cairo_t* cr = p.cr();
            RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, 3);
            SetColour(cr, down ? ink::WashiShade : ink::Washi);
            cairo_fill_preserve(cr);
            SetColour(cr, down ? ink::Vermilion : ink::Sumi, down ? 1.0 : 0.6);
            cairo_set_line_width(cr, down ? 2.5 : 1.5);
            cairo_stroke(cr);
            FlattenOnto(p, ink::Washi, 0.5);
            SavePicture(kit, kCmb + (kSaveSlotButton + std::to_string(i)) + (down ? " Dn" : " Up") + ".giz", p,
                        PictureFormat::Giz8);
        }
    // The level bar: ten steps rising left to right.
    {
        Picture p(200, 40, true);
        cairo_t* cr = p.cr();
        for (int l = 0; l < 10; ++l) {
            const double bh = 8 + 3 * l;
            cairo_rectangle(cr, l * 20 + 3, 38 - bh, 15, bh);
            SetColour(cr, ink::Gold.Mix(ink::Vermilion, l / 9.0));
            cairo_fill_preserve(cr);
            SetColour(cr, ink::Sumi);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        FlattenOnto(p, ink::WashiShade, 0.5);
        Save8(kit, kOptionSlider, p);
    }
    // Back, Contents, then a button for each topic, captioned with the
    // topic's own heading: the four sections (topics 1, 2, 7 and 16), then
    // the topics of each section in turn.
    // The campaign's page, added after the battle's, comes last.
    static_assert(std::size(kHelpButtons) == 27 && std::size(kHelpTexts) == std::size(kHelpTopics));
    const int kSections[4] = {1, 2, 7, 16};
    for (int k = 0; k < 27; ++k) {
        const char* caption = k == 0 ? "Back" : "Contents";
        if (const int j = k - 2; j >= 0) {
            const int topic = j < 4 ? kSections[j] : j < 8 ? j - 1 : j < 16 ? j : j < 24 ? j + 1 : 25;
            caption = kHelpTexts[topic][0];
        }
        SavePlaqueButton(kit, kCmb + kHelpFolder, kHelpButtons[k], 200, 26, caption, PlaqueKind::Paper, 15);
    }
}


// Paragraphs set left-aligned in lines no wider than `width` from baseline
// y; returns the baseline after the last line, without drawing when `draw`
// is false.
double SetParagraphs(cairo_t* cr, const std::string& text, double left, double y, double width,
                     const TextStyle& st, double leading, bool draw) {
    SelectFace(cr, st.face, st.size);
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        for (const std::string& l : BreakLines(cr, paragraph, width)) {
            if (draw) DrawText(cr, l, left, y, Align::Left, st);
            y += leading;
        }
        if (end == std::string::npos) break;
        y += leading * 0.35;
        start = end + 1;
    }
    return y;
}

void DrawHelpPages(const KitContext& kit) {
    constexpr int kPageWidth = 440, kPageHeight = 330;
    for (int i = 0; i < int(std::size(kHelpTopics)); ++i) {
        Picture p(kPageWidth, kPageHeight);
        PaintWashi(p, 3100 + i);
        cairo_t* cr = p.cr();
        // Topics with sub-topics leave room for their buttons on the left
        // (the dialog sets them 200 wide from the page's left edge): their
        // heading and text stand in the right part.
        const bool list = i == 0 || i == 2 || i == 7 || i == 16;
        const double left = list ? 214 : 24, width = kPageWidth - 14 - left;
        const double cx = left + width / 2;
        DrawText(cr, kHelpTexts[i][0], cx, 36, Align::Centre, Ink(24, Face::SerifBold));
        cairo_rectangle(cr, cx - std::min(width / 2, 110.0), 47, std::min(width, 220.0), 1.5);
        SetColour(cr, ink::Vermilion);
        cairo_fill(cr);
        // The largest letters that let the whole page fit above its foot.
        double size = 15.5;
        while (size > 11 &&
               SetParagraphs(cr, kHelpTexts[i][1], left, 74, width, Ink(size), size * 1.22, false) > kPageHeight - 8)
            size -= 0.5;
        SetParagraphs(cr, kHelpTexts[i][1], left, 74, width, Ink(size), size * 1.22, true);
        SavePainted(kit, kHelpFolder + std::string(kHelpTopics[i]), p);
    }
}

// ------------------------------------------------------ volume screen

void DrawVolume(const KitContext& kit) {
    const char* captions[2] = {"Music", "Effects"};
    for (int i = 0; i < 2; ++i) {
        Picture p(280, 100, true);
        cairo_t* cr = p.cr();
        PaintLacquerPanel(cr, 1, 1, 278, 98, 8, 3);
        DrawEngraved(cr, captions[i], 140, 64, Face::SerifBold, 38, ink::GoldLight, {0, 0, 0}, ink::Gold);
        FlattenOnto(p, ink::Sumi, 0.5);
        Save8(kit, kVolumePictures[i], p);
    }
    Picture p(408, 100, true);
    cairo_t* cr = p.cr();
    for (int l = 0; l <= 100; ++l) {
        const double bh = 20 + 0.7 * l;
        cairo_rectangle(cr, l * 4 + 1, 98 - bh, 3, bh);
        SetColour(cr, ink::Gold.Mix(ink::Vermilion, l / 100.0));
        cairo_fill(cr);
    }
    FlattenOnto(p, ink::Sumi, 0.5);
    Save8(kit, kVolumeSlider, p);
}

}  // namespace
}  // namespace kit

KIT_GENERATOR(BattlePopups) {
    kit::DrawPopups(kit);
    kit::DrawSoldiers(kit);
    kit::DrawNotices(kit);
}

KIT_GENERATOR(BattleDialogs) {
    kit::DrawDivInfo(kit);
    kit::DrawOptions(kit);
    kit::DrawHelpPages(kit);
    kit::DrawVolume(kit);
}
