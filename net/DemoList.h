// The demos a player can choose from: those he recorded, in the user's data
// folder, and those that come with the data kit (read only), each with the
// description line of its file.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/String.h"

struct CDemoEntry {
    CString file;         // a path the game's files resolve
    CString description;  // the file's description line; for a damaged one what the list shows
    // What the list shows: the description, followed by the file's name
    // ("(demo03)") when another demo has the same description (letter case
    // aside), as two battles of one session do; a demo of the kit's always
    // by its name as the game's ("(game's demo00)"), so that the player
    // tells his own from those that came with the game.
    CString label;
    bool shipped = false;  // one of the kit's: never deleted
    CString damage;        // why the file is no demo the game can play; empty for a demo
    bool Damaged() const { return !damage.IsEmpty(); }
};

// Why the file `path` cannot be played as a demo, or empty when its set-up
// is whole (its records are not read; a demo cut among them plays as far as
// it goes). The list shows this reason and a refused playback gives it: a
// folder, no plain file, empty, far larger than any demo, unreadable (the
// system's reason), or the set-up's own damage (DemoFile.h). A demo's
// description line goes to `description`.
CString DemoFileDamage(const std::string& path, CString& description);

// Every "demo*.dat" (any letter case) of `folders`, sorted by description
// without regard to letter case; among equal descriptions the earlier
// folder's first, and within a folder by file name. A demo gives its
// description line; a file of a demo's name that cannot be played
// (DemoFileDamage) is listed too, as "Damaged: <name> (<why>)", so that
// the player sees it rather than missing it without a word.
std::vector<CDemoEntry> CollectDemos(const std::vector<CString>& folders, const std::vector<bool>& shipped);

// Gives every entry of a sorted list its label, in at most `letters`
// letters when that is above 0. A label too long keeps its end whole (the
// "(demoNN)" that tells it from its twins, a damaged file's reason) and
// loses the middle of what comes before it to "..."; rows that the cut
// leaves alike are told apart by their files' names, a name too long for
// its row cut so as to keep the letters that tell it from the others.
void LabelDemoEntries(std::vector<CDemoEntry>& list, int letters = 0);

// Inserts `entry` after every entry whose description is not above it.
void InsertDemoSorted(std::vector<CDemoEntry>& list, CDemoEntry entry);
