/*
 * Runs the campaign between battles and decides what the world map shows next, always by resetting
 * m_screen and then filling it. LoadCampaign opens a campaign before play starts. After a battle,
 * CloseBattle and then RunStep record the outcome and run the generals' passes, and Continue
 * chooses the next screen in a fixed order: a pending event, an owed stage intro,
 * AdvanceCampaign's stage change or warning, an enemy attack, or else waiting. Player clicks come
 * back through CloseStoryEvent, Answer, Fight and Rest, and most of these lead to Continue again.
 */
#include "campaign/CampaignTurn.h"

#include <algorithm>

#include "core/Helpers.h"
#include "core/Random.h"
#include "shell/OrvaneDoc.h"
#include "shell/OrvaneView.h"
#include "world/EventMedia.h"

CCampaign& CCampaignTurn::Campaign() { return m_doc.m_campaign; }

// A campaign number outside 1..5 falls back to 1. Campaign 1 is read as a world file, and its
// campaign record is reset and linked to the world. The others are loaded as saved games and keep
// their own record. The catalogue is built only when the file had none, and the level is stored
// before the garrisons are set up from it.
BOOL CCampaignTurn::LoadCampaign(COrvaneDoc& doc, int campaign, int level) {
    if (campaign < 1 || campaign > 5) campaign = 1;
    const CString path = doc.GetDataPath() + CCampaign::GetCampaignFileName(campaign);
    // A new campaign starts from its own beginning, whatever was played
    // before; a world file carries no campaign record.
    if (campaign == 1) {
        if (!doc.SerializeWorldFile(path, false)) return FALSE;
        doc.m_campaign.Reset();
        doc.m_campaign.LinkNations(&doc.m_castles, &doc.m_nations, &doc.m_persons);
    } else if (!doc.LoadGame(path)) {
        return FALSE;
    }
    if (doc.m_campaign.m_lstCatalogue.IsEmpty()) doc.m_campaign.BuildCatalogue(&doc.m_nations);
    doc.m_campaign.m_nLevel = level;
    doc.SetUpGarrisons(level, campaign);
    return TRUE;
}

// ---- The world's turn

double CCampaignTurn::ClanStrengthFactor(int clan, int garrisonSize) {
    // What each clan makes of its men, before its strength counts.
    static const double kBase[14] = {0.7, 0.6, 1.1, 0.4, 0.7, 0.9, 1.0, 0.8, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7};
    // A clan outside 1..13 uses kBase[0]. For example, clan 2 with garrison 30 gives (1.1 + 0.3) *
    // 0.5 = 0.7, while clan 3 with garrison 0 gives 0.2, which is clamped up to 0.35.
    const double base = kBase[(clan >= 1 && clan <= 13) ? clan : 0];
    return std::clamp((base + garrisonSize * 0.01) * 0.5, 0.35, 0.95);
}

void CCampaignTurn::RaiseClanArmy(COrvaneDoc& doc, int clan, bool reinforce) {
    // The factor is taken before the reinforcements, so it reflects the garrison as it was before
    // the castles grow.
    const double f = ClanStrengthFactor(clan, doc.GetGarrisonSize(clan));
    if (reinforce) {
        doc.ReinforceCastles(clan);
        doc.ReinforceCastles2(clan);
    }
    // The year gives the clans their troops and new generals; it names no
    // captains.
    doc.AssignGenerals(clan, f);
}

void CCampaignTurn::UpdateClanStrengths() {
    // Clans are raised one after another, so a later clan's garrison size and generals already see
    // what earlier clans changed in the document.
    for (int clan = 1; clan <= 13; ++clan) RaiseClanArmy(m_doc, clan);
}

void CCampaignTurn::EndYear() {
    CCampaign& c = Campaign();
    // The calendar moves first, so the economy and the clans' strengths are renewed for the new
    // year.
    c.AdvanceYear();
    m_doc.m_castles.UpdateEconomy(c.m_bEconomyFlag != 0);
    UpdateClanStrengths();
}

void CCampaignTurn::SetUpBattle(CBattle& battle) {
    m_view.BattleNumber = battle.battleId;
    m_view.BattleMap = battle.extraB;
    m_view.BattleClans[0] = battle.sideClan[0];
    m_view.BattleClans[1] = battle.sideClan[1];
    m_view.SetBattleDateTime(battle.timeA, battle);
    m_view.BattleDate.CopyFrom(battle.timeA);
    m_view.ReloadDefaultFormations("Default Formation Lists A.fed");
}

CBattle* CCampaignTurn::StartCampaignBattle() {
    // The autosave happens before the attack is drawn, even when no clan attacks.
    m_doc.AutoSave();
    CBattle* b = Campaign().CreateHostileAttack();
    if (b == nullptr) return nullptr;
    SetUpBattle(*b);
    Campaign().SetCurrentBattle(b);
    m_screen = Screen{};
    m_screen.show = Show::Battle;
    m_screen.battle = b;
    return b;
}

// ---- The step

void CCampaignTurn::RunStep() {
    CCampaign& c = Campaign();
    m_outcome = Outcome{};
    // A nonzero m_nBattle means a battle was just fought. It counts as won only if the last
    // history entry has flagB set, and an empty history counts as lost.
    if (c.m_nBattle != 0) {
        const bool won = !c.m_lstHistory.IsEmpty() && static_cast<CBattle*>(c.m_lstHistory.GetTail())->flagB;
        m_outcome = Outcome{true, c.m_nBattleStage, c.m_nBattle, won};
        if (c.IsEnemyAttackStage(c.m_nBattleStage, c.m_nBattle) && !won)
            m_doc.m_castles.DamageRandomCastle(c.Slot(1), 0.15);
    }
    // Both passes run on every step, whether or not a battle was fought, and always before the
    // next screen is chosen.
    c.RunSuccessionPass();
    c.RunLeaderStatePass();
    Continue();
}

void CCampaignTurn::Continue() {
    CCampaign& c = Campaign();
    m_screen = Screen{};
    // Only one event is popped per call. Each close of an event calls Continue again, which drains
    // the queue before anything else is shown.
    if (int event = c.PopPendingEvent()) {
        ShowStoryEvent(event);
        return;
    }
    // A stage reached behind pending events is introduced after them.
    if (c.m_nIntroOwed) {
        m_screen.show = Show::StageIntro;
        m_screen.stage = c.m_nIntroOwed;
        c.m_nIntroOwed = 0;
        return;
    }
    // When AdvanceCampaign set no screen, an enemy attack is tried. If none comes, the screen
    // stays Waiting for the fight and rest buttons.
    if (AdvanceCampaign()) return;
    if (StartCampaignBattle() == nullptr) m_screen = Screen{};
}

void CCampaignTurn::ShowStoryEvent(int event) {
    CEventMedia media(event);
    m_screen = Screen{};
    m_screen.show = Show::StoryEvent;
    m_screen.event = event;
    // The event media's flag decides whether the event asks a question. A question event is
    // applied only later, through Answer.
    m_screen.asksChoice = media.GetFlag();
    if (!m_screen.asksChoice) Campaign().ApplyEvent(event);
}

bool CCampaignTurn::AdvanceCampaign() {
    CCampaign& c = Campaign();
    CNextEvent next, first;
    c.GetNextEvent(next, TRUE);
    CCampaign::GetStageStart(next.stage, first);
    // An end stage counts only when its next battle is number 1.
    if (next.stage >= CCampaign::kFirstEndStage && next.stage <= CCampaign::kLastEndStage && next.battle == 1) {
        m_screen.show = Show::EndScreens;
        m_screen.stage = next.stage;
        return true;
    }
    // A new stage is entered only when the next battle is that stage's first battle and that
    // battle is nonzero. This keeps a stage from being entered twice.
    if (next.stage != c.m_nStage && next.battle == first.battle && next.battle != 0) {
        // The stage is entered now, once: its castles change hands and the
        // next battle is its first, whatever is told before it. The hand-over
        // reads the stage being left.
        c.GiveStageCastles(next.stage);
        c.m_nStage = next.stage;
        c.UpdateClanPresence();
        // An event queued by the hand-over is shown first. The intro is then owed, and Continue
        // shows it once the events are gone.
        if (int event = c.PopPendingEvent()) {
            c.m_nIntroOwed = next.stage;
            ShowStoryEvent(event);
        } else {
            m_screen.show = Show::StageIntro;
            m_screen.stage = next.stage;
        }
        return true;
    }
    // When events are queued, the first is shown and the rest follow through later Continue calls.
    // If the pop yields nothing, the screen stays Waiting but the step still ends.
    if (c.QueueStageEvents()) {
        if (int event = c.PopPendingEvent()) ShowStoryEvent(event);
        return true;
    }
    return false;
}

void CCampaignTurn::CloseStoryEvent() {
    if (m_screen.show == Show::StoryEvent && m_screen.asksChoice) return;  // it waits for an answer
    Continue();
}

void CCampaignTurn::Answer(bool yes) {
    // Answers are ignored unless a question is on screen. The choice is applied and its result
    // screen follows.
    if (m_screen.show != Show::StoryEvent || !m_screen.asksChoice) return;
    Campaign().ApplyChoiceEvent(m_screen.event, yes ? TRUE : FALSE);
    m_screen.show = Show::EventResult;
    m_screen.answer = yes;
}

// ---- Buttons

void CCampaignTurn::Fight() {
    CCampaign& c = Campaign();
    m_screen = Screen{};
    CBattle* b = c.StartNextBattle();
    // With no next battle, a finished stage goes to the end screens at the next event's stage.
    // Otherwise the map keeps Waiting and shows the error.
    if (b == nullptr) {
        if (c.IsStageOver()) {
            m_screen.show = Show::EndScreens;
            CNextEvent next;
            c.GetNextEvent(next, TRUE);
            m_screen.stage = next.stage;
        } else {
            ShowMessage("ERROR: The campaign has no battle to fight next.");
        }
        return;
    }
    SetUpBattle(*b);
    m_screen.show = Show::Battle;
    m_screen.battle = b;
}

BOOL CCampaignTurn::Rest() {
    CCampaign& c = Campaign();
    // r lies in 1..100, so r <= 20 refuses about one rest in five. This happens only when slot 1's
    // nation strength is at least 60000: for example, r = 15 with strength 70000 fights at once
    // and returns FALSE.
    const int r = CountedRand() % 100 + 1;
    if (r <= 20 && m_doc.GetNationStrength(c.Slot(1)) >= 60000) {
        Fight();
        return FALSE;
    }
    EndYear();
    // When the campaign has ended, it goes straight to the end screens, with neither Continue nor
    // the autosave.
    if (c.IsStageOver()) {
        m_screen = Screen{};
        m_screen.show = Show::EndScreens;
        CNextEvent next;
        c.GetNextEvent(next, TRUE);
        m_screen.stage = next.stage;
        return TRUE;
    }
    Continue();
    // The autosave comes after Continue, so the saved world includes the year's step.
    m_doc.AutoSave();
    return TRUE;
}

BOOL CCampaignTurn::CloseBattle() {
    CCampaign& c = Campaign();
    // An enemy attack does not end the year; only a battle of the chain does.
    if (!c.IsEnemyAttackStage(c.m_nBattleStage, c.m_nBattle)) EndYear();
    if (c.IsStageOver()) {
        m_screen = Screen{};
        m_screen.show = Show::EndScreens;
        CNextEvent next;
        c.GetNextEvent(next, TRUE);
        // After battle number 1, the end screens use the battle's own stage; otherwise they use
        // the next event's stage.
        m_screen.stage = c.m_nBattle == 1 ? c.m_nBattleStage : next.stage;
        return TRUE;
    }
    // FALSE leaves the screen Waiting. FinishBattle then runs RunStep.
    m_doc.ReplaceDeadLeaders();
    m_screen = Screen{};
    return FALSE;
}
