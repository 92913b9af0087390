// The result a battle leaves for each side: its score, whether it won and
// what became of each of its fifteen division slots. The battle fills it
// while it runs (or the aftermath from the armies when it did not); the
// aftermath turns it into the player's points and the results screen shows
// it.
#pragma once

#include <cstdint>
#include <string>

class CPerson;
class CSprite;

// One battalion of a division's result.
struct CBattalionResult {
    CPerson* commander = nullptr;  // not owned; null when none
    int32_t kind = 0;              // 0 sword, 1 cavalry, 2 archers, 3 spears, 4 rifles
    uint8_t lost = 0;
    // Its leader fell or got away: his division no longer has him.
    uint8_t leaderLost = 0;
    // Its men (the leader apart) in three runs: those that stood, those
    // lost, those fled. The lost and the fled are what the battle cost it.
    int32_t runs[3] = {0, 0, 0};
    int32_t flagsTaken = 0;
    int32_t headsTaken[2] = {0, 0};
};

struct CSideResultEntry {
    CPerson* commander = nullptr;  // the division's general, not owned; null when none
    int32_t kind = 0;              // the division's arm: 1 cavalry, 4 riflemen, ...
    // Casualty figure: the enemy men its units struck down (killed or
    // routed) less its own men lost, counted in troops (kTroopsPerMan a
    // man); negative for a division that lost more.
    int32_t count = 0;
    int32_t menLost = 0;           // its own men lost
    int32_t flag = 0;              // set when the division kept out of the fight
    uint8_t lost = 0;              // the division was lost
    int32_t battalions = 0;        // battalions it led into the battle (0..4)
    CBattalionResult battalion[4];
    uint8_t position = 0;          // its place on the results screen's row, from 1
};

struct CSideResult {
    static constexpr int kSlots = 15;
    int32_t score = 0;
    uint8_t won = 0;
    uint8_t filled = 0;  // the battle (or the aftermath) has filled it
    int32_t divisor = 1;
    CSideResultEntry* slots[kSlots] = {};  // owned; null for an empty slot

    CSideResult() = default;
    CSideResult(const CSideResult&) = delete;
    CSideResult& operator=(const CSideResult&) = delete;
    ~CSideResult() { Clear(); }
    void Clear() {
        for (CSideResultEntry*& e : slots) {
            delete e;
            e = nullptr;
        }
        score = 0;
        won = 0;
        filled = 0;
        divisor = 1;
    }
    int Divisions() const {
        int n = 0;
        for (const CSideResultEntry* e : slots) n += e != nullptr;
        return n;
    }
    // Drops every mention of `general`, who is about to be deleted: his
    // divisions and battalions stay, led by no one.
    void Forget(const CPerson* general) {
        for (CSideResultEntry* e : slots) {
            if (!e) continue;
            if (e->commander == general) e->commander = nullptr;
            for (CBattalionResult& b : e->battalion)
                if (b.commander == general) b.commander = nullptr;
        }
    }
};

// The casualty factor of the award rules: 1.0 for a loss (n < 0), 0.15 past
// 400, else the curve through (0, 1.0), (90, 0.15), (95, 0.145),
// (220, 0.105), (310, 0.15), (400, 0.15).
double CasualtyFactor(int n);

// What the results screen writes between the panels and the row of
// divisions: a first line of who won over whom ("VICTORY OVER " or
// "DEFEAT BY " and the enemy's name, cut to 26 letters), then a column of
// five figures, each a label and "%6d" in 20 letters: the divisions the
// side led, those lost, the flags and heads its battalions took, its score.
std::string ResultFigures(const CSideResult& own, const char* enemy);

// The two lines over a battalion's row while its division is under the
// mouse: its commander's full name ("FAMILY, GIVEN") in a column of at
// least 20, never cut inside the width of the figures under it, then the
// flags and heads its battalion took.
std::string ResultLineText(const std::string& name, const CBattalionResult& record);

// The results screen's own pictures, in the view's sprite list (not owned
// here; null when not loaded): each clan's panel, the heading, the
// campaign's strength panel (or a tournament player's performance), the
// clan's button and the two line pieces of the rows and the table.
struct CResultSprites {
    CSprite* resultPanelA = nullptr;
    CSprite* resultPanelB = nullptr;
    CSprite* resultHeading = nullptr;
    CSprite* resultStrengthPanel = nullptr;
    CSprite* resultClanButton = nullptr;
    CSprite* lineHorizontal = nullptr;
    CSprite* lineVertical = nullptr;
};
