// The screens that lead into a campaign and out of its battles: the
// campaign setting screen with its five campaigns and three levels, the
// title pictures shown while a campaign's world loads, the load screen and
// the load dialog, the region screen with every clan's region and pages,
// and the campaign's pieces of the results screen.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Animate/CampaignPictureNames.h"
#include "Animate/DialogPictureNames.h"
#include "core/WorldNames.h"
#include "tools/mkdata/BattleWords.h"
#include "tools/mkdata/CampaignScenes.h"
#include "tools/mkdata/Kit.h"
#include "tools/mkdata/Style.h"
#include "tools/mkdata/WorldKit.h"

namespace kit {
namespace {

namespace CP = CampaignPictures;
constexpr double kPi = 3.14159265358979323846;

// A text style in one colour: `fill` and `fillLow` get the same colour, unlike GoldTitle's light
// and dark golds.
TextStyle Ink(double size, Face face = Face::Serif, const Rgb& fill = ink::Sumi) {
    TextStyle t;
    t.face = face;
    t.size = size;
    t.fill = fill;
    t.fillLow = fill;
    return t;
}

// Outline and tracking scale with the size. GoldTitle(24) gives an outline of 0.72 and a tracking
// of 1.92.
TextStyle GoldTitle(double size) {
    TextStyle t;
    t.face = Face::SerifBold;
    t.size = size;
    t.fill = ink::GoldLight;
    t.fillLow = ink::Gold;
    t.outline = size * 0.03;
    t.outlineColour = ink::Sumi;
    t.tracking = size * 0.08;
    return t;
}

// Prefixes "Pictures\\" and appends ".giz". For example, "Cmb\\" plus a button name plus " Up" is
// written as Pictures\Cmb\<name> Up.giz. The default format is Giz24.
void Save(const KitContext& kit, const std::string& name, const Picture& p, PictureFormat f = PictureFormat::Giz24) {
    SavePicture(kit, "Pictures\\" + name + ".giz", p, f);
}

// Words wrapped into a column, centred lines `step` apart.
double Wrapped(cairo_t* cr, const std::string& text, double cx, double y, double width, const TextStyle& st, double step) {
    // Selects the style's face first, so that TextWidth measures each trial line in the face it
    // will be drawn in. Words go onto the current line until adding one more would exceed `width`;
    // then the line is drawn centred at `cx` and `y` moves down by `step`.
    SelectFace(cr, st.face, st.size);
    std::string line, word;
    auto flush = [&] {
        if (line.empty()) return;
        DrawText(cr, line, cx, y, Align::Centre, st);
        y += step;
        line.clear();
    };
    // The loop runs one step past the last character, so the final word is handled as if a space
    // followed it and then joins or starts a line.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ' ') {
            word += text[i];
            continue;
        }
        const std::string trial = line.empty() ? word : line + " " + word;
        // A word wider than `width` on an empty line is still placed, alone on its line, because a
        // line is only broken when it already holds something.
        if (TextWidth(cr, trial) > width && !line.empty()) {
            flush();
            line = word;
        } else {
            line = trial;
        }
        word.clear();
    }
    flush();
    // Returns the baseline where a next line would go. For example, a title wrapping to two lines
    // from y 112 with step 30 draws at 112 and 142 and returns 172.
    return y;
}

// ----------------------------------------------- the campaign setting

// The five campaigns: where each begins. The clan each announces is the
// one its first battle is fought against (CampaignFoe).
struct CampaignArt {
    // The first two fields are passed into the scene of each campaign's map and new-campaign
    // title; `story` is wrapped onto its text card.
    Place place;
    Hour hour;
    const char* story;
};
// Campaign n (1..5) is at index n - 1.
const CampaignArt kCampaigns[5] = {
    {Place::Field, Hour::Dawn,
     "1542. The young lord of Kai leads the Velmor clan over the mountains into Shinano, held by the Quarnith."},
    {Place::River, Hour::Day,
     "Shinano is won in the south. The last Quarnith hold out at Uedahara, and beyond the rivers the Karsin lord waits."},
    {Place::Castle, Hour::Day,
     "The north is quiet. The clan turns south to the rich coast of Surugu and the castles of the Dorneth."},
    {Place::Castle, Hour::Dusk,
     "From the sea coast the road runs west into Mikawa, where the Wenmarch have gathered their strength."},
    {Place::Temple, Hour::Dawn,
     "The capital is within reach. Only the Zem and their allies still bar the road to Kyoto."},
};

// Layouts wider than 1024 use the pixel positions of the large layout and the rest use those of
// the small one. Each panel is padded by margins that scale with `s`, around the sizes
// CampaignPictures gives for the map, the text and the buttons, so that it frames the pictures
// laid over it.
void DrawSettingBackground(Picture& p, const ScreenLayout& L) {
    cairo_t* cr = p.cr();
    const double W = p.Width(), H = p.Height(), s = L.s();
    const bool wide = L.width > 1024;
    PaintWashi(p, 8101);
    PaintLandscape(cr, 0, H * 0.55, W, H * 0.45, H * 0.7, H * 0.98, s * 0.8, 8102);
    // Frames behind the map, the text and the two button columns.
    const CP::Size map = CP::kCampaignMapSize[CP::LayoutIndex(L.width)];
    // The map's top-left corner in each layout. Its panel reaches 6*s beyond every side.
    const double mx = wide ? 79 : 63, my = wide ? 86 : 64;
    PaintLacquerPanel(cr, mx - 6 * s, my - 6 * s, map.width + 12 * s, map.height + 12 * s, 6 * s, 3 * s, ink::Lacquer, 0.92);
    const double tx = wide ? 896 : 706, ty = wide ? 78 : 60;
    PaintLacquerPanel(cr, tx - 10 * s, ty - 10 * s, CP::kCampaignTextSize.width + 20 * s, CP::kCampaignTextSize.height + 20 * s,
                      8 * s, 3 * s, ink::Lacquer, 0.92);
    // The two button columns on dark lacquer, each named beneath it.
    const double by = wide ? 540 : 405, step = wide ? 80 : 60;
    const CP::Size cb = CP::kCampaignButtonSize[CP::LayoutIndex(L.width)];
    const double bx = wide ? 102 : 81;
    // Five campaign buttons stacked `step` apart run from `by` to by + 4*step + cb.height; the
    // panel adds 4*s above and 8*s below. In the wide layout that is 320 plus the button height,
    // plus 12*s.
    PaintLacquerPanel(cr, bx - 12 * s, by - 4 * s, cb.width + 24 * s, step * 4 + cb.height + 12 * s, 10 * s, 3 * s,
                      ink::IndigoDark, 0.55);
    TextStyle head = Ink(20 * s, Face::SerifBold);
    head.tracking = 3 * s;
    // Each heading on a plate of paper of its own, so that nothing of the
    // landscape behind runs through its letters.
    auto heading = [&](const char* text, double cx, double baseline) {
        SelectFace(cr, head.face, head.size);
        // The plate's width allows two tracking widths per character plus 28*s of margin. The
        // plate reaches head.size + 6*s above the baseline and 10*s below it.
        const double w = TextWidth(cr, text) + 2 * std::strlen(text) * head.tracking + 28 * s;
        RoundedRect(cr, cx - w / 2, baseline - head.size - 6 * s, w, head.size + 16 * s, 5 * s);
        SetColour(cr, ink::Washi, 0.96);
        cairo_fill_preserve(cr);
        SetColour(cr, ink::Sumi, 0.5);
        cairo_set_line_width(cr, 1.2 * s);
        cairo_stroke(cr);
        DrawText(cr, text, cx, baseline, Align::Centre, head);
    };
    // Centred on the button column, 36*s below the bottom of the last button.
    heading("CHOOSE A CAMPAIGN", bx + cb.width / 2.0, by + step * 4 + cb.height + 36 * s);
    const double lx = wide ? 865 : 692, ly = wide ? 620 : 460, lstep = wide ? 80 : 60;
    const CP::Size lb = CP::kLevelButtonSize[CP::LayoutIndex(L.width)];
    // The same framing for the three level buttons: lstep*2 + lb.height covers them from the top
    // of the first to the bottom of the third.
    PaintLacquerPanel(cr, lx - 12 * s, ly - 8 * s, lb.width + 24 * s, lstep * 2 + lb.height + 16 * s, 10 * s, 3 * s,
                      ink::IndigoDark, 0.55);
    heading("DIFFICULTY", lx + lb.width / 2.0, ly + lstep * 2 + lb.height + 36 * s);
    PaintSeal(cr, W - 70 * s, H - 150 * s, 52 * s, 1, 0.85);
    PaintGoldFrame(cr, 10 * s, 10 * s, W - 20 * s, H - 20 * s, 6 * s);
}

// A campaign's map: the scene where it begins, with its name.
void SaveCampaignMaps(const KitContext& kit) {
    // Saves one map for each layout and campaign. The action depends on the campaign: 1 arrives, 2
    // clashes, 5 stands off, and 3 and 4 besiege. The Velmor (clan 1) face CampaignFoe(n).
    for (const ScreenLayout& L : kLayouts) {
        const CP::Size size = CP::kCampaignMapSize[CP::LayoutIndex(L.width)];
        for (int n = 1; n <= 5; ++n) {
            const CampaignArt& a = kCampaigns[n - 1];
            Scene s;
            s.title = CP::kCampaignTitles[n - 1];
            s.line = std::string("The Velmor clan against the ") + kClanNames[CampaignFoe(n)];
            s.place = a.place;
            s.hour = a.hour;
            s.act = n == 1 ? Act::Arrival : n == 2 ? Act::Clash : n == 5 ? Act::Standoff : Act::Siege;
            s.a = 1;
            s.b = CampaignFoe(n);
            // The seed 8200 + 10n + the layout index keeps each map distinct while the layout
            // index stays below 10. Campaign 3 in layout 1 gives 8231.
            s.seed = 8200 + 10 * uint32_t(n) + uint32_t(CP::LayoutIndex(L.width));
            // SaveSceneSprite takes the full game file name, so the "Pictures\\" prefix and the
            // ".giz" ending are written out here rather than added through Save.
            SaveSceneSprite(kit, "Pictures\\" + (L.prefix + std::string(CP::kCampaignMap) + std::to_string(n)) + ".giz",
                            size.width, size.height, s);
        }
    }
}

// A campaign's text: its title, the stages it opens with and its story.
void SaveCampaignTexts(const KitContext& kit) {
    // One text card per campaign, at the same size in every layout. The card is built in layers:
    // the clan mon at y 48, the title wrapped from y 112, a vermilion rule at 150, the story from
    // 186, then the foe's name at h - 58 and its mon at h - 30.
    for (int n = 1; n <= 5; ++n) {
        // Created with the third argument set to true, because RoundOffCorners below clears the
        // corners of an alpha picture.
        Picture p(CP::kCampaignTextSize.width, CP::kCampaignTextSize.height, true);
        cairo_t* cr = p.cr();
        const double w = p.Width(), h = p.Height();
        PaintWashi(p, 8300 + uint32_t(n));
        DrawMon(cr, 1, w / 2, 48, 26, ink::Vermilion, 0.9);
        TextStyle t = Ink(25, Face::SerifBold);
        t.tracking = 1;
        Wrapped(cr, CP::kCampaignTitles[n - 1], w / 2, 112, w - 30, t, 30);
        InkLine(cr, w * 0.25, 150, w * 0.75, 150, 2, ink::Vermilion);
        Wrapped(cr, kCampaigns[n - 1].story, w / 2, 186, w - 44, Ink(18), 25);
        TextStyle against = Ink(15, Face::SerifBold, ink::VermilionDark);
        DrawText(cr, std::string("Against the ") + kClanNames[CampaignFoe(n)], w / 2, h - 58, Align::Centre, against);
        DrawMon(cr, CampaignFoe(n), w / 2, h - 30, 14, ReadableOn(ClanColour(CampaignFoe(n)), ink::Washi));
        PaintGoldFrame(cr, 3, 3, w - 6, h - 6, 4);
        RoundOffCorners(p, 8);
        Save(kit, CP::kCampaignText + std::to_string(n), p, PictureFormat::Giz8Dithered);
    }
}

// The title shown while a campaign's world loads.
void DrawNewCampaign(Picture& p, const ScreenLayout& L, int n) {
    // n is 1..5 and indexes kCampaigns. The seed range 8400 keeps these titles apart from the
    // maps' range of 8200 for the same campaign and layout.
    const CampaignArt& a = kCampaigns[n - 1];
    Scene s;
    s.title = CP::kCampaignTitles[n - 1];
    s.line = "The world is made ready. Click to begin.";
    s.place = a.place;
    s.hour = a.hour;
    s.act = Act::Arrival;
    s.a = 1;
    s.b = CampaignFoe(n);
    s.seed = 8400 + 10 * uint32_t(n) + uint32_t(CP::LayoutIndex(L.width));
    PaintScene(p, s);
    cairo_t* cr = p.cr();
    const double W = p.Width(), H = p.Height(), sc = L.s();
    // A lacquer band across the middle 60% of the width, 14% of the way down. The title's baseline
    // sits 46*sc inside the band's 70*sc height.
    PaintLacquerPanel(cr, W * 0.2, H * 0.14, W * 0.6, 70 * sc, 10 * sc, 3 * sc, ink::Lacquer, 1.0);
    DrawText(cr, "A NEW CAMPAIGN", W / 2, H * 0.14 + 46 * sc, Align::Centre, GoldTitle(32 * sc));
}

// ------------------------------------------------------------ loading

void DrawLoadScreen(Picture& p, const ScreenLayout& L) {
    // The background for both layouts. Only the title, the landscape and the frame scale with `s`;
    // the slot shadows follow the CampaignPictures positions for this layout.
    cairo_t* cr = p.cr();
    const double W = p.Width(), H = p.Height(), s = L.s();
    const int li = CP::LayoutIndex(L.width);
    PaintWashi(p, 8501);
    PaintLandscape(cr, 0, H * 0.5, W, H * 0.5, H * 0.62, H * 0.96, s * 0.8, 8502);
    DrawText(cr, "LOAD A CAMPAIGN", W / 2, 120 * s, Align::Centre, GoldTitle(40 * s));
    // A scroll rack behind the six slots.
    for (const CP::Place& pl : CP::kLoadSlotPlaces[li]) {
        RoundedRect(cr, pl.x - 8, pl.y - 8, CP::kLoadSlotSize.width + 16, CP::kLoadSlotSize.height + 16, 8);
        SetColour(cr, ink::Sumi, 0.35);
        cairo_fill(cr);
    }
    PaintGoldFrame(cr, 10 * s, 10 * s, W - 20 * s, H - 20 * s, 6 * s);
}

// A slot button: a hanging scroll with the slot's number.
void SaveLoadSlots(const KitContext& kit) {
    // Six slots in two states each give twelve pictures. When pressed, everything shifts by d = 2
    // pixels down and right and the paper takes on some gold, so the button appears pushed in.
    for (int n = 1; n <= 6; ++n)
        for (int pressed = 0; pressed < 2; ++pressed) {
            Picture p(CP::kLoadSlotSize.width, CP::kLoadSlotSize.height, true);
            cairo_t* cr = p.cr();
            const double w = p.Width(), h = p.Height(), d = pressed ? 2 : 0;
            RoundedRect(cr, 10 + d, 12 + d, w - 20, h - 24, 4);
            SetColour(cr, pressed ? ink::Washi.Mix(ink::GoldLight, 0.4) : ink::Washi);
            cairo_fill_preserve(cr);
            SetColour(cr, ink::GoldDark);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            // Two lacquer rods, at the top (y 6) and the bottom (h - 14): the rollers of the
            // hanging scroll.
            for (double y : {6.0, h - 14}) {
                RoundedRect(cr, 2 + d, y + d, w - 4, 10, 5);
                SetColour(cr, ink::Lacquer);
                cairo_fill(cr);
            }
            PaintLandscape(cr, 16 + d, 60 + d, w - 32, 70, 70 + d, 118 + d, 0.18, 8600 + uint32_t(n));
            // Slot 1 is the autosave; slots 2..6 read "Game 1" to "Game 5".
            DrawText(cr, n == 1 ? "Autosave" : "Game " + std::to_string(n - 1), w / 2 + d, 50 + d, Align::Centre,
                     Ink(17, Face::SerifBold));
            PaintSeal(cr, w / 2 + d, h - 42 + d, 26, 1, pressed ? 0.95 : 0.75);
            // Applied after all the drawing and before saving in the 8-bit Giz8 format.
            FlattenOnto(p, ink::Washi, 0.5);
            // Saved as Pictures\Cmb\<button><n> Up.giz or ... Dn.giz, through Save.
            Save(kit, std::string("Cmb\\") + CP::kLoadSlotButton + std::to_string(n) + (pressed ? " Dn" : " Up"), p,
                 PictureFormat::Giz8);
        }
}

// The load dialog's ground: the six slots' wells down its middle, its OK
// and Cancel below.
void SaveLoadDialog(const KitContext& kit) {
    // The dialog's background is painted once, not per layout. Slots are laid at x 146, so each
    // well, which starts at 142 and is 8 wider, rims a slot by 4 pixels at each side.
    Picture p(CP::kLoadDialogSize.width, CP::kLoadDialogSize.height);
    cairo_t* cr = p.cr();
    const double w = p.Width(), h = p.Height();
    PaintWashi(p, 8701);
    DrawText(cr, "Load a Campaign", w / 2, 46, Align::Centre, Ink(28, Face::SerifBold));
    // Each well rims its slot by a few pixels; the last one ends above OK
    // and Cancel (from y 434), clear of them.
    const int tops[6] = {68, 127, 189, 253, 315, 377};
    // Each well starts 3 above its slot's top and is 6 taller. The last one runs from 374 to 380
    // plus kSaveSlotHeight, so it ends above 434 while that height stays under 54.
    for (int t : tops) {
        RoundedRect(cr, 142, t - 3, kSaveSlotWidth + 8, kSaveSlotHeight + 6, 5);
        SetColour(cr, ink::Sumi, 0.25);
        cairo_fill(cr);
    }
    PaintSeal(cr, 70, 120, 50, 1, 0.8);
    // The pine keeps to the margin right of the wells: none of its
    // branches reaches into a slot.
    const double margin = 146 + kSaveSlotWidth + 14;
    // The clip keeps the pine to the strip right of the wells. It is restored straight after, so
    // the gold frame drawn next is not clipped.
    cairo_save(cr);
    cairo_rectangle(cr, margin, 0, w - margin, h);
    cairo_clip(cr);
    PaintPine(cr, margin + 58, 410, 170, ink::Sumi, 0.6, 8702);
    cairo_restore(cr);
    PaintGoldFrame(cr, 4, 4, w - 8, h - 8, 5);
    Save(kit, CP::kLoadDialogBackground, p, PictureFormat::Giz8Dithered);
}

// ------------------------------------------------------------- regions

const char* const kPageTitles[CP::kRegionPages] = {"The Lands", "The Castles", "The Lord", "The Army", "The Crest", "The Story"};

// Each clan's story as the campaign opens, by clan index 1..13.
const char* const kClanStories[14] = {
    "",
    "The Velmor rose in the mountain valleys of Kai, where the rivers run cold and every village keeps a watch "
    "fire. From Iwadono their lord looks north to the Quarnith of Shinano and south to the Dorneth of the coast. "
    "Hemmed in by stronger neighbours, the Velmor have learned to fight few against many, and to strike first.",
    "Beyond the passes the Karsin hold the snow country of Echigo from Kasugayamajo. Their lord is a devout and "
    "stubborn warrior who says he fights for honour, never for land, and his riders come down from the mountains "
    "each summer once the snows are gone.",
    "The Dorneth are the richest house of the eastern coast. From Sunpu they rule Surugu and Mikawa, and their "
    "roads carry the trade of the capital. Their lord means to march on Kyoto and raise his banner over the "
    "Emperor's city; the small clans between stand in his way.",
    "The Lask hold the eastern hills from Brenmoor, a castle that has never fallen. Cautious and patient, their "
    "lord waits for his neighbours to wear each other down, and sells his friendship dearly to whoever seems "
    "about to win.",
    "The Zem hold Mino, the crossroads of the land, from the castle of Gifu, with the river country toward "
    "Nagashima. Every army that marches on the capital must pass through their lands, and the Zem have grown "
    "skilled at making it pay for the passage.",
    "The Wenmarch serve the Dorneth in their wars and hold no castle of their own. Their young lord is ambitious "
    "and has not forgotten it: when their masters falter, the Wenmarch will take a castle to call their own.",
    "The Sabe are a house of foot soldiers risen from nothing, led by a lord who climbed by his wits alone. They "
    "hold no castle as the story begins, but wherever there is war a clever captain finds room to rise.",
    "The Quarnith rule Shinano from Merrowby, with castles at Uehara, Iiyamajo and Katsurao watching the mountain "
    "roads. Their horsemen are the best of the highlands, and they are the Velmor's oldest rivals: the valleys "
    "between the two have changed hands too often to count.",
    "The Ruel keep to their castle in the far west and look to the sea. They trade with foreign ships, and it is "
    "said that new weapons come ashore at their harbour long before any other house has seen them.",
    "From Azuchi on the shore of the great lake the Feyrond hold Omi, the gate of the capital. They are an old "
    "and proud house, bound to the court by marriage, and they guard the roads to Kyoto as if they owned them.",
    "The Warrior Monks answer to no lord but their abbot. From their fortified temple they defend their lands and "
    "their faith with glaive and bow, and every clan that has tried to tame them has paid in blood.",
    "The Emperor reigns in Kyoto but no longer rules. His court is poor and his guard small, and the warlords "
    "fight over the right to stand at his side: whoever holds the capital speaks in his name.",
    "Settsu and the harbour of Osaka belong to no great house. Merchants and local captains keep their walls, hire "
    "soldiers when they must, and bow to whichever lord is strongest this year.",
};

// A chosen page drawn large over the region's picture: a sheet of paper
// under a lacquer band with the page's title. The castles, the lord and the
// army tell of the clan as the campaign stands, so the game writes their
// words and figures and puts the lord's face in his frame (the places are
// CampaignPictures'); the crest and the story are drawn whole.
void PaintPageView(Picture& p, int index, int k) {
    // `index` is the clan index 1..13, and `k` is a page from 2 to kRegionPages, since SaveRegion
    // draws no large view for page 1. Every view has a lacquer band 56 high, the clan mon and the
    // page title, then the page's own drawing, then a gold border.
    cairo_t* cr = p.cr();
    const std::string clan = kClanNames[index];
    // The style's clan number comes from the clan's name, so it can differ from `index`. A name
    // ClanByName does not know is drawn as clan 13.
    const int c = ClanByName(clan);
    const double w = p.Width(), h = p.Height();
    // This is the same seed as the page's thumbnail in SaveRegion, so the grain of the paper
    // matches; only the accent strength differs (0.12 here, 0.15 there). Index 4 on page 3 gives
    // 8943.
    PaintWashi(p, 8900 + uint32_t(index * 10 + k), ClanAccent(c), 0.12);
    cairo_rectangle(cr, 0, 0, w, 56);
    SetColour(cr, ink::Lacquer, 0.94);
    cairo_fill(cr);
    DrawMon(cr, c, 34, 28, 17, ClanColour(c).Mix(ink::GoldLight, 0.25));
    // Index 12 is the Emperor, as kClanStories holds it, so his titles omit "of the ...".
    DrawText(cr, std::string(kPageTitles[k - 1]) + (index == 12 ? "" : " of the " + clan), w / 2, 38, Align::Centre,
             GoldTitle(24));
    const TextStyle body = Ink(17);
    // Page 5 is matched by its number. The default also catches any page number not listed,
    // besides the story page.
    switch (k) {
    case CP::kRegionCastlesPage:
        PaintCastleKeep(cr, 112, 330, 130, ink::Sumi, 0.85);
        break;
    case CP::kRegionLordPage: {  // the frame of his portrait
        const CP::Place at = CP::kRegionLordPortraitAt;
        const int s = CP::kRegionLordPortraitScale;
        // The portrait is 64 by 80 times kRegionLordPortraitScale. The frame sits 3 pixels outside
        // it on each side; at scale 2 it is 134 by 166.
        PaintGoldFrame(cr, at.x - 3, at.y - 3, 64 * s + 6, 80 * s + 6, 3);
        break;
    }
    case CP::kRegionArmyPage:  // his men
        // Seven soldiers 70 apart, from x 70 to 490. Their seeds index*7 + m make the first four
        // the same men as on the thumbnail.
        for (int m = 0; m < 7; ++m) PaintFootSoldier(cr, c, 70 + 70 * m, 244, 104, 1, uint32_t(index * 7 + m));
        break;
    case 5:  // the crest and where it is borne
        DrawMon(cr, c, 135, 230, 100, ClanColour(c));
        PaintBanner(cr, c, 262, 390, 250, uint32_t(index));
        // The explanation is wrapped into a 190-wide column centred at x 440, right of the crest
        // and banner.
        Wrapped(cr, "The crest of the " + clan + ", painted on the banners its men carry into battle and flown over "
                    "its castles on the map of the land.", 440, 170, 190, body, 24);
        break;
    default:  // the story
        PaintSeal(cr, w - 60, h - 56, 60, c, 0.8);
        Wrapped(cr, kClanStories[index], w / 2, 104, w - 90, Ink(18), 27);
        break;
    }
    cairo_rectangle(cr, 2, 2, w - 4, h - 4);
    SetColour(cr, ink::GoldDark);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

// The region of clan index 1..13 (the world file names one for each).
void SaveRegion(const KitContext& kit, int index) {
    // Saves the region's main picture, then a thumbnail for each page and, for every page after
    // the first, its large view.
    const std::string clan = kClanNames[index];
    const int c = ClanByName(clan);
    {
        Scene s;
        s.title = "The Lands of the " + clan;
        s.line = "Click to return to the map";
        // The place follows index % 3: 0 gives a castle, 1 a field and 2 a river. Odd indices are
        // painted by day and even ones at dawn. Index 5 gives a river by day.
        s.place = index % 3 == 0 ? Place::Castle : index % 3 == 1 ? Place::Field : Place::River;
        s.hour = index % 2 ? Hour::Day : Hour::Dawn;
        s.act = Act::Arrival;
        // The same clan stands on both sides, so the arrival shows only its own men.
        s.a = s.b = c;
        s.seed = 8800 + uint32_t(index);
        SaveSceneSprite(kit, "Pictures\\" + RegionPictureName(index, 0) + ".giz", CP::kRegionPictureSize.width,
                        CP::kRegionPictureSize.height, s);
    }
    // A page as its thumbnail on the row.
    for (int k = 1; k <= CP::kRegionPages; ++k) {
        Picture p(CP::kRegionPageSize.width, CP::kRegionPageSize.height, true);
        cairo_t* cr = p.cr();
        // The same seed as the large view of this page in PaintPageView.
        PaintWashi(p, 8900 + uint32_t(index * 10 + k), ClanAccent(c), 0.15);
        const double w = CP::kRegionPageSize.width, h = CP::kRegionPageSize.height;
        switch (k) {
        case 1: PaintLandscape(cr, 0, 0, w, h, 30, 90, 0.25, 8950 + uint32_t(index)); break;
        case 2: PaintCastleKeep(cr, w / 2, 96, 70, ink::Sumi, 0.9); break;
        case 3:  // the game puts the lord's face here, in this frame
            // A frame 68 by 84 leaves 2 pixels around the 64 by 80 face the game draws at
            // kRegionLordFaceAt.
            PaintGoldFrame(cr, CP::kRegionLordFaceAt.x - 2, CP::kRegionLordFaceAt.y - 2, 68, 84, 2);
            break;
        case 4:
            for (int m = 0; m < 4; ++m) PaintFootSoldier(cr, c, 30 + 32 * m, 96, 44, 1, uint32_t(index * 7 + m));
            break;
        case 5: DrawMon(cr, c, w / 2, 58, 40, ClanColour(c).Mix(ink::Sumi, 0.2)); break;
        default: PaintSeal(cr, w / 2, 58, 56, c, 0.9); break;
        }
        // A lacquer strip 28 high along the bottom carries the page's title, with its baseline 9
        // above the edge.
        cairo_rectangle(cr, 0, h - 28, w, 28);
        SetColour(cr, ink::Lacquer, 0.9);
        cairo_fill(cr);
        DrawText(cr, kPageTitles[k - 1], w / 2, h - 9, Align::Centre, GoldTitle(15));
        cairo_rectangle(cr, 1, 1, w - 2, h - 2);
        SetColour(cr, ink::GoldDark);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        Save(kit, RegionPictureName(index, k), p, PictureFormat::Giz8Dithered);
        // The first page's picture is the region's own, drawn above.
        if (k == 1) continue;
        Picture large(CP::kRegionViewSize.width, CP::kRegionViewSize.height, true);
        PaintPageView(large, index, k);
        // RegionViewName builds the view's file name from the names of the region and the page,
        // and from k.
        Save(kit, CP::RegionViewName(RegionPictureName(index, 0), RegionPictureName(index, k), k), large,
             PictureFormat::Giz8Dithered);
    }
}

// Both layouts get the indigo paper, waves and frame. Only layouts wider than 1024 get the pages'
// panel and the picture's shadow, at the fixed unscaled positions of CampaignPictures.
void DrawRegionBackground(Picture& p, const ScreenLayout& L) {
    cairo_t* cr = p.cr();
    const double W = p.Width(), H = p.Height(), s = L.s();
    PaintWashi(p, 8990, ink::Indigo.Mix(ink::Washi, 0.6), 0.2);
    PaintWaves(cr, 0, 0, W, H, 24 * s, ink::Indigo, 0.1);
    if (L.width > 1024) {
        // The pages' panel, and a shadow where the region's picture lies.
        const CP::Box& panel = CP::kRegionPanel;
        PaintLacquerPanel(cr, panel.left, panel.top, panel.right - panel.left, panel.bottom - panel.top, 10, 3,
                          ink::Lacquer, 0.9);
        const CP::Place& at = CP::kRegionPictureAt[1];
        // The shadow is the region picture's size, offset 6 right and 8 down from
        // kRegionPictureAt[1], the entry this wide branch uses.
        RoundedRect(cr, at.x + 6, at.y + 8, CP::kRegionPictureSize.width, CP::kRegionPictureSize.height, 10);
        SetColour(cr, ink::Sumi, 0.25);
        cairo_fill(cr);
    }
    PaintGoldFrame(cr, 8 * s, 8 * s, W - 16 * s, H - 16 * s, 5 * s);
}

}  // namespace
}  // namespace kit

// Saves the setting background for both layouts. Per layout it saves the five campaign buttons and
// the three level buttons, sized for that layout, with labels at 0.4 and 0.42 of the button
// height. Begin and Cancel are saved once, for all layouts. The maps and text cards follow.
KIT_GENERATOR(CampaignSetting) {
    using namespace kit;
    SaveForBothLayouts(kit, "Pictures\\", CampaignPictures::kSettingBackground, PictureFormat::Giz8Dithered,
                       DrawSettingBackground);
    for (const ScreenLayout& L : kLayouts) {
        const int li = CampaignPictures::LayoutIndex(L.width);
        const auto cb = CampaignPictures::kCampaignButtonSize[li], lb = CampaignPictures::kLevelButtonSize[li];
        for (int n = 0; n < 5; ++n)
            SavePlaqueButton(kit, "Pictures\\Cmb\\", L.prefix + std::string(CampaignPictures::kCampaignButtons[n]), cb.width,
                             cb.height, CampaignPictures::kCampaignTitles[n], PlaqueKind::Lacquer, cb.height * 0.4);
        // Lacquer, as the campaigns: the chosen level shows the red beneath,
        // plain to see beside the other two.
        const char* levels[3] = {"Easy", "Normal", "Hard"};
        for (int n = 0; n < 3; ++n)
            SavePlaqueButton(kit, "Pictures\\Cmb\\", L.prefix + std::string(CampaignPictures::kLevelButtons[n]), lb.width,
                             lb.height, levels[n], PlaqueKind::Lacquer, lb.height * 0.42);
    }
    const auto big = CampaignPictures::kBigButtonSize;
    SavePlaqueButton(kit, "Pictures\\Cmb\\", CampaignPictures::kSettingOk, big.width, big.height, "Begin",
                     PlaqueKind::Vermilion, 22);
    SavePlaqueButton(kit, "Pictures\\Cmb\\", CampaignPictures::kSettingCancel, big.width, big.height, "Cancel",
                     PlaqueKind::Lacquer, 22);
    SaveCampaignMaps(kit);
    SaveCampaignTexts(kit);
}

// Five title backgrounds, each for both layouts. The lambda captures n by value, so each call
// paints its own campaign.
KIT_GENERATOR(NewCampaignTitles) {
    using namespace kit;
    for (int n = 1; n <= 5; ++n)
        SaveForBothLayouts(kit, "Pictures\\", CampaignPictures::NewCampaignBackground(n), PictureFormat::Giz8Dithered,
                           [n](Picture& p, const ScreenLayout& L) { DrawNewCampaign(p, L, n); });
}

// The load screen's background for both layouts, then the twelve slot buttons and the dialog's
// background.
KIT_GENERATOR(CampaignLoading) {
    using namespace kit;
    SaveForBothLayouts(kit, "Pictures\\", CampaignPictures::kLoadScreenBackground, PictureFormat::Giz8Dithered,
                       DrawLoadScreen);
    SaveLoadSlots(kit);
    SaveLoadDialog(kit);
}

KIT_GENERATOR(RegionScreen) {
    using namespace kit;
    SaveForBothLayouts(kit, "Pictures\\", CampaignPictures::kRegionBackground, PictureFormat::Giz8Dithered,
                       DrawRegionBackground);
    // Every clan from 1 to kClanCount gets its region. SaveRegion reads kClanStories, whose
    // entries run from 1 to 13, so kClanCount must stay within that range.
    for (int c = 1; c <= kClanCount; ++c) SaveRegion(kit, c);
}

