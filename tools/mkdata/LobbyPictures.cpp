// The two-player lobby: its background with the places where the lobby
// writes (the status strip, the list of battles, the player's name and the
// two record panels with their labels), the host and join pictures, the
// clans' small logos, the version tablet and the score column of a record.
#include <algorithm>
#include <string>

#include "Animate/LobbyPictureNames.h"
#include "core/WorldNames.h"
#include "tools/mkdata/Kit.h"
#include "tools/mkdata/Style.h"

namespace kit {
namespace {

using LobbyPictures::Rect;

// The lobby's letters are 18 pixels high; a record panel has seven lines.
constexpr int kLetterHeight = 18;
constexpr int kLetterWidth = 13;

// A sunken paper well where the lobby writes: the lobby restores the
// background under it before every drawing.
void PaintWell(cairo_t* cr, const Rect& r, double s) {
    const double x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
    PaintGoldFrame(cr, x - 6 * s, y - 6 * s, w + 12 * s, h + 12 * s, 5 * s);
    cairo_rectangle(cr, x, y, w, h);
    SetColour(cr, ink::Lacquer.Mix(ink::Indigo, 0.35), 0.88);
    cairo_fill(cr);
}

void PaintRecordPanel(cairo_t* cr, int x, int y, int right, double s) {
    const int h = 7 * kLetterHeight + 10;
    PaintLacquerPanel(cr, x - 10, y - 8, right - x + 4, h + 12, 8 * s, 3 * s, ink::Lacquer, 0.82);
    TextStyle st;
    st.face = Face::SerifBold;
    st.size = 15;
    st.fill = ink::GoldLight;
    st.fillLow = ink::Gold;
    for (int i = 0; i < 6; ++i)
        DrawText(cr, LobbyPictures::kRecordLabels[i], x + 14 * kLetterWidth, y + (i + 2) * kLetterHeight - 4,
                 Align::Right, st);
}

void DrawLobby(Picture& p, const ScreenLayout& L) {
    cairo_t* cr = p.cr();
    const double W = p.Width(), H = p.Height(), s = L.s();
    const LobbyPictures::Layout& lay = LobbyPictures::LayoutFor(L.width);
    PaintWashi(p, 1313, ink::Indigo.Mix(ink::Washi, 0.6), 0.25);
    PaintLandscape(cr, 0, 0, W, H, H * 0.36, H * 0.62, s, 1314);
    // Two banners stand for the two players, one on each side of the field,
    // below the record panels and inside the frame.
    for (int i = 0; i < 3; ++i) {
        PaintBanner(cr, 1 + i, W * (0.03 + 0.045 * i), H * 0.99, H * (0.23 - 0.02 * i), 1320 + i);
        PaintBanner(cr, 5 + i, W * (0.93 - 0.045 * i), H * 0.99, H * (0.23 - 0.02 * i), 1330 + i);
    }
    TextStyle st;
    st.face = Face::SerifBold;
    st.size = 54 * s;
    st.fill = ink::GoldLight;
    st.fillLow = ink::Gold;
    st.tracking = 6 * s;
    st.outline = 1.2 * s;
    st.outlineColour = ink::Sumi;
    DrawText(cr, "HEAD TO HEAD", W / 2, lay.player.top - 40 * s, Align::Centre, st);
    PaintWell(cr, lay.player, s);
    PaintWell(cr, lay.status, s);
    PaintWell(cr, lay.list, s);
    // The role pictures stand in lacquer niches, their word engraved above
    // the place where the lobby puts the picture.
    struct Niche {
        const Rect& r;
        int pictureY;
        const char* word;
    };
    for (const Niche& n : {Niche{lay.host, lay.hostY, "HOST"}, Niche{lay.join, lay.joinY, "JOIN"}}) {
        const Rect& r = n.r;
        PaintLacquerPanel(cr, r.left - 8 * s, r.top - 8 * s, r.right - r.left + 16 * s, r.bottom - r.top + 16 * s,
                          10 * s, 3 * s, ink::Lacquer, 0.9);
        const double wordSize = (n.pictureY - r.top) * 0.55;
        DrawEngraved(cr, n.word, (r.left + r.right) / 2.0, r.top + (n.pictureY - r.top) * 0.5 + wordSize * 0.36,
                     Face::SerifBold, wordSize, ink::GoldLight, ink::Sumi, ink::Gold, 1);
    }
    PaintRecordPanel(cr, lay.localX, lay.localY, lay.localRight, s);
    PaintRecordPanel(cr, lay.remoteX, lay.remoteY, int(W) - 12, s);
    PaintGoldFrame(cr, 4, 4, W - 8, H - 8, 6 * s);
}

// A role picture: the clan crest on a lacquer plaque, centred in its niche
// below the niche's word, where the lobby places it.
void SaveRole(const KitContext& kit, const ScreenLayout& L, const char* name, int clan) {
    const LobbyPictures::Layout& lay = LobbyPictures::LayoutFor(L.width);
    const bool host = std::string(name) == LobbyPictures::kHost;
    const Rect& area = host ? lay.host : lay.join;
    const int x = host ? lay.hostX : lay.joinX, y = host ? lay.hostY : lay.joinY;
    const int w = 2 * ((area.left + area.right) / 2 - x), h = area.bottom - y - 6;
    Picture p(w, h, true);
    cairo_t* cr = p.cr();
    PaintLacquerPanel(cr, 1, 1, w - 2, h - 2, 6, 2, ink::VermilionDark, 1.0);
    DrawMon(cr, clan, w / 2.0, h / 2.0, std::min(w, h) * 0.34, ink::GoldLight);
    FlattenOnto(p, ink::VermilionDark, 0.5);
    SavePicture(kit, std::string("Pictures\\") + L.prefix + name + ".giz", p, PictureFormat::Giz8);
}

void SaveLogo(const KitContext& kit, int clan) {
    const int n = LobbyPictures::kLogoSize;
    Picture p(n, n, true);
    cairo_t* cr = p.cr();
    cairo_arc(cr, n / 2.0, n / 2.0, n / 2.0 - 0.5, 0, 6.2832);
    SetColour(cr, ClanColour(clan));
    cairo_fill(cr);
    DrawMon(cr, clan, n / 2.0, n / 2.0, n * 0.36, ReadableOn(ink::GoldLight, ClanColour(clan)));
    FlattenOnto(p, ink::Lacquer, 0.5);
    SavePicture(kit, std::string("Pictures\\") + LobbyPictures::kLogoPrefix + kClanNames[clan] +
                         LobbyPictures::kLogoSuffix + ".giz",
                p, PictureFormat::Giz8);
}

void SaveVersion(const KitContext& kit) {
    const int w = 92, h = 24;
    Picture p(w, h, true);
    cairo_t* cr = p.cr();
    PaintLacquerPanel(cr, 1, 1, w - 2, h - 2, 5, 2, ink::Lacquer, 1.0);
    DrawEngraved(cr, "VERSION", w / 2.0, h / 2.0 + 5, Face::SerifBold, 14, ink::GoldLight, ink::Sumi, ink::Gold, 1);
    FlattenOnto(p, ink::Lacquer, 0.5);
    SavePicture(kit, std::string("Pictures\\") + LobbyPictures::kVersion + ".giz", p, PictureFormat::Giz8);
}

// The score column beside a record's six lines: a gold stud for each.
void SaveScore(const KitContext& kit) {
    const int w = 12, h = 6 * kLetterHeight;
    Picture p(w, h, true);
    cairo_t* cr = p.cr();
    for (int i = 0; i < 6; ++i) {
        cairo_arc(cr, w / 2.0, i * kLetterHeight + kLetterHeight / 2.0, 4, 0, 6.2832);
        SetColour(cr, i == 0 ? ink::Vermilion : ink::Gold);
        cairo_fill(cr);
    }
    FlattenOnto(p, ink::Lacquer, 0.5);
    SavePicture(kit, std::string("Pictures\\") + LobbyPictures::kScore + ".giz", p, PictureFormat::Giz8);
}

// The other player's pointer: the game's arrow in washi white with a
// vermilion edge, so it reads as someone else's; the curve's follower is a
// small vermilion bead. The point is the top-left pixel, as the peer sends
// its pointer's hot spot.
void SaveGhostCursors(const KitContext& kit) {
    {
        Picture p(32, 32, true);
        cairo_t* cr = p.cr();
        TraceArrowPointer(cr);
        SetColour(cr, ink::Washi, 0.9);
        cairo_fill_preserve(cr);
        SetColour(cr, ink::Vermilion);
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_stroke(cr);
        // A small mon at the tail marks it as the rival's.
        cairo_arc(cr, 23, 26, 4.5, 0, 6.2832);
        SetColour(cr, ink::Vermilion);
        cairo_fill(cr);
        cairo_arc(cr, 23, 26, 2, 0, 6.2832);
        SetColour(cr, ink::GoldLight);
        cairo_fill(cr);
        SavePicture(kit, std::string("Pictures\\") + LobbyPictures::kGhostCursor + ".giz", p, PictureFormat::Giz8);
    }
    {
        Picture p(12, 12, true);
        cairo_t* cr = p.cr();
        cairo_arc(cr, 6, 6, 4.5, 0, 6.2832);
        SetColour(cr, ink::Vermilion, 0.85);
        cairo_fill_preserve(cr);
        SetColour(cr, ink::Washi);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        SavePicture(kit, std::string("Pictures\\") + LobbyPictures::kGhostCursor2 + ".giz", p, PictureFormat::Giz8);
    }
}

}  // namespace
}  // namespace kit

KIT_GENERATOR(DualLobby) {
    using namespace kit;
    SaveForBothLayouts(kit, "Pictures\\", LobbyPictures::kBackground, PictureFormat::Giz8Dithered, DrawLobby);
    for (const ScreenLayout& L : kLayouts) {
        SaveRole(kit, L, LobbyPictures::kHost, 1);
        SaveRole(kit, L, LobbyPictures::kJoin, 4);
    }
    for (int clan = 1; clan <= 8; ++clan) SaveLogo(kit, clan);
    SaveVersion(kit);
    SaveScore(kit);
    SaveGhostCursors(kit);
}
