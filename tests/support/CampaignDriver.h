// Plays a campaign of the data kit without a screen: the chain the world
// map runs (story events, stage introductions, the battle decision, the
// results, the year's end), fed by a script of the player's moves:
//   W / L   the battle on hand (or the next one, from the map) is won / lost
//   R       rest a year (from the map)
//   Y / N   the answer to the question on screen
// Pictures that only wait for a click are clicked away. Every move leaves a
// line in the log, and after every move the campaign can be stored.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "campaign/CampaignTurn.h"
#include "core/Random.h"
#include "shell/OrvaneDoc.h"
#include "shell/OrvaneView.h"
#include "tests/support/TestFolders.h"

class CCampaignDriver {
public:
    using Show = CCampaignTurn::Show;

    // Campaign 1..5 of the kit at the level, with the counted generator
    // seeded.
    CCampaignDriver(int campaign, int level = 2, uint32_t seed = 7)
        : m_doc(KitFolder().string().c_str()), m_turn(m_doc, m_view) {
        m_doc.AddView(&m_view);
        m_view.PlayKind = 2;
        GameSrand(seed);
        RandCallCount = 0;
        m_loaded = CCampaignTurn::LoadCampaign(m_doc, campaign, level);
        // Campaign 1 runs its first step on the map; the saved games do not.
        if (m_loaded && campaign == 1) m_turn.RunStep();
    }
    ~CCampaignDriver() { m_doc.RemoveView(&m_view); }

    bool Loaded() const { return m_loaded; }
    COrvaneDoc& Doc() { return m_doc; }
    CCampaign& Campaign() { return m_doc.m_campaign; }
    CCampaignTurn& Turn() { return m_turn; }
    COrvaneView& View() { return m_view; }
    const std::vector<std::string>& Log() const { return m_log; }
    bool Ended() const { return m_turn.GetScreen().show == Show::EndScreens; }

    // Clicks away what needs no move, then makes the script's next move.
    // False when the script does not fit what is on screen or has run out.
    bool Play(char move) {
        SettleClicks();
        const CCampaignTurn::Screen& s = m_turn.GetScreen();
        switch (s.show) {
        case Show::StoryEvent:
            if (move != 'Y' && move != 'N') return Fail(move, "a question");
            Note("answer " + std::to_string(s.event) + (move == 'Y' ? " yes" : " no"));
            m_turn.Answer(move == 'Y');
            break;
        case Show::Battle:
            if (move != 'W' && move != 'L') return Fail(move, "an enemy attack");
            Battle(move == 'W');
            break;
        case Show::Waiting:
            if (move == 'R') {
                Note(std::string(m_turn.Rest() ? "rest" : "rest refused"));
                if (Ended()) Note("end " + std::to_string(m_turn.GetScreen().stage));
            } else if (move == 'W' || move == 'L') {
                m_turn.Fight();
                if (m_turn.GetScreen().show != Show::Battle) return Fail(move, "a battle to fight");
                Battle(move == 'W');
            } else {
                return Fail(move, "the map");
            }
            break;
        case Show::EndScreens: return Fail(move, "nothing: the campaign has ended");
        default: return Fail(move, "a picture");
        }
        SettleClicks();
        return true;
    }

    bool PlayScript(const std::string& script, const std::function<void()>& afterEachMove = {}) {
        for (char move : script) {
            if (move == ' ') continue;
            if (!Play(move)) return false;
            if (afterEachMove) afterEachMove();
        }
        return true;
    }

    // The clan index of a castle's owner (0 when no campaign clan owns it).
    int OwnerOf(const char* castle) {
        CCastle* c = m_doc.m_castles.FindByName(castle);
        if (c == nullptr) return -1;
        for (int k = 1; k <= 13; ++k)
            if (Campaign().Slot(k) == c->owner) return k;
        return 0;
    }

private:
    void SettleClicks() {
        for (int guard = 0; guard < 500; ++guard) {
            const CCampaignTurn::Screen& s = m_turn.GetScreen();
            if (s.show == Show::StoryEvent && !s.asksChoice) {
                Note("event " + std::to_string(s.event));
                m_turn.CloseStoryEvent();
            } else if (s.show == Show::EventResult) {
                m_turn.CloseEventResult();
            } else if (s.show == Show::StageIntro) {
                Note("stage " + std::to_string(s.stage));
                m_turn.CloseStageIntro();
            } else {
                return;
            }
        }
        ADD_FAILURE() << "the campaign's pictures never end";
    }

    void Battle(bool won) {
        CCampaign& c = Campaign();
        const int stage = c.m_nBattleStage, battle = c.m_nBattle;
        CBattleSummary player, enemy;
        player.won = won ? 1 : 0;
        player.figure = 100 + int(c.m_lstHistory.GetCount());
        player.record.c12 = won ? 2 : 0;
        enemy.record.c18 = won ? 40 : 5;
        c.CreateStageBattle(player, enemy, 0, 1);
        Note("battle " + std::to_string(stage) + "/" + std::to_string(battle) + (won ? " won" : " lost") + " in " +
             std::to_string(c.m_nYear));
        m_turn.FinishBattle();
        if (Ended()) Note("end " + std::to_string(m_turn.GetScreen().stage));
    }

    bool Fail(char move, const char* wanted) {
        ADD_FAILURE() << "move '" << move << "' while the campaign shows " << wanted << " (year "
                      << Campaign().m_nYear << ")";
        return false;
    }
    void Note(const std::string& line) { m_log.push_back(line); }

    COrvaneDoc m_doc;
    COrvaneView m_view;
    CCampaignTurn m_turn;
    bool m_loaded = false;
    std::vector<std::string> m_log;
};
