// The story events of the campaign: one scene for every event's picture,
// and for every event that asks the player, a scene for each answer. The
// stems come from the campaign's own event table, so a renamed person or
// stage renames the picture with it.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Animate/CampaignPictureNames.h"
#include "core/WorldNames.h"
#include "tools/mkdata/CampaignScenes.h"
#include "tools/mkdata/Kit.h"
#include "tools/mkdata/Style.h"
#include "world/EventMedia.h"

namespace kit {
namespace {

using CP = CampaignPictures::Size;

// Clan numbers of the story.
enum { Velmor = 1, Karsin, Dorneth, Lask, Zem, Wenmarch, Sabe, Quarnith, Ruel, Feyrond, Monks, Emperor, Nobody };

// One event's art, keyed by its event number: the scene of the event's own picture and, for an
// event that asks, the scenes shown after the player answers No or Yes; the two-scene constructor
// leaves no and yes default-constructed.
struct EventArt {
    EventArt(int n, Scene s) : number(n), scene(std::move(s)) {}
    EventArt(int n, Scene s, Scene answerNo, Scene answerYes)
        : number(n), scene(std::move(s)), no(std::move(answerNo)), yes(std::move(answerYes)) {}
    int number;
    Scene scene, no, yes;  // the answers only for an event that asks
};

// "Family, Given" as the story speaks of a lord: "Given Family".
std::string Spoken(const char* full) {
    // Only the first ", " splits the name, e.g. "Family, Given": the comma is found at 6,
    // substr(8) gives "Given", and the result is "Given Family"; a name without ", " comes back
    // unchanged.
    const std::string s = full;
    const size_t comma = s.find(", ");
    return comma == std::string::npos ? s : s.substr(comma + 2) + " " + s.substr(0, comma);
}

// Builds a scene from its text, setting and two clan numbers; fields not set here, such as the
// seed and the question mark, keep Scene's defaults until SaveScene or SaveQuestion sets them.
Scene S(const std::string& title, const std::string& line, Place place, Hour hour, Act act, int a, int b) {
    Scene s;
    s.title = title;
    s.line = line;
    s.place = place;
    s.hour = hour;
    s.act = act;
    s.a = a;
    s.b = b;
    return s;
}

// The stages' places as the warnings and time-outs show them.
struct StageLook {
    // The key that LookOf matches against the words of the warning and time-out tables.
    const char* word;
    // The land's name as it reads inside a sentence ("the Dorneth lands"); title is the shorter
    // form for headings.
    const char* land;
    const char* title;
    Place place;
    Hour hour;
};
const StageLook kStageLooks[] = {
    {"shinano", "Shinano", "Shinano", Place::Field, Hour::Day},
    {"n_shinano", "Northern Shinano", "Northern Shinano", Place::River, Hour::Dawn},
    {"echigo", "Echigo", "Echigo", Place::Pass, Hour::Snow},
    {"surugu", "Surugu", "Surugu", Place::Castle, Hour::Day},
    {"dorneth", "the Dorneth lands", "Dorneth", Place::Field, Hour::Dusk},
    {"mikawa", "Mikawa", "Mikawa", Place::Castle, Hour::Dusk},
    {"retreat", "the road home", "The Retreat", Place::Pass, Hour::Dusk},
    {"kyoto", "the road to Kyoto", "The Road to Kyoto", Place::Temple, Hour::Day},
};
// Linear search over kStageLooks; a word that matches no entry quietly gets the first entry's look
// (Shinano, field, day) instead of failing.
const StageLook& LookOf(const std::string& word) {
    for (const StageLook& l : kStageLooks)
        if (word == l.word) return l;
    return kStageLooks[0];
}

// Collects the art for every event the story pictures; the list has no entries for 29, 31 and 51,
// so those events get no scene here.
std::vector<EventArt> StoryArt() {
    // Computed once because several of the first events speak the Velmor lord's name in their
    // lines.
    const std::string velmorLord = Spoken(kLeaderNames[Velmor]);
    std::vector<EventArt> art = {
        {1, S("March on Echigo?", "Lord " + velmorLord + " weighs a strike at the Karsin homeland", Place::Camp, Hour::Day, Act::Council, Velmor, Karsin),
         S("The Army Stays in Kai", "The council keeps the clan's strength at home", Place::Castle, Hour::Dusk, Act::Hourglass, Velmor, Karsin),
         S("North into Echigo", "The Velmor host takes the snowy passes toward Echigo", Place::Pass, Hour::Snow, Act::Arrival, Velmor, Karsin)},
        {2, S("A Marriage Is Offered", "The Quarnith offer the hand of " + Spoken(kConsortName), Place::Hall, Hour::Day, Act::Plea, Velmor, Quarnith),
         S("The Offer Is Refused", "The Quarnith envoys ride home with their offer", Place::Field, Hour::Dusk, Act::Homeward, Quarnith, Velmor),
         S("The Wedding at Iwadono", "Lord " + velmorLord + " weds " + Spoken(kConsortName), Place::Hall, Hour::Night, Act::Marriage, Velmor, Quarnith)},
        {3, S("A Double for the Lord?", "The generals would seek a man to wear the lord's face", Place::Hall, Hour::Dusk, Act::Council, Velmor, Velmor),
         S("No Double Is Sought", "The lord will face his fortune as himself", Place::Hall, Hour::Day, Act::Alliance, Velmor, Velmor),
         S("The Double Is Found", "A man who might be the lord's twin kneels at Iwadono", Place::Hall, Hour::Night, Act::Double, Velmor, Velmor)},
        {4, S("Use the Double?", "The lord's double waits for his orders", Place::Hall, Hour::Night, Act::Double, Velmor, Velmor),
         S("The Lord Rides Out Himself", "The double is sent away and the lord takes the field", Place::Field, Hour::Dawn, Act::Arrival, Velmor, Velmor),
         S("The Double Takes the Seat", "Behind the curtain the double sits in the lord's place", Place::Camp, Hour::Dusk, Act::Double, Velmor, Velmor)},
        {5, S("The Double Is Discovered", "The generals find a stranger in their lord's armour", Place::Hall, Hour::Day, Act::Unmasked, Velmor, Velmor)},
        {6, S("Death of the Karsin Lord", Spoken(kLeaderNames[Karsin]) + " dies in his castle in Echigo", Place::Hall, Hour::Night, Act::Deathbed, Karsin, Karsin)},
        {7, S("Karsin Asks for Help", Spoken(kKarsinHeirName) + " sends his envoy to Kai", Place::Camp, Hour::Day, Act::Plea, Velmor, Karsin),
         S("The Plea Goes Unanswered", "The Karsin envoy returns north alone", Place::Pass, Hour::Snow, Act::Homeward, Karsin, Velmor),
         S("Velmor Rides to His Aid", "The Velmor host marches to stand beside the Karsin heir", Place::Field, Hour::Day, Act::Arrival, Velmor, Karsin)},
        {8, S("An Alliance with Dorneth?", "The Dorneth lord proposes a pact against his rivals", Place::Camp, Hour::Day, Act::Plea, Velmor, Dorneth),
         S("Dorneth Is Rebuffed", "The two houses part as wary neighbours", Place::Field, Hour::Dusk, Act::Standoff, Velmor, Dorneth),
         S("The Pact with Dorneth", "Velmor and Dorneth share the cup of alliance", Place::Camp, Hour::Dusk, Act::Alliance, Velmor, Dorneth)},
        {9, S("Dorneth Attacks Zem", "The Dorneth army crosses into the Zem lands", Place::Field, Hour::Dawn, Act::Clash, Dorneth, Zem)},
        {10, S("Zem Ambushes Dorneth", "Zem troops fall on the Dorneth column in a narrow pass", Place::Pass, Hour::Dusk, Act::Ambush, Zem, Dorneth)},
        {11, S("Break with Dorneth?", "Some generals urge the clan to turn on its ally", Place::Hall, Hour::Dusk, Act::Council, Velmor, Dorneth),
         S("Faith Is Kept with Dorneth", "The pact stands and the cups are filled again", Place::Hall, Hour::Night, Act::Alliance, Velmor, Dorneth),
         S("The Pact Is Broken", "Velmor casts off its alliance with Dorneth", Place::Camp, Hour::Day, Act::Betrayal, Velmor, Dorneth)},
        {12, S("A League Against Zem", "The houses of the west would bind together against Zem", Place::Camp, Hour::Day, Act::Plea, Velmor, Feyrond),
         S("Velmor Stands Apart", "The league will fight Zem without the Velmor banners", Place::Castle, Hour::Day, Act::Hourglass, Velmor, Zem),
         S("Velmor Joins the League", "Velmor pledges its army against the Zem lord", Place::Hall, Hour::Day, Act::Alliance, Velmor, Feyrond)},
        {13, S("The League Without Velmor", "Feyrond and the Warrior Monks swear alliance against Zem", Place::Temple, Hour::Dusk, Act::Alliance, Feyrond, Monks)},
        {14, S("The Battle of Anegawa", "Zem and Ruel meet across the Anegawa river", Place::River, Hour::Dawn, Act::Clash, Zem, Ruel)},
        {15, S("Anegawa: the League Alone", "Without Velmor the league is beaten at the river", Place::River, Hour::Dusk, Act::Victory, Zem, Feyrond)},
        {16, S("The Fall of Ruel", "Zem takes and burns the Ruel castle", Place::Castle, Hour::Day, Act::Burning, Zem, Ruel)},
        {17, S("Ruel Falls Alone", "No ally came: the Ruel castle burns in the night", Place::Castle, Hour::Night, Act::Burning, Zem, Ruel)},
        {18, S("The Fall of Feyrond", "Zem storms Azuchi and the Feyrond house is ended", Place::Castle, Hour::Dusk, Act::Siege, Zem, Feyrond)},
        {19, S("Feyrond Falls Alone", "Without Velmor the Feyrond castle is put to the torch", Place::Castle, Hour::Night, Act::Burning, Zem, Feyrond)},
        {20, S("The Death of the Emperor", "The court mourns; Zem stands guard over the capital", Place::Hall, Hour::Night, Act::Deathbed, Emperor, Zem)},
        {21, S("Zem Holds the Capital", "With the Emperor dead, Zem troops march into Kyoto", Place::Temple, Hour::Dusk, Act::Arrival, Zem, Emperor)},
        {22, S("The Fall of the Warrior Monks", "Zem burns the monks' mountain temples", Place::Temple, Hour::Night, Act::Burning, Zem, Monks)},
        {23, S("The Monks Stand Alone", "The temple army fights Zem on its own and is scattered", Place::Temple, Hour::Day, Act::Victory, Zem, Monks)},
        {24, S("Murder at Honoji", "The Zem lord is slain by his own men at the Honoji temple", Place::Temple, Hour::Night, Act::Murder, Zem, Nobody)},
        {25, S("Lask Mourns and Offers Peace", "The Lask lord is dead; his heir seeks an alliance", Place::Hall, Hour::Dusk, Act::Plea, Velmor, Lask),
         S("Lask Is Turned Away", "The two houses watch each other over the border", Place::Field, Hour::Day, Act::Standoff, Velmor, Lask),
         S("Alliance with the Lask Heir", "Velmor and Lask pledge friendship at the funeral's end", Place::Hall, Hour::Night, Act::Alliance, Velmor, Lask)},
        {26, S("Lask Seeks an Alliance", "An envoy of Lask arrives in the Velmor camp", Place::Camp, Hour::Dawn, Act::Plea, Velmor, Lask),
         S("The Lask Envoy Departs", "The alliance is refused and the envoy goes home", Place::Pass, Hour::Day, Act::Homeward, Lask, Velmor),
         S("Velmor and Lask Allied", "The pledge is sealed before both clans' curtains", Place::Camp, Hour::Day, Act::Alliance, Velmor, Lask)},
        {27, S("1543: The First Rifle", "Foreign traders bring the matchlock to the southern islands", Place::Coast, Hour::Day, Act::Ship, Nobody, Nobody)},
        {28, S("1549: Rifles in Battle", "For the first time, rifles fire on a field of Japan", Place::Field, Hour::Day, Act::Volley, Sabe, Zem)},
        {30, S("Rebellion in Velmor", "Generals of the clan rise against their lord", Place::Hall, Hour::Night, Act::Revolt, Velmor, Velmor),
         S("Mercy for the Rebels", "The lord pardons the rebels and takes their oath anew", Place::Hall, Hour::Day, Act::Council, Velmor, Velmor),
         S("The Rebellion Is Crushed", "Loyal troops scatter the rebels in the field", Place::Field, Hour::Dusk, Act::Victory, Velmor, Nobody)},
    };
    // The deaths of the leaders, events 32..39.
    const int deathClans[8] = {Karsin, Wenmarch, Velmor, Zem, Quarnith, Sabe, Dorneth, Lask};
    // Indexed in step with deathClans, so each lord's death gets its own setting; the three arrays
    // must stay the same length as the loop's count of 8.
    const Place deathPlaces[8] = {Place::Hall, Place::Camp, Place::Hall, Place::Temple, Place::Castle, Place::Camp, Place::Hall, Place::Castle};
    const Hour deathHours[8] = {Hour::Dusk, Hour::Night, Hour::Night, Hour::Dawn, Hour::Snow, Hour::Dusk, Hour::Day, Hour::Night};
    // Event 32 + i; e.g. i = 2 is event 34, the Velmor lord dying in the hall at night, with the
    // clan as both a and b.
    for (int i = 0; i < 8; ++i) {
        const int c = deathClans[i];
        art.push_back({32 + i, S("Death of " + Spoken(kLeaderNames[c]), "The lord of the " + std::string(kClanNames[c]) + " clan is dead",
                                 deathPlaces[i], deathHours[i], Act::Deathbed, c, c)});
    }
    // The stages' warnings, 40..47, and time-outs, 48..56.
    const char* const warnWords[8] = {"shinano", "n_shinano", "echigo", "surugu", "dorneth", "mikawa", "retreat", "kyoto"};
    // warnWords follows the order of kStageLooks, so event 40 is Shinano and event 47 the road to
    // Kyoto; every warning uses the hourglass act with Velmor on both sides.
    for (int i = 0; i < 8; ++i) {
        const StageLook& l = LookOf(warnWords[i]);
        art.push_back({40 + i, S(std::string("Time Runs Short: ") + l.title,
                                 "The campaign in " + std::string(l.land) + " must be won soon", l.place, l.hour, Act::Hourglass, Velmor, Velmor)});
    }
    // Time-outs are listed by number because they are not contiguous: 51 is absent and 48 and 50
    // share a stage.
    struct Timeout {
        int number;
        const char* word;
        const char* title;
    };
    // Each word must match an entry of kStageLooks, or LookOf falls back to Shinano's look.
    const Timeout timeouts[] = {
        {48, "n_shinano", "Northern Shinano Lost: Too Late"}, {49, "shinano", "The Shinano Campaign Ends"},
        {50, "n_shinano", "Northern Shinano: Recalled Early"}, {52, "echigo", "Withdrawal from Echigo"},
        {53, "surugu", "Withdrawal from Surugu"},            {54, "dorneth", "Dorneth Left to Its Fate"},
        {55, "mikawa", "Withdrawal from Mikawa"},            {56, "retreat", "The Retreat Is Cut Short"},
    };
    // Place comes from the stage, but the hour is set per number: 50 is dawn, 48 snow and every
    // other time-out dusk.
    for (const Timeout& t : timeouts) {
        const StageLook& l = LookOf(t.word);
        Scene s = S(t.title, "The army leaves " + std::string(l.land) + " with its task undone", l.place,
                    t.number == 50 ? Hour::Dawn : t.number == 48 ? Hour::Snow : Hour::Dusk, Act::Homeward, Velmor, Velmor);
        // The scene is copied into the art with no answer scenes, since time-outs do not ask.
        art.push_back({t.number, s});
    }
    // Event 51 shows event 48's picture.
    // The clans' ends, 57..67, and arrivals, 68 and 69.
    const int gone[11] = {Lask, Dorneth, Sabe, Zem, Wenmarch, Karsin, Quarnith, Ruel, Feyrond, Monks, Emperor};
    // One hour per clan in gone, in the same order; both arrays must hold 11 entries to match the
    // loop.
    const Hour goneHours[11] = {Hour::Dusk, Hour::Day, Hour::Night, Hour::Dusk, Hour::Snow, Hour::Dawn,
                                Hour::Night, Hour::Day, Hour::Dusk, Hour::Night, Hour::Dawn};
    // Event 57 + i; every third clan (i = 2, 5, 8: Sabe, Karsin, Feyrond) ends on a field rather
    // than at a castle, e.g. i = 2 is event 59, Sabe on the field at night.
    for (int i = 0; i < 11; ++i) {
        const int c = gone[i];
        art.push_back({57 + i, S("The End of the " + std::string(kClanNames[c]), "The " + std::string(kClanNames[c]) + " clan holds no castle any more",
                                 i % 3 == 2 ? Place::Field : Place::Castle, goneHours[i], Act::Broken, c, c)});
    }
    // The two arrivals close the list; the order of entries only sets the order pictures are saved
    // in.
    art.push_back({68, S("Wenmarch Enters the War", "The Wenmarch clan marches in from the east", Place::Field, Hour::Dawn, Act::Arrival, Wenmarch, Wenmarch)});
    art.push_back({69, S("Sabe Comes from the West", "The Sabe army lands and takes the western roads", Place::Coast, Hour::Day, Act::Arrival, Sabe, Sabe)});
    return art;
}

// The scene arrives by value, so setting its seed does not touch the entry in the art list.
void SaveScene(const KitContext& kit, const std::string& name, CP size, Scene scene, uint32_t seed) {
    scene.seed = seed;
    SaveSceneSprite(kit, "Pictures\\" + name + ".giz", size.width, size.height, scene);
}

// A question's picture: the scene with a paper plate in the corner where
// the screen sets the Yes and No buttons (in either layout, the picture
// centred on the screen); the scene's figures stand clear of it.
void SaveQuestion(const KitContext& kit, const std::string& name, Scene scene, uint32_t seed) {
    namespace CP = CampaignPictures;
    // Set on the copy before painting; question marks the scene so that its figures keep clear of
    // the answer plate.
    scene.seed = seed;
    scene.question = true;
    const CP::Size size = CP::kEventSize;
    // The event-size picture is painted here directly rather than through SaveSceneSprite, so the
    // plate can be drawn over the scene before saving.
    Picture p(size.width, size.height, true);
    PaintScene(p, scene);
    // Both screen sizes are checked because the picture is centred on either one, and the buttons'
    // screen positions differ by layout.
    const int screens[2][2] = {{1024, 768}, {1280, 1024}};
    // The box starts inverted (left and top at the far edge, right and bottom at zero), so the
    // first button's edges replace it and the loop ends with the union of all four button
    // rectangles.
    double l = size.width, t = size.height, r = 0, b = 0;
    for (int li = 0; li < 2; ++li) {
        // The centred picture's offset on this screen; subtracting it turns a button's screen
        // position into picture coordinates.
        const double ox = (screens[li][0] - size.width) / 2, oy = (screens[li][1] - size.height) / 2;
        for (const CP::Place& at : {CP::kAnswerYesAt[li], CP::kAnswerNoAt[li]}) {
            l = std::min(l, at.x - ox), t = std::min(t, at.y - oy);
            r = std::max(r, at.x - ox + CP::kAnswerButtonSize.width);
            b = std::max(b, at.y - oy + CP::kAnswerButtonSize.height);
        }
    }
    cairo_t* cr = p.cr();
    // The plate ends above the scene's line of text, never over it.
    const double foot = std::min(b + 14, SceneLineTop(size.width, size.height) - 3);
    // The plate reaches 14 beyond the buttons on each side and 34 above them, leaving room for the
    // "Your answer?" line whose baseline sits 12 above the buttons; e.g. buttons spanning x 500 to
    // 700 give a plate from 486, 228 wide.
    RoundedRect(cr, l - 14, t - 34, r - l + 28, foot - (t - 34), 6);
    SetColour(cr, ink::Washi, 0.95);
    cairo_fill_preserve(cr);
    SetColour(cr, ink::Sumi, 0.7);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    TextStyle ask;
    ask.face = Face::SerifBold;
    ask.size = 15;
    ask.fill = ink::Sumi;
    ask.fillLow = ink::Sumi;
    DrawText(cr, "Your answer?", (l + r) / 2, t - 12, Align::Centre, ask);
    // Done last so the corners are cut from the finished picture, plate included.
    RoundOffCorners(p, 10);
    SavePicture(kit, "Pictures\\" + name + ".giz", p, PictureFormat::Giz8Dithered);
}

// One pass per generator: with answers false every event with a stem gets its main picture (a
// question picture when media flags it as asking); with answers true only flagged events get their
// two result pictures, and the rest are skipped.
void SaveEvents(const KitContext& kit, bool answers) {
    for (const EventArt& e : StoryArt()) {
        const CEventMedia media(e.number);
        // The stem names the saved file; an event whose media gives an empty stem gets no picture
        // at all.
        const std::string stem = media.GetFileStem().GetString();
        if (stem.empty()) continue;
        // Seeds step by 31 per event, so the answer scenes' seeds (+1 and +2) never meet another
        // event's; e.g. event 7 uses 9217 for its picture and 9218 and 9219 for its answers.
        const uint32_t seed = 9000 + 31 * uint32_t(e.number);
        // Whether an event asks is taken from its media flag, not from whether its art entry holds
        // answer scenes.
        if (!answers && media.GetFlag()) {
            SaveQuestion(kit, stem, e.scene, seed);
        } else if (!answers) {
            SaveScene(kit, stem, CampaignPictures::kEventSize, e.scene, seed);
        } else if (media.GetFlag()) {
            // Suffix 0 names the No result and suffix 1 the Yes result, both at the smaller result
            // size.
            SaveScene(kit, stem + CampaignPictures::kEventResultSuffix[0], CampaignPictures::kEventResultSize, e.no, seed + 1);
            SaveScene(kit, stem + CampaignPictures::kEventResultSuffix[1], CampaignPictures::kEventResultSize, e.yes, seed + 2);
        }
    }
}

}  // namespace
}  // namespace kit

// Event pictures and answer pictures are two separate generators, each running one pass of
// SaveEvents.
KIT_GENERATOR(StoryEvents) { kit::SaveEvents(kit, false); }
KIT_GENERATOR(StoryEventAnswers) { kit::SaveEvents(kit, true); }
