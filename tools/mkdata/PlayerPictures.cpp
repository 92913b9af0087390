// The player dialogs and the tournament: the name-and-clan card, the roster
// of ten places with its bars and New/Delete tabs, the clans' crest buttons
// and logos, the tournament board in its three states, its performance
// panel, the Resign plaque and the question asked before resigning.
#include <algorithm>
#include <cmath>
#include <string>

#include "Animate/PlayerPictureNames.h"
#include "core/WorldNames.h"
#include "tools/mkdata/Kit.h"
#include "tools/mkdata/Style.h"

namespace kit {
namespace {

const std::string kPictures = "Pictures\\";
const std::string kCmb = "Pictures\\Cmb\\";

// The dialogs' painted grounds: 8-bit through their own palette with the
// rounding diffused, a third of the bytes at the same looks.
void SavePainted(const KitContext& kit, const std::string& name, const Picture& p) {
    SavePicture(kit, kPictures + name + ".giz", p, PictureFormat::Giz8Dithered);
}

TextStyle Gold(double size, Face face = Face::SerifBold) {
    TextStyle st;
    st.face = face;
    st.size = size;
    st.fill = ink::GoldLight;
    st.fillLow = ink::Gold;
    st.shadow = 1;
    return st;
}

TextStyle InkText(double size, Face face = Face::Serif) {
    TextStyle st;
    st.face = face;
    st.size = size;
    st.fill = ink::Sumi;
    st.fillLow = ink::Sumi;
    return st;
}

// A ground of washi inside a lacquer rim (`rim` wide) with a gold band.
void Ground(Picture& p, uint32_t seed, double rim = 6, double band = 3) {
    PaintWashi(p, seed);
    cairo_t* cr = p.cr();
    const double w = p.Width(), h = p.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_rectangle(cr, rim, rim, w - 2 * rim, h - 2 * rim);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetColour(cr, ink::Lacquer);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    PaintGoldFrame(cr, rim, rim, w - 2 * rim, h - 2 * rim, band);
}

// The tournament's clan button: a lacquer tile in the clan's colour, wider
// than high, the crest in gold over the clan's name; its troops are printed
// under it.
void SaveCrestButton(const KitContext& kit, const std::string& base, int clan) {
    const int s = kTournamentClanButtonWidth;
    const int h = kTournamentClanButtonHeight;
    for (bool pressed : {false, true}) {
        Picture p(s, h, true);
        DrawPlaque(p, "", PlaqueKind::Lacquer, pressed, 1);
        cairo_t* cr = p.cr();
        const double dy = pressed ? 1 : 0;
        // The clan's colour nearly whole, and the crest and name in the
        // gold or the ink that reads on it. Pressed, the tile lights up in
        // its full colour with the name in paper white; where that white
        // would not read, the colour is deepened until it does, so that a
        // name in light letters keeps them: it never turns to ink on a
        // colour it stood out from in gold.
        auto isDark = [](const Rgb& c) { return c.r + c.g + c.b < 1.5; };
        auto groundAt = [clan](double field) { return ClanColour(clan).Mix(ink::Lacquer, 1 - field); };
        const bool lightName = !isDark(ReadableOn(ink::GoldLight, groundAt(0.85)));
        double field = pressed ? 1.0 : 0.85;
        while (pressed && lightName && isDark(ReadableOn(ink::Washi, groundAt(field))) && field > 0.5) field -= 0.02;
        RoundedRect(cr, 4, 4, s - 8, h - 8, 5);
        SetColour(cr, ClanColour(clan), field);
        cairo_fill(cr);
        const Rgb ground = groundAt(field);
        const Rgb mark = ReadableOn(pressed ? ink::Washi : ink::GoldLight, ground);
        const bool dark = isDark(mark);
        DrawMon(cr, clan, s / 2.0, 12 + dy, 8, mark);
        // Every name in the same 11-pixel letters, the longest set a
        // little narrower, so that each keeps a few pixels of the clan's
        // colour either side, off the tile's rim and its ink line.
        constexpr double kNameSize = 11;
        const double room = s - 2 * (4 + 4);
        SelectFace(cr, Face::SerifBold, kNameSize);
        const double squeeze = std::min(1.0, room / TextWidth(cr, kClanNames[clan]));
        cairo_save(cr);
        cairo_translate(cr, s / 2.0, h - 8 + dy);
        cairo_scale(cr, squeeze, 1.0);
        DrawEngraved(cr, kClanNames[clan], 0, 0, Face::SerifBold, kNameSize, mark, dark ? ink::GoldLight : ink::Sumi,
                     dark ? ink::GoldLight : ink::Gold);
        cairo_restore(cr);
        SavePicture(kit, kCmb + base + (pressed ? " Dn" : " Up") + ".giz", p, PictureFormat::Giz8);
    }
}

// The player dialogs' clan buttons: the crest over the clan's name on a
// square tile. A clan not chosen is a dim tile of greyed colour; the chosen
// one lights up in its full colour inside a bright gold ring, so that the
// choice reads at a glance whichever clan's colour is the most vivid.
void SavePlayerCrestButton(const KitContext& kit, const std::string& base, int clan) {
    const int s = kPlayerClanButtonSize;
    const Rgb grey = ink::SumiWash.Mix(ink::Washi, 0.3);
    for (bool chosen : {false, true}) {
        Picture p(s, s, true);
        cairo_t* cr = p.cr();
        // The rim: gold around the chosen clan, dull ink around the others.
        RoundedRect(cr, 0.5, 0.5, s - 1, s - 1, 7);
        SetColour(cr, chosen ? ink::GoldLight : ink::SumiWash);
        cairo_fill(cr);
        const double inset = chosen ? 4 : 2;
        if (chosen) {
            RoundedRect(cr, 2.5, 2.5, s - 5, s - 5, 6);
            SetColour(cr, ink::Gold);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        const Rgb ground = chosen ? ClanColour(clan) : ClanColour(clan).Mix(grey, 0.72).Scaled(0.8);
        RoundedRect(cr, inset, inset, s - 2 * inset, s - 2 * inset, 5);
        SetColour(cr, ground);
        cairo_fill(cr);
        const Rgb mark = chosen ? ReadableOn(ink::GoldLight, ground) : ground.Mix(ink::Washi, 0.6);
        DrawMon(cr, clan, s / 2.0, 19, 12, mark);
        // The name under the crest, set narrower where it is long.
        constexpr double kNameSize = 10;
        const double room = s - 2 * inset - 4;
        SelectFace(cr, Face::SansBold, kNameSize);
        const double squeeze = std::min(1.0, room / TextWidth(cr, kClanNames[clan]));
        TextStyle name;
        name.face = Face::SansBold;
        name.size = kNameSize;
        name.fill = name.fillLow = mark;
        cairo_save(cr);
        cairo_translate(cr, s / 2.0, s - inset - 4);
        cairo_scale(cr, squeeze, 1.0);
        DrawText(cr, kClanNames[clan], 0, 0, Align::Centre, name);
        cairo_restore(cr);
        SavePicture(kit, kCmb + base + (chosen ? " Dn" : " Up") + ".giz", p, PictureFormat::Giz8);
    }
}

void DrawPlayerInput(const KitContext& kit) {
    Picture p(kPlayerInputWidth, kPlayerInputHeight);
    // The name line is written from (6, 12), its letters' ink from x 8: the
    // card's rim and gold band are narrow, so that the line's well stands
    // inside the frame and its words keep clear of the gold on every side.
    Ground(p, 7100, 1, 4);
    cairo_t* cr = p.cr();
    // The name line's well, inside the frame.
    cairo_rectangle(cr, 5, 5, kPlayerInputWidth - 10, 31);
    SetColour(cr, ink::Lacquer);
    cairo_fill(cr);
    DrawText(cr, "Choose your clan", kPlayerInputWidth / 2.0, 54, Align::Centre, InkText(14, Face::SerifBold));
    PaintSeal(cr, kPlayerInputWidth - 28, kPlayerInputHeight - 28, 22, 1, 0.7);
    SavePainted(kit, kPlayerInputBackground, p);
}

void DrawPlayerList(const KitContext& kit) {
    Picture p(kPlayerListWidth, kPlayerListHeight);
    Ground(p, 7200);
    cairo_t* cr = p.cr();
    for (int i = 0; i < 10; ++i) {
        // Each place's well, under its bar and its tab.
        cairo_rectangle(cr, 3, 3 + 44 * i, kPlayerListWidth - 8, 44);
        SetColour(cr, ink::WashiShade, i % 2 ? 0.25 : 0.45);
        cairo_fill(cr);
    }
    DrawText(cr, "Players", kPlayerListWidth - 70, kPlayerListHeight - 30, Align::Centre, InkText(20, Face::SerifBold));
    SavePainted(kit, kPlayerListBackground, p);

    for (bool pressed : {false, true}) {
        Picture bar(kPlayerBarWidth, kPlayerBarHeight, true);
        DrawPlaque(bar, "", PlaqueKind::Lacquer, pressed, 1);
        SavePicture(kit, kCmb + kPlayerBar + (pressed ? " Dn" : " Up") + ".giz", bar, PictureFormat::Giz8);
    }
    SavePlaqueButton(kit, kCmb, kPlayerNew, 90, 24, "New", PlaqueKind::Paper, 15);
    SavePlaqueButton(kit, kCmb, kPlayerDelete, 90, 24, "Delete", PlaqueKind::Vermilion, 15);

    // The logos: one crest a frame, clan 1 first.
    const int s = kClanLogoSize;
    Picture logos(s * 8, s, true);
    cairo_t* lc = logos.cr();
    for (int clan = 1; clan <= 8; ++clan) {
        const double cx = s * (clan - 1) + s / 2.0;
        cairo_arc(lc, cx, s / 2.0, s / 2.0 - 1.5, 0, 2 * M_PI);
        SetColour(lc, ClanColour(clan));
        cairo_fill_preserve(lc);
        SetColour(lc, ink::Gold);
        cairo_set_line_width(lc, 1.5);
        cairo_stroke(lc);
        DrawMon(lc, clan, cx, s / 2.0, s / 2.0 - 5, ReadableOn(ink::GoldLight, ClanColour(clan)));
    }
    SavePicture(kit, kPictures + kClanLogos + ".giz", logos, PictureFormat::Giz8);

    for (const PlayerClanButton& b : kPlayerClanButtons) SavePlayerCrestButton(kit, b.picture, b.id - 2);
}

void DrawTournament(const KitContext& kit) {
    const char* names[3] = {kTournamentBackground, kTournamentVictory, kTournamentDefeated};
    const char* titles[3] = {"The Tournament", "Victory", "Defeated"};
    const char* lines[3] = {"Choose your clan, then the clan you will fight next.",
                            "Every other clan has fallen before you.",
                            "Your clan fell below 200 troops and is out. Resign to begin anew."};
    for (int k = 0; k < 3; ++k) {
        Picture p(kTournamentWidth, kTournamentHeight);
        Ground(p, 7300 + k);
        cairo_t* cr = p.cr();
        if (k == 1) PaintLandscape(cr, 12, 12, kTournamentWidth - 24, 150, 90, 150, 0.35, 7310);
        TextStyle title = InkText(k == 0 ? 28 : 34, Face::SerifBold);
        if (k == 2) title.fill = title.fillLow = ink::VermilionDark;
        DrawText(cr, titles[k], kTournamentWidth / 2.0 + 20, 122, Align::Centre, title);
        DrawText(cr, lines[k], kTournamentWidth / 2.0 + 20, 156, Align::Centre, InkText(14));
        // The row of the other clans, their troops printed under them.
        cairo_rectangle(cr, 50, 176, kTournamentWidth - 70, 64);
        SetColour(cr, ink::Lacquer, 0.88);
        cairo_fill(cr);
        PaintGoldFrame(cr, 50, 176, kTournamentWidth - 70, 64, 1.5);
        // What the figures are, what troops count and when a clan is out:
        // beside the performance panel, under the strip's right end. Below
        // it the dialog writes what a defeat costs, then the troops and men
        // of the player's clan and his opponent.
        const char* note[kTournamentNoteLines] = {"Under each clan: the men it brings.", "Troops in all: each man counts 1,",
                                                  "each horse 2 and each rifle 3.", "Under 200 troops, a clan is out."};
        for (int line = 0; line < kTournamentNoteLines; ++line)
            DrawText(cr, note[line], kTournamentNoteX, kTournamentNoteY + kTournamentNotePitch * line, Align::Left,
                     InkText(12.5));
        // The player's own clan and its troops.
        cairo_rectangle(cr, 20, 28, 80, 80);
        SetColour(cr, ink::Lacquer, 0.88);
        cairo_fill(cr);
        PaintGoldFrame(cr, 20, 28, 80, 80, 1.5);
        // The seal of defeat stands beside the title, clear of the note.
        if (k == 2) PaintSeal(cr, kTournamentWidth - 56, 112, 32, 1, 0.5);
        SavePainted(kit, names[k], p);
    }
    for (const TournamentClanButton& b : kTournamentClanButtons) SaveCrestButton(kit, b.picture, b.clan);
    SavePlaqueButton(kit, kCmb, kResignButton, 120, 32, "Resign", PlaqueKind::Lacquer, 18);

    // The performance panel: its labels beside the figures the dialog
    // prints (the mean figure at the top, two columns of four below).
    Picture panel(kPerformanceWidth, kPerformanceHeight, true);
    PaintLacquerPanel(panel.cr(), 1, 1, kPerformanceWidth - 2, kPerformanceHeight - 2, 8, 2, ink::Lacquer, 1.0);
    cairo_t* pc = panel.cr();
    TextStyle label = Gold(11, Face::Sans);
    label.shadow = 0;
    DrawText(pc, "Merit", 14, 40, Align::Left, Gold(15));
    DrawText(pc, "Performance", kPerformanceWidth - 14, 40, Align::Right, Gold(15));
    const char* left[4] = {"Won", "Heads", "Fallen foe", "Their cmd."};
    const char* right[4] = {"Lost", "Flags", "Own fallen", "Own cmd."};
    for (int r = 0; r < 4; ++r) {
        DrawText(pc, left[r], 10, 79 + 16 * r, Align::Left, label);
        DrawText(pc, right[r], 154, 79 + 16 * r, Align::Left, label);
    }
    FlattenOnto(panel, ink::Lacquer, 0.5);
    SavePicture(kit, kPictures + kPerformancePanel + ".giz", panel, PictureFormat::Giz8);

    // The question before resigning; its answers stand in its lower right.
    Picture ask(420, 150);
    Ground(ask, 7400);
    cairo_t* ac = ask.cr();
    PaintSeal(ac, 44, 44, 34, 1, 0.85);
    DrawText(ac, "Resign the tournament?", 230, 48, Align::Centre, InkText(21, Face::SerifBold));
    DrawText(ac, "Your clan and its battles are given up.", 230, 76, Align::Centre, InkText(14));
    SavePainted(kit, kResignQuestion, ask);
}

}  // namespace
}  // namespace kit

KIT_GENERATOR(PlayerDialogs) {
    kit::DrawPlayerInput(kit);
    kit::DrawPlayerList(kit);
    kit::DrawTournament(kit);
}
