// What the results screen writes under its panels and divisions, and how a
// commander's award turns into skill.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/afx/Afx.h"
#include "Units/Unit.h"
#include "ui/BattleResults.h"

class CPerson;

// The four figures under a division on the results screen, one "%5d" a
// line: the men it led (leaders included), those it lost, the flags and
// the heads its battalions took.
std::string DivisionFigures(const CSideResultEntry& entry);

// The men a division lost as its battalion table crosses them out: every
// leader and man of its battalions the battle booked lost or fled
// (CUnit::GetBookedFate), as its clan is charged for them.
int DivisionMenLost(const CSideResultEntry& entry);

// The texts the results screen wrote last, each with the rectangle it
// covers: the winner's line, the player's column, the enemy's column, each
// division's figures and their labels. Emptied when the screen is left.
const std::vector<std::pair<std::string, CRect>>& ResultScreenTexts();

// A commander's award spent on his skill, a level at a thirtieth of his
// arm's price (kSkillPrices). His first level (skills[0] of his working
// table) rises to kFirstSkillCap while the points last; what is left buys
// up to kFurtherSkillLevels further levels, each one point on one of his
// figures of the arm, chosen by two draws: random % 11 under
// kArmAttributeRoll puts it on his arm's attribute, else on a missile
// arm's aim (traits[4]) or, by the coin, his leadership or his protection
// (traits[1], traits[2]). A loss of a level's price or more takes one such
// level away, chosen alike: one a battle, so a single lost fight does not
// undo a career, and never his first level. Figures stay within 1..99.
// Each level moves the figure in his working table and in the table he
// keeps (baseTableB), so it is still his after the next battle's set-up
// rebuilds the working table from his record, and it travels wherever he
// is stored: his army's slot, the army file the other player reads.
// The draws come from the view's own stream when it has one, else from
// the counted generator. Returns the levels gained, negative for one lost.
inline constexpr int kSkillPrices[5] = {300, 450, 360, 330, 600};  // by arm
inline constexpr int kFirstSkillCap = 40, kFurtherSkillLevels = 10, kArmAttributeRoll = 4;
int SpendAwardOnSkills(CPerson& commander, int kind, int points);

// A division's casualty figure on its commander's scale: a general fields
// about a quarter of his troops as men, and the battle books them one a
// man, so each man struck down or lost stands for this many of his troops.
inline constexpr int kTroopsPerMan = 4;
