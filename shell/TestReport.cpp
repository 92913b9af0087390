#include "shell/TestReport.h"

#include <cstdio>

#include "core/Random.h"
#include "net/NetSession.h"
#include "platform/afx/MessageBox.h"
#include "platform/win/TestControl.h"
#include "shell/OrvaneView.h"
#include "Units/Unit.h"

namespace {

// FNV-1a over every unit's place and morale in the battle's own order: two
// peers that computed the same battle give the same number.
uint64_t UnitDigest(COrvaneView& view) {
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
    }
    return h;
}

// A value on one line with no tab in it.
std::string Flat(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

}  // namespace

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
        std::snprintf(hex, sizeof hex, "%016llx", (unsigned long long)UnitDigest(view));
        put("units", hex);
    }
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
    return s;
}

void InstallTestReporter(COrvaneView* view) {
    if (!view) {
        AfxSetTestControlReporter(nullptr);
        return;
    }
    AfxSetTestControlReporter([view] { return DescribeViewForTest(*view); });
}
