// The campaign's story pictures as composed scenes: a place (a field, a
// castle, a lord's hall, a temple, a coast, a river, a mountain pass, a
// camp), an hour of the day, the clans who take part and what happens
// between them, painted in the kit's ink-and-lacquer style under a lacquer
// title band. The story events, their answers, the stages' introductions and
// the battles' descriptions are all scenes of this one painter, so the
// campaign reads as one hand's work.
#pragma once

#include <cstdint>
#include <string>

#include "tools/mkdata/Style.h"

namespace kit {

enum class Place { Field, Castle, Hall, Temple, Coast, River, Pass, Camp };
enum class Hour { Dawn, Day, Dusk, Night, Snow };

// What happens. `a` is the acting clan, `b` the other one.
enum class Act {
    Council,      // a lord and his generals bent over a map of the march
    Alliance,     // two lords sharing the cup before their curtains
    Betrayal,     // the cup broken, a sword drawn
    Marriage,     // a lord and his bride under lanterns
    Plea,         // a messenger of b kneels before a's lord
    Double,       // a's lord and his double side by side
    Unmasked,     // generals stand about the double, one points
    Deathbed,     // a lord laid out, incense rising, banners lowered
    Murder,       // a temple burning at night, a fallen lord
    Clash,        // a's army meets b's head on
    Ambush,       // a on the ridges falls on b's column below
    Siege,        // a's army before b's castle
    Burning,      // b's castle burns, a's banners about it
    Arrival,      // a's column comes over the hills, banners high
    Broken,       // b's banner broken before its empty castle
    Ship,         // a foreign ship at anchor, a man holding a rifle
    Volley,       // a's riflemen fire on b's horsemen
    Revolt,       // a's own men turned against their lord
    Hourglass,    // a's army waits while the incense burns low
    Homeward,     // a's army marching away, banners furled
    Victory,      // a's banners over the field, b's fleeing
    Standoff,     // a's and b's armies drawn up across the field
};

struct Scene {
    std::string title;
    std::string line;  // who, where, what: one line under the picture
    Place place = Place::Field;
    Hour hour = Hour::Day;
    Act act = Act::Clash;
    int a = 1, b = 13;  // clan numbers of the kit's style
    // A second clan that marches with a (or with b) where either may be
    // met: its men and crest stand beside the first's. 0: none.
    int a2 = 0, b2 = 0;
    uint32_t seed = 1;
    // A question's picture: its right middle (about 0.57..0.86 of the
    // width, from the middle down) is the answer plate's, so the figures
    // stand left of it, with at most a banner or one figure beyond it.
    bool question = false;
};

// Paints the whole scene into an opaque picture of any size (the figures
// scale with its height), title band and frame included.
void PaintScene(Picture& p, const Scene& scene);
// Where, in a scene `height` high and `width` wide, the paper strip of its
// line of text begins (its rim included): what is laid over the scene ends
// above it.
double SceneLineTop(double width, double height);

// Paints a scene as a picture the screens show as a sprite (its corners
// rounded off and clear, 8-bit with its own palette) and saves it under a
// game file name.
void SaveSceneSprite(const KitContext& kit, const std::string& gameName, int width, int height, const Scene& scene);

// Clears the corners of an alpha picture outside a rounded rectangle: the
// rounded card every sprite picture of the campaign is cut to.
void RoundOffCorners(Picture& p, double radius);

// Small ink marks the campaign's painters share: a stroke with round ends,
// a filled disc, and an ellipse added to the path.
void InkLine(cairo_t* cr, double x0, double y0, double x1, double y1, double width, const Rgb& c, double alpha = 1.0);
void InkDisc(cairo_t* cr, double x, double y, double r, const Rgb& c, double alpha = 1.0);
void EllipsePath(cairo_t* cr, double x, double y, double rx, double ry);

// The clan number of the kit's style for a clan name ("Warrior Monks"),
// 13 (Independent) for a name it does not know.
int ClanByName(const std::string& name);

}  // namespace kit
