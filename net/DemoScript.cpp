/*
 * Plays a scripted two-player battle through the view and its recorder. StartScriptedDemo sets the
 * battle up, opens the demo and writes its scenario and armies before entering battle mode. After
 * that, GiveScriptedOrders queues each side's orders on the ticks the script names, and
 * FollowScriptedBattle now and then centres the view on the units and records that point. The
 * three functions share state only through the view: its tick, its armies and its open demo.
 */
#include "net/DemoScript.h"

#include <vector>

#include "Units/Division.h"
#include "Units/Objective.h"
#include "Units/Unit.h"
#include "army/Army.h"
#include "core/Random.h"
#include "shell/OrvaneView.h"
#include "world/Person.h"

bool StartScriptedDemo(COrvaneView& v, const CDemoScript& script, CString& error) {
    COrvaneDoc* doc = v.GetDocument();
    if (!doc) return error = "no document", false;
    const CString scenario = doc->GetDataPath() + script.scenario;
    v.BattleNumber = script.battleNumber;
    if (!v.SetupBattle(v.BattleNumber, false, scenario)) return error = "the scenario does not load", false;
    v.BattleMap = script.battleMap;
    v.BattleClans[0] = script.clans[0];
    v.BattleClans[1] = script.clans[1];
    v.BattleDate = script.date;
    v.LocalSide = 0;
    v.OtherSide = 1;
    v.IsHost = 1;
    v.LobbyName = script.names[0];
    v.OpponentName = script.names[1];
    v.BattleSeed = script.seed;
    v.ReadyBattleGenerals(v.BattleSeed);
    v.Battle.reset();
    for (int side = 0; side < 2; ++side) {
        std::vector<CPerson*> generals;
        for (POSITION pos = doc->m_persons.GetHeadPosition(); pos;) {
            CPerson* p = doc->m_persons.GetPerson(pos);
            // Only living veterans of the side's clan count, in roster order; slot i gets the i-th
            // of them.
            if (p->clan == v.BattleClans[side] && p->alive && p->IsVeteran()) generals.push_back(p);
        }
        if (int(generals.size()) < script.divisions) return error = "a clan has too few generals", false;
        CArmy& army = v.NewBattleArmy(side, 14);
        CArmyFormationList& list = v.FormationLists.army;
        if (list.IsEmpty()) return error = "no army formations", false;
        army.m_formation = list.At(list.GetHeadPosition());
        // Slots at or past script.divisions are removed: with 3 divisions, slots 0 to 2 stay, and
        // slot 0's general commands.
        for (int i = 0; i < 15; ++i) {
            if (i >= script.divisions) {
                army.RemoveDivision(i);
                continue;
            }
            army.GetDivision(i, FALSE)->CreateBattalions(generals[size_t(i)]->id, doc->m_persons);
            if (i == 0) army.SetCommander(army.GetDivision(0, FALSE)->m_general);
        }
    }
    // The captains as a battle between two machines and the playback give
    // them.
    v.RebuildNetBattleDivisions();
    v.StartDemoRecording();
    if (!v.Recording) return error = "the demo file cannot be made", false;
    // If the scenario is not copied, the demo holds only its head, so recording is stopped, which
    // also removes a file that has no records yet.
    if (!v.RecordDemoScenario(scenario)) {
        v.StopDemoRecording();
        return error = "the scenario cannot be recorded", false;
    }
    // The generator is seeded and its count cleared before the armies are written and placed, so
    // everything from here on draws from the script's seed.
    GameSrand(v.BattleSeed);
    RandCallCount = 0;
    v.RecordDemoArmies();
    v.PlaceArmyAt(0, 500, 1000, 2);
    v.PlaceArmyAt(1, 2500, 1000, 6);
    // Both armies are the players': the set-up gives each to its player,
    // as in a battle between two machines and on playback.
    v.DemoPlayback = 1;
    v.ChangeMode(MODE_BATTLE);
    v.DemoPlayback = 0;
    if (v.GameMode != MODE_BATTLE) return error = "the battle does not start", false;
    return true;
}

void GiveScriptedOrders(COrvaneView& v, const CDemoScript& script) {
    const uint32_t t = v.BattleTick;
    for (int side = 0; side < 2; ++side) {
        const bool march = t == script.marchTick[side], attack = t == script.attackTick[side];
        if (!march && !attack) continue;
        for (int id = 0; id < 15; ++id) {
            CDivision* d = v.BattleArmies[side] ? v.BattleArmies[side]->FindDivision(id) : nullptr;
            if (!d) continue;
            // When a side's march and attack ticks coincide, the march is ordered. The target x
            // lies across the field: 2100 for side 0, 900 for side 1. Each division gets its own
            // y, e.g. id 2 gets 900 + 160 = 1060.
            const int type = march ? ORDER_MOVE : ORDER_ALLOUT_ATTACK;
            v.QueueTargetOrder(d, new CObjective(type, side ? 900 : 2100, 900 + 80 * id), side, t, 255, 0, 1, 1);
        }
        // The drum as they march, the front forward as they attack.
        v.QueueUnitOrder(march ? 29 : 31, 0, 1, side, t);
    }
}

void FollowScriptedBattle(COrvaneView& v, uint32_t every) {
    if (every == 0 || v.BattleTick % every != 0) return;
    long long x = 0, y = 0, n = 0;
    for (POSITION pos = v.BattleUnits.GetHeadPosition(); pos;) {
        const CUnit* u = v.BattleUnits.GetUnit(pos);
        if (!u->m_active || u->m_x < 0 || u->m_y < 0) continue;
        x += u->m_x, y += u->m_y, ++n;
    }
    // The mean is an integer division, e.g. units at x 1000 and 1101 give 1050. If no unit was
    // counted, the view stays where it is and no camera record is written.
    if (!n) return;
    v.CentreFieldOn(int(x / n), int(y / n));
    v.RecordDemoCamera();
}
