// Two sessions on the loopback address: a view that records what the
// session tells it, and the steps of hosting and joining with bounded waits.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/NetSession.h"
#include "tests/support/TestFolders.h"

struct CRecordingView : INetSessionView {
    CString playerName;
    int joinedRow = -1;
    int left = 0;
    int lost = 0;
    CString lossReason;  // what the session said of the last loss
    int traffic = 0;
    std::vector<CString> chats;
    std::vector<CString> errors;
    CString drawnVisible;
    int capacity = 10;
    CNetSession* session = nullptr;  // closed on a loss, as the view does

    void SetNetPlayerName(const CString& name) override { playerName = name; }
    void OnNetPlayerJoined(int row) override { joinedRow = row; }
    void OnNetPlayerLeft() override { ++left; }
    void OnNetSessionLost() override {
        ++lost;
        if (session) lossReason = session->GetLossReason();
        if (session) session->Stop();
    }
    void OnNetTraffic() override { ++traffic; }
    void OnNetChat(const CString& text) override { chats.push_back(text); }
    int GetChatCapacity() override { return capacity; }
    void DrawChatLines(const CString&, const CString& visible, bool) override { drawnVisible = visible; }
    void AfterNetPump() override {}
    void ReportNetError(const CString& text) override { errors.push_back(text); }
};

// One game's session with its recording view, in a mode that is not the
// battle (so chat lines are kept up to date by the pump).
struct CNetEnd {
    int32_t mode = 13;
    CRecordingView view;
    CNetSession session{&view, &mode};
    CNetEnd() { view.session = &session; }
};

// Pumps until `done` or `ms` pass; true when done.
inline bool PumpUntil(const std::vector<CNetSession*>& sessions, const std::function<bool()>& done, int ms = 5000) {
    auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(ms)) return false;
        for (auto* s : sessions) s->Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Hosting on any free port; the port the host listens on.
inline WORD HostOnFreePort(CNetSession& host, const char* name = "Kenji") {
    EXPECT_EQ(host.Host(name, name), 1);
    return host.GetDirectPlay() ? host.GetDirectPlay()->GetPort() : 0;
}

// The joiner asks the host's address until the battle is listed; the
// battle's entry, or null.
inline CNetListEntry* FindBattle(CNetSession& joiner, WORD port, std::vector<CNetSession*> alsoPump = {},
                                 int ms = 5000) {
    std::string address = "127.0.0.1:" + std::to_string(port);
    if (!joiner.AddCustomAddress(address.c_str())) return nullptr;
    if (!joiner.Reset()) return nullptr;
    CNetListEntry* found = nullptr;
    auto start = std::chrono::steady_clock::now();
    while (!found && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms)) {
        if (!joiner.Refresh()) return nullptr;
        if (!joiner.m_sessionList.IsEmpty()) found = joiner.m_sessionList.GetHead();
        for (auto* s : alsoPump) s->Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return found;
}
