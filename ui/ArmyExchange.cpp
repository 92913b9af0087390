// The two-player army exchange: after both players pressed OK on the army
// roster, the client's army travels to the host as a world file, the host
// merges it into its own world and sends the whole scenario back; both
// load that same file, take the host's seed and clock and enter the
// deployment together. Also the roster's button-up, the host's Cancel and
// the dispatcher of the messages the roster and the file transfer take.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "Animate/RosterPictureNames.h"
#include "core/Random.h"
#include "net/NetMessages.h"
#include "net/NetSession.h"
#include "platform/afx/PathResolver.h"
#include "shell/OrvaneView.h"
#include "ui/ArmyStateFile.h"

namespace {

using namespace RosterPictures;

constexpr int kOk = 1, kCancel = 2;
constexpr DWORD kGuaranteed = 1;
// How long a peer waits for the other's scenario file once both pressed
// OK: the transfer itself gives up sooner when it stalls.
constexpr int kFileWaitSeconds = 120;
constexpr const char* kWaitingBanner = "Waiting for opponent to select an army [Push 'T' to chat]...";

}  // namespace

// ---------------------------------------------------------------------------
// The roster's button-up

void COrvaneView::OnLButtonUpRoster(UINT, int x, int y) {
    if (!(IsConnected() || SinglePlayRoster) || PressedButton <= 0) return;
    const int pressed = PressedButton;
    const int under = GetButtons().HitTestId(x, y, TRUE);
    if (under != pressed) {
        if (pressed != 225 && pressed != 226) SetButtonState(pressed, TRUE, FALSE, TRUE);
        PressedButton = -1;
        return;
    }
    switch (pressed) {
    case 225: OnRecordToggle(); break;
    case 226:
        ConfirmDisband = ConfirmDisband ? 0 : 1;
        SetButtonState(226, ConfirmDisband ? FALSE : TRUE, FALSE, TRUE);
        break;
    case kOk:
        SetButtonState(kOk, TRUE, FALSE, TRUE);
        RunArmyExchange();
        break;
    case kCancel:
        SetButtonState(kCancel, TRUE, FALSE, TRUE);
        CancelRoster();
        break;
    default: SetButtonState(pressed, TRUE, FALSE, TRUE); break;
    }
    PressedButton = -1;
}

void COrvaneView::CancelRoster() {
    if (!IsConnected() || !NetSession->m_bIsHost) return;
    NetBytes m = BuildModeSwitch(MODE_SBTTL_MENU, "change to SBTTL_MENU_MODE", 0);
    WaitingForAck = 1;
    NetSession->SendToAll(m.data(), DWORD(m.size()), kGuaranteed, 0);
    WaitWhileFlag(&WaitingForAck, -1);
    if (IsConnected() && GameMode == MODE_SINGLE_BATTLE) ChangeMode(MODE_SBTTL_MENU);
}

// ---------------------------------------------------------------------------
// The exchange

void COrvaneView::RunArmyExchange() {
    COrvaneDoc* doc = GetDocument();
    if (!doc || ExchangeUnderWay) return;
    RosterRecruited = CountRosterDivisions();
    if (PickedArmy < 0) {
        DoMessagePopup(kMustPickArmy);
        return;
    }
    if (RosterRecruited < 1) {
        DoMessagePopup(kMustRecruit);
        return;
    }
    if (!IsConnected()) return;
    doc->m_campaign.m_nYear = 1600;
    const int day = StreamRand(-1) % 28;
    const int month = StreamRand(-1) % 12;
    BattleClock = CGameTime(2028, month + 1, day + 1, 8, 0);
    if (CGameInfoRecord* rec = doc->GetCurrentPlayerSlot(PickedArmy)) rec->PointsB = RosterPoints;
    RebuildRosterSlots();
    doc->SerializePlayerSlot(PickedArmy, true);
    // The points go with the army into the battle; an exchange that never
    // gets there (timed out, refused, the link lost) leaves them with the
    // army on the roster, where the next save of the slot writes them.
    const int32_t points = RosterPoints;
    RosterPoints = 0;
    ExchangeUnderWay = 1;
    ExchangeFileFailed = 0;
    // The scenario files always cross: a file of the same name and size in
    // the cache may be an older battle's.
    AlwaysTransfer = 1;
    struct Done {
        COrvaneView& v;
        int32_t points;
        // The world took the other player's army (the host's merge, the
        // scenario loaded): an exchange that ends short of the deployment
        // gives the roster its own army back, as its slot holds it.
        bool worldTaken = false;
        ~Done() {
            v.ExchangeUnderWay = 0;
            v.AlwaysTransfer = 0;
            v.FileWait = 0;
            if (v.GameMode != MODE_TACTIC) {
                v.RosterPoints = points;
                // The next OK of a joiner waits for the host's next switch:
                // the last one's seed and clock belong to a failed try.
                if (v.IsConnected() && !v.NetSession->m_bIsHost) v.HostSwitchWanted = 1;
                if (worldTaken && v.GameMode == MODE_SINGLE_BATTLE && v.PickedArmy >= 0) {
                    const int slot = v.PickedArmy;
                    v.PickedArmy = -1;
                    v.PickRosterSlot(slot);
                    v.RosterPoints = points;
                }
            }
        }
    } done{*this, points};
    const CString cache = GetCacheFolder();
    const bool host = NetSession->m_bIsHost;
    auto banner = [&] { DrawWaitingBanner(kWaitingBanner); };
    // The newest scenario file of this battle, de-duplicated in the list.
    auto listFile = [&](const CString& name) {
        for (int i = 0; i < TempFiles.GetCount(); ++i) {
            if (CString* n = TempFiles.GetAt(i); n && *n == name) {
                TempFiles.RemoveAt(i);
                break;
            }
        }
        TempFiles.AddTail(new CString(name));
    };

    if (!host) {
        if (!WaitWhileFlag(&HostSwitchWanted, 1)) {
            banner();
            WaitWhileFlag(&HostSwitchWanted, -1);
        }
        if (!IsConnected() || GameMode != MODE_SINGLE_BATTLE || HostSwitchWanted) return;
        // The host's mode switch brought its seed and clock.
        StoredClock.Assign(int32_t(BattleStartTime));
        char text[56];
        std::snprintf(text, sizeof text, "TACTIC_MODE switch return from <%d>", int(NetSession->m_local.id));
        NetBytes ack = BuildAck(NET_MODE_SWITCH, text);
        NetSession->SendToPeer(ack.data(), DWORD(ack.size()), kGuaranteed, 0);
        RebuildRosterSlots();
        CString name;
        name.Format("%sclient%X.tmp", (const char*)cache, unsigned(NetSession->m_local.id));
        ++SentFileCount;
        listFile(name);
        FileWait = 1;
        // The army goes out above the host's ids, so that the two armies'
        // ids cannot collide when the host merges them; the roster's own
        // army keeps its ids.
        if (!StoreJoinerArmyFile(name)) return;
        if (SendNetFile(name, NetSession->m_remote.id) < 0) return;
        if (!WaitWhileFlag(&FileWait, kFileWaitSeconds)) {
            if (IsConnected() && GameMode == MODE_SINGLE_BATTLE)
                ShowMessage("ERROR: The battle's scenario did not come from the other player.");
            return;
        }
        if (ExchangeFileFailed) return;
        CString* last = TempFiles.IsEmpty() ? nullptr : TempFiles.GetAt(TempFiles.GetCount() - 1);
        if (!last) return;
        done.worldTaken = true;
        if (!SetupBattle(BattleNumber, false, *last)) return;
        ResetRosterSlots();
    } else {
        BattleSeed = uint32_t(std::time(nullptr));
        StoredClock = BattleClock;
        // The clock lies over the first four letters of the label.
        NetBytes m = BuildModeSwitch(MODE_TACTIC, "requesting mode change to TACTIC_MODE", BattleSeed);
        const uint32_t clock = uint32_t(StoredClock.GetRaw());
        for (int i = 0; i < 4; ++i) m[8 + i] = BYTE(clock >> (8 * i));
        const int receivedBefore = ReceivedFileCount;
        FileWait = 1;
        WaitingForAck = 1;
        NetSession->SendToAll(m.data(), DWORD(m.size()), kGuaranteed, 0);
        GameSrand(BattleSeed);
        RandCallCount = 0;
        if (!WaitWhileFlag(&WaitingForAck, 1)) {
            banner();
            WaitWhileFlag(&WaitingForAck, -1);
        }
        if (!IsConnected() || GameMode != MODE_SINGLE_BATTLE || WaitingForAck) return;
        RebuildRosterSlots();
        if (!WaitWhileFlag(&FileWait, kFileWaitSeconds)) {
            if (IsConnected() && GameMode == MODE_SINGLE_BATTLE)
                ShowMessage("ERROR: The other player's army did not come.");
            return;
        }
        if (ExchangeFileFailed) return;
        // Every file that came since the mode switch, newest first.
        const int received = ReceivedFileCount - receivedBefore;
        done.worldTaken = true;
        for (int i = 0; i < received && i < TempFiles.GetCount(); ++i)
            if (CString* f = TempFiles.GetAt(TempFiles.GetCount() - 1 - i)) LoadArmyStateFile(*f);
        CString name = cache + "host.tmp";
        ++SentFileCount;
        listFile(name);
        if (!doc->SerializeWorldFile(name, true)) return;
        if (!SetupBattle(BattleNumber, false, name)) return;
        if (SendNetFile(name, NetSession->m_remote.id) < 0) return;
    }
    // A recorded battle keeps the scenario both games now hold.
    RecordExchangedScenario();
    // Both games rest the same generals and name the same captains, as the
    // battle's replay does.
    ReadyBattleGenerals(BattleSeed);
    // Both start the battle from the same bytes, seed and clock.
    BattleClock = StoredClock;
    GameSrand(BattleSeed);
    RandCallCount = 0;
    ExchangeUnderWay = 0;
    ChangeMode(MODE_TACTIC);
    PressedButton = -1;
}

CString COrvaneView::GetCacheFolder() const {
    if (const COrvaneDoc* doc = GetDocument()) return doc->GetCachePath();
    const std::string user = AfxGetUserCacheFolder();
    return user.empty() ? CString("cache\\") : CString(user.c_str()) + "\\";
}

void COrvaneView::LoadArmyStateFile(const char* path) {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return;
    CString error;
    if (!MergeArmyStateFile(*doc, AfxResolvePath(path).c_str(), BattleClans[OtherSide & 1], error))
        ShowMessage("%s", (const char*)error);
}
