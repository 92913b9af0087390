#include "shell/TestReport.h"

#include <algorithm>
#include <cstdio>

#include "core/Random.h"
#include "net/NetSession.h"
#include "platform/afx/MessageBox.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/TestControl.h"
#include "platform/win/Wnd.h"
#include "platform/afx/PathResolver.h"
#include "shell/OrvaneView.h"
#include "Units/Unit.h"
#include "world/Person.h"
#include "world/PlayerRecord.h"

namespace {

// A value on one line with no tab in it.
std::string Flat(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

// The battle's last state against a peer, as it stood when it ended.
std::string s_endOfBattle;

}  // namespace

uint64_t BattleUnitDigest(COrvaneView& view) {
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    const CUnitList& units = view.BattleUnits;
    for (POSITION pos = units.GetHeadPosition(); pos;) {
        const CUnit* u = units.GetUnit(pos);
        const double place[5] = {u->m_exactPos.x, u->m_exactPos.y, double(u->m_x), double(u->m_y), u->m_morale};
        add(place, sizeof place);
        const int32_t fate[2] = {int32_t(u->m_dead), int32_t(u->m_lost)};
        add(fate, sizeof fate);
    }
    return h;
}

std::string DescribeBattleEnd(COrvaneView& view) {
    char text[64];
    std::snprintf(text, sizeof text, "%u,%d,%016llx", unsigned(view.BattleTick), int(RandCallCount),
                  (unsigned long long)BattleUnitDigest(view));
    return text;
}

std::string DescribeViewForTest(COrvaneView& view) {
    std::string s;
    auto put = [&s](const char* key, const std::string& value) {
        if (!s.empty()) s += '\t';
        s += key;
        s += '=';
        s += value;
    };
    put("mode", std::to_string(view.GameMode));
    put("tick", std::to_string(view.BattleTick));
    put("draws", std::to_string(RandCallCount));
    if (view.GameMode == MODE_BATTLE) {
        char hex[20];
        std::snprintf(hex, sizeof hex, "%016llx", (unsigned long long)BattleUnitDigest(view));
        put("units", hex);
        // Where a player clicks to order a division: the screen centres of
        // the divisions' portraits on the panel ("slot:x,y" each), the
        // Move button of an open division panel, the small map.
        std::string markers;
        for (int slot = 0; slot < 15; ++slot)
            if (const CIcon* icon = view.DivisionSlots[slot].PortraitIcon) {
                const CPoint c = icon->GetRect().CenterPoint() + view.m_frameOffset;
                markers += (markers.empty() ? "" : " ") + std::to_string(slot) + ":" + std::to_string(c.x) + "," +
                           std::to_string(c.y);
            }
        put("markers", markers);
        std::string move;
        if (const CCommandButton* b = view.GetButtons().FindById(9); b && b->m_bEnabled) {
            const CPoint c = b->GetRect().CenterPoint();
            move = std::to_string(c.x) + "," + std::to_string(c.y);
        }
        put("move", move);
        const CRect map = view.MinimapWindowRect();
        put("minimap", std::to_string(map.left) + "," + std::to_string(map.top) + "," + std::to_string(map.right) +
                           "," + std::to_string(map.bottom));
        put("pending", std::to_string(view.CommandPending));
    }
    // The screen's enabled command buttons, "id:x,y" at each one's centre:
    // a test clicks the screen's own places in either layout.
    std::string buttons;
    const CCmbList& list = view.GetButtons();
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const auto* b = static_cast<const CCommandButton*>(list.GetNext(pos));
        if (!b->m_bEnabled) continue;
        const CPoint c = b->GetRect().CenterPoint();
        buttons += (buttons.empty() ? "" : " ") + std::to_string(b->GetId()) + ":" + std::to_string(c.x) + "," +
                   std::to_string(c.y);
    }
    put("buttons", buttons);
    // The tick, draws and units of the last networked battle at its end.
    put("ended", s_endOfBattle);
    std::vector<std::string> shown = AfxGetShownMessages();
    put("message", shown.empty() ? "" : Flat(shown.back().c_str()));
    CLinkNode<CLogEntry>* last = view.GetMessageLog().GetTailNode();
    put("log", last && last->element ? Flat(last->element->Text) : "");
    CNetSession* net = view.NetSession.get();
    put("connected", view.IsConnected() ? "1" : "0");
    put("host", net && net->m_bIsHost ? "1" : "0");
    put("sessions", std::to_string(net ? net->m_sessionList.GetCount() : 0));
    std::string chat;
    if (net)
        for (const auto& line : net->m_chatLines) {
            if (!chat.empty()) chat += " | ";
            chat += Flat(line->text);
        }
    put("chat", chat);
    // The chat line being typed, its prompt included (empty when none).
    put("chatline", view.ChatOpen ? Flat(view.EntryText) : std::string());
    put("battle", std::to_string(view.BattleNumber));
    // The innermost modal window's top-left corner (empty when none), so a
    // test clicks into a dialog only once it is up.
    std::string modal;
    if (HWND top = AfxGetModal()) {
        CRect r;
        top->GetWindowRect(&r);
        modal = std::to_string(r.left) + "," + std::to_string(r.top);
    }
    put("modal", modal);
    // The battle menu takes input once its opening sweep is over.
    put("menu", view.SpotGrid ? "1" : "0");
    put("lobby", Flat(view.MessageLine.IsEmpty() ? view.LobbyStatus : view.MessageLine));
    // A join waiting for its host's answer.
    put("joining", view.LobbyJoining ? "1" : "0");
    // The sign of a wait for the other player, while one is up.
    put("waiting", Flat(view.WaitingBannerText));
    // A wait of the deployment for the other game (its generals or the
    // call into the battle), sign or none.
    put("deploywait", view.InDeployWait ? "1" : "0");
    // The army exchange: 0 none, 1 waiting for the other's OK (the host's
    // switch out or awaited), 2 the files crossing.
    put("exchange", std::to_string(view.ExchangeUnderWay ? std::max<int>(1, view.ExchangeStage) : 0));
    put("player", Flat(view.LobbyName));
    put("clans", std::to_string(view.SideClan[0]) + "," + std::to_string(view.SideClan[1]));
    char ghost[48];
    std::snprintf(ghost, sizeof ghost, "%d,%d,%d", view.PeerCursorVisible, view.PeerX[2], view.PeerY[2]);
    put("ghost", ghost);
    // The army roster and the exchange: the picked army, its points and
    // divisions, the battle's seed and clock and the newest exchanged file.
    put("picked", std::to_string(view.PickedArmy));
    put("points", std::to_string(view.RosterPoints));
    put("divisions", std::to_string(view.CountRosterDivisions()));
    // The picked army's generals by id, and how many generals the world
    // holds: an exchange that failed leaves both as they were.
    std::string army;
    for (POSITION pos = view.RosterArmy.GetHeadPosition(); pos;)
        army += (army.empty() ? "" : ",") + std::to_string(view.RosterArmy.GetPerson(pos)->id);
    put("army", army);
    const COrvaneDoc* worldDoc = view.GetDocument();
    put("generals", std::to_string(worldDoc ? worldDoc->m_persons.GetCount() : 0));
    // The current player's record: wins, losses, battles begun, unfinished.
    std::string record;
    if (COrvaneDoc* doc = view.GetDocument())
        if (const CPlayerRecord* me = doc->GetCurrentPlayer())
            record = std::to_string(me->Wins) + "," + std::to_string(me->Losses) + "," +
                     std::to_string(me->BattlesBegun) + "," + std::to_string(me->BattlesUnfinished);
    put("record", record);
    put("seed", std::to_string(view.BattleSeed));
    put("clock", std::to_string(view.BattleClock.GetRaw()));
    // The battle clans' captains: how many generals under a clan's lord
    // still lack the captains their troops call for, and a digest of every
    // captain's id and names.
    int lacking = 0;
    uint64_t h = 1469598103934665603ull;
    if (COrvaneDoc* doc = view.GetDocument()) {
        const int year = doc->GetCurrentYear();
        for (POSITION pos = doc->m_persons.GetHeadPosition(); pos;) {
            CPerson* p = doc->m_persons.GetPerson(pos);
            if (p->clan != view.BattleClans[0] && p->clan != view.BattleClans[1]) continue;
            if (p->IsCaptain()) {
                const std::string who = std::to_string(p->id) + p->name3.GetString() + p->givenName.GetString();
                for (unsigned char c : who) h = (h ^ c) * 1099511628211ull;
            }
            const CPerson* lord = doc->GetNationLeader(p->clan);
            if (!lord || (p != lord && p->commanderId != lord->id) || !p->IsVeteran() || !p->CanActAgain(year))
                continue;
            lacking += doc->m_persons.CountSubordinates(p, year) < COrvaneDoc::CaptainsWanted(p->units);
        }
    }
    char captains[40];
    std::snprintf(captains, sizeof captains, "%d,%016llx", lacking, (unsigned long long)h);
    put("captains", captains);
    const CString* newest = view.TempFiles.IsEmpty() ? nullptr : view.TempFiles.GetAt(view.TempFiles.GetCount() - 1);
    put("scenario", newest ? AfxResolvePath(*newest) : "");
    return s;
}

void InstallTestReporter(COrvaneView* view) {
    if (!view) {
        AfxSetTestControlReporter(nullptr);
        return;
    }
    AfxSetTestControlReporter([view] { return DescribeViewForTest(*view); });
    view->NetBattleEndWatch = [view] { s_endOfBattle = DescribeBattleEnd(*view); };
}
