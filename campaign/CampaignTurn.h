// CCampaignTurn: the campaign's rules between two battles, as the world map
// runs them, without drawing anything. It decides what the map shows next
// (a story event, its result, a stage's introduction, a battle, the end of
// the campaign, or nothing while it waits for the player's buttons) and
// changes the world; the screens only show what Screen() says and pass the
// player's clicks back through the Close, Answer, Fight and Rest calls.
//
// It works on the document's world and campaign and on the view's battle
// fields; it owns nothing. Every random draw goes through the counted
// generator, so the same clicks on the same world give the same world.
#pragma once

#include "world/Campaign.h"

class COrvaneDoc;
class COrvaneView;

class CCampaignTurn {
public:
    // What the world map shows while the campaign waits for the player.
    enum class Show {
        Waiting,     // the map: the fight and rest buttons are the player's
        StoryEvent,  // `event` slides in; a question when `asksChoice`
        EventResult, // the result picture of the question `event` (`answer`)
        StageIntro,  // the introduction of `stage`
        Battle,      // `battle` was made current: to the deployment
        EndScreens,  // the campaign has ended in its end state
    };
    struct Screen {
        Show show = Show::Waiting;
        int event = 0;
        bool asksChoice = false;
        bool answer = false;
        int stage = 0;
        CBattle* battle = nullptr;
    };
    // The outcome picture of the battle just fought, shown first by a step.
    struct Outcome {
        bool shown = false;
        int stage = 0, battle = 0;
        bool won = false;
    };

    // `view` receives the battles the campaign starts; it must show the
    // document `doc`.
    CCampaignTurn(COrvaneDoc& doc, COrvaneView& view) : m_doc(doc), m_view(view) {}

    // Opens campaign 1..5 from its file in the data folder (campaign 1 a
    // world file, the others saved games) at the difficulty level, with the
    // first garrisons of its start. FALSE, with the world as it was, when
    // the file cannot be read (the load has said why).
    static BOOL LoadCampaign(COrvaneDoc& doc, int campaign, int level);

    const Screen& GetScreen() const { return m_screen; }
    const Outcome& GetOutcome() const { return m_outcome; }

    // ---- The campaign step of the world map
    // The whole step after a battle: the outcome (a lost enemy attack
    // damages one of the player's castles), the passes over the generals,
    // then what comes next.
    void RunStep();
    // The step from its third part on: the next pending event, the stage
    // introduction owed, a new stage or a stage warning, else an enemy
    // attack, else the map waits.
    void Continue();
    // A story event without a question is clicked away.
    void CloseStoryEvent();
    // The answer to the question on screen.
    void Answer(bool yes);
    // The result picture or the stage introduction is clicked away.
    void CloseEventResult() { Continue(); }
    void CloseStageIntro() { Continue(); }

    // ---- The player's buttons
    // The fight button: the next battle of the chain becomes current. When
    // there is none the campaign has ended (Show::EndScreens) or, with the
    // chain broken, the map stays and says so.
    void Fight();
    // The rest button: refused now and then to a strong player (who then
    // fights at once); otherwise the year ends and the step goes on.
    // TRUE when the rest was granted.
    BOOL Rest();

    // ---- After a campaign battle
    // The results screen's continue: a battle of the chain (not an enemy
    // attack) ends the year; then the end screens when the campaign is
    // over (TRUE, Show::EndScreens), else the dead leaders are replaced
    // (FALSE: the world map's step comes next, when the map is entered).
    BOOL CloseBattle();
    // CloseBattle, then the world map's step when the campaign goes on.
    void FinishBattle() {
        if (!CloseBattle()) RunStep();
    }

    // ---- The world's turn
    // The year ends: the calendar moves on, the castles produce (rifles
    // once the campaign has them) and the clans' strengths are renewed.
    void EndYear();
    // Each clan's generals get the troops of its castles, with a factor
    // from its strength; weak clans are reinforced first.
    void UpdateClanStrengths();
    // One clan's part of that year: its home castle reinforced when the
    // clan is weak (unless `reinforce` is false), then what its castles
    // hold handed to its generals, new generals named for what they cannot
    // take and the rest kept at home. The factor is taken before the castle
    // grows, from the clans as they stand at that moment.
    static void RaiseClanArmy(COrvaneDoc& doc, int clan, bool reinforce = true);
    // The factor a clan's generals get its castles' troops with, from the
    // clan's garrison size: 0.35..0.95.
    static double ClanStrengthFactor(int clan, int garrisonSize);
    // An enemy attack when a clan attacks this year (after the autosave):
    // the battle is made current; null when none attacks.
    CBattle* StartCampaignBattle();
    // The view's battle fields from a campaign battle: battle number and
    // map, the two clans, and the date of the battle in the campaign's year
    // (kept in the battle's first date as well). The default formation lists
    // are read again.
    void SetUpBattle(CBattle& battle);

private:
    CCampaign& Campaign();
    // Puts the event on screen; one that asks nothing is applied at once.
    void ShowStoryEvent(int event);
    // A new stage, a stage warning or the end; FALSE when nothing came.
    bool AdvanceCampaign();

    COrvaneDoc& m_doc;
    COrvaneView& m_view;
    Screen m_screen;
    Outcome m_outcome;
};
