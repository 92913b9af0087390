// Playing a demo back: the whole file is read and checked first, then the
// recorded battle is rebuilt (its scenario, both armies slot by slot, the
// seed, the clock and the map) and the battle mode runs it, every recorded
// order queued for its tick. Chat lines and camera points wait in two lists
// and come due with the ticks. Nothing of a file whose set-up is damaged is
// played: the game stays where it was.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Units/Division.h"
#include "Units/Objective.h"
#include "army/Army.h"
#include "army/StartPlaces.h"
#include "core/Helpers.h"
#include "core/Random.h"
#include "net/DemoFile.h"
#include "net/DemoList.h"
#include "net/NetSession.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/PathResolver.h"
#include "shell/OrvaneView.h"
#include "world/Campaign.h"
#include "world/Person.h"

namespace {
constexpr DWORD kCameraRest = 5000;
// The refused demos a box names one by one when none of a random choice
// plays; more are counted.
constexpr size_t kRefusalsNamed = 4;
}  // namespace

BOOL COrvaneView::MakesConnectedDraws() const { return IsConnected() || (DemoPlayback && DemoConnected); }

BOOL COrvaneView::PlayDemo(const char* path) {
    if (Recording) StopDemoRecording();
    DemoCameras.RemoveAll();
    ChatStream = 0;
    if (!path) return FALSE;
    // Every word about the file names it where the player finds it, in
    // its own spelling, as the system has it.
    const std::string shown = AfxResolvePath(path);
    const std::string told = PathToTell(shown);
    // A demo that is not played is told in a box, which stays until the
    // player has read it: the log's lines go by themselves. What is wrong
    // with a demo that plays is told in the log over its battle.
    auto say = [](const CString& text) {
        ShowMessage("%s", text.GetString());
        return FALSE;
    };
    // Why a file is not played is what the demo list says of it: one
    // reader of the set-up for both. A file that changes in between is
    // told in the same words.
    auto notPlayed = [&](const CString& why) {
        CString text;
        text.Format("ERROR: The demo %s is not played: %s.", told.c_str(), why.GetString());
        return say(text);
    };
    CString description;
    if (const CString why = DemoFileDamage(shown, description); !why.IsEmpty()) return notPlayed(why);
    std::vector<BYTE> bytes;
    {
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(shown, ec);
        if (ec || size > DemoFormat::kMaxDemoBytes) return notPlayed("it cannot be read whole");
        std::ifstream in(shown, std::ios::binary);
        bytes.resize(size_t(size));
        if (in) in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!in || size_t(in.gcount()) != bytes.size()) return notPlayed("it cannot be read whole");
    }
    CDemoFile demo;
    if (CString why; !ParseDemo(bytes.data(), bytes.size(), demo, why)) return notPlayed(why);
    COrvaneDoc* doc = GetDocument();
    if (!doc) return FALSE;
    const CDemoSetup& s = demo.setup;
    // What the battle's set-up would have said in boxes of its own goes
    // into the one box of the refusal, under its reason.
    std::vector<std::string> setupSaid;
    auto refuse = [this, &told, &say, &setupSaid](const char* why) {
        CString text;
        text.Format("ERROR: The demo %s cannot be played: %s.", told.c_str(), why);
        for (const std::string& line : setupSaid) text += ("\n" + line).c_str();
        say(text);
        for (auto& army : OwnedArmies) army.reset();
        Armies[0] = Armies[1] = nullptr;
        return FALSE;
    };

    // The scenario back on disk, in the cache folder, for the battle's
    // set-up to read.
    const CString cache = doc->GetCachePath();
    CString temp;
    for (uint32_t n = 0;; ++n) {
        temp.Format("%s%0*x.tmp", cache.GetString(), 8, n);
        if (!AfxPathExists(temp)) break;
    }
    const std::string tempPath = AfxResolvePathForWrite(temp);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(tempPath).parent_path(), ec);
    {
        std::ofstream out(tempPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(s.scenario.data()), std::streamsize(s.scenario.size()));
        if (!out) {
            std::remove(tempPath.c_str());
            return refuse("its battle cannot be written to the cache folder");
        }
    }
    BattleTick = 0;
    StepCount = 0;
    ScrollStepCount = 0;
    doc->m_campaign.m_nYear = 1600;
    BattleNumber = int32_t(s.battleNumber);
    // The battle is read from its copy in the cache folder; what is wrong
    // with it is told of the demo, the file the player knows.
    CString copyName;
    copyName.Format("the battle recorded in the demo %s", shown.c_str());
    doc->ShowFileAs(tempPath.c_str(), copyName);
    BOOL loaded = FALSE;
    {
        CMessageBoxCapture boxes;
        loaded = SetupBattle(BattleNumber, false, tempPath.c_str());
        // Each box's reason, its lines but the one naming the battle's
        // copy: the refusal names the demo.
        for (const std::string& box : boxes.Texts) {
            std::istringstream lines(box.rfind("ERROR: ", 0) == 0 ? box.substr(7) : box);
            for (std::string line; std::getline(lines, line);)
                if (!line.empty() && line.rfind(copyName.GetString(), 0) != 0) setupSaid.push_back(line);
        }
    }
    doc->ShowFileAs(CString(), CString());
    std::remove(tempPath.c_str());
    if (!loaded) return refuse("its battle does not load");
    BattleMap = s.hasClock ? s.battleMap : CCampaign::getHostileATtackID(BattleNumber);
    if (BattleMap < 0 || BattleMap > 38) return refuse("its battlefield is unknown");
    if (s.hasClock) {
        BattleDate.time = s.clockTime;
        BattleDate.yearOffset = s.clockYearOffset;
    } else {
        BattleDate.CopyFrom(BattleClock);
    }
    for (int side = 0; side < 2; ++side) {
        if (doc->m_nations.GetNameByID(s.clans[side]).IsEmpty()) return refuse("a clan of it is unknown");
        BattleClans[side] = s.clans[side];
    }
    BattleSeed = s.armySeed;
    // The generals rested and their captains named as the recording game
    // did when the scenario was shared, before its armies were built.
    ReadyBattleGenerals(s.seed);

    // Both armies, slot by slot, as they started.
    Battle.reset();
    for (int side = 0; side < 2; ++side) {
        CArmy& army = NewBattleArmy(side, DemoFormat::kSlots - 1);
        const CDemoArmy& record = s.armies[side];
        army.m_formation = FormationLists.army.GetFormation(int(record.formation));
        if (!army.m_formation) return refuse("an army's formation is unknown");
        for (int i = 0; i < DemoFormat::kSlots; ++i) {
            const CDemoSlot& slot = record.slots[i];
            if (!slot.Filled()) {
                army.RemoveDivision(i);
                continue;
            }
            CPerson* general = doc->m_persons.FindByID(int(slot.general));
            if (!general) return refuse("a general of it is unknown");
            general->state = int32_t(slot.state);
            if (CDivision* d = army.GetDivision(i, FALSE)) {
                d->CreateBattalions(general->id, doc->m_persons);
                if (i == 0) army.SetCommander(d->m_general);
            }
        }
        if (army.m_divisions.IsEmpty()) return refuse("an army has no division");
        army.m_detachmentMode = int8_t(BYTE(record.tactic));
    }
    // The captains go to the battalions as the recorded battle gave them.
    RebuildNetBattleDivisions();
    LocalSide = s.viewedSide0 ? 0 : 1;
    OtherSide = 1 - LocalSide;
    DemoConnected = s.connected;
    DemoEndTick = demo.endTick;
    EndRecordFlag = demo.endFlag;
    DemoChats.RemoveAll();
    for (const CDemoRecord& r : demo.records) {
        if (r.kind == CDemoRecord::Chat)
            DemoChats.AddTail(new CDemoChatRecord{r.tick, r.text});
        else if (r.kind == CDemoRecord::Camera)
            DemoCameras.AddTail(new CDemoCameraRecord{r.tick, r.x, r.y});
    }
    // The watcher looks about first: the recorded camera leads only once
    // the first seconds of the playback are over.
    CameraFollow = 0;
    for (const std::string& line : setupSaid) PrintSpelledMessage("%s", line.c_str());
    for (const CString& problem : demo.problems)
        PrintSpelledMessage("ERROR: The demo %s is damaged: %s.", told.c_str(), problem.GetString());
    // A recording that never ended (the game was killed or crashed while
    // it recorded) plays as far as it goes.
    if (demo.endTick < 0)
        PrintSpelledMessage("ERROR: The demo %s was cut short: its recording never ended, and it plays only as far "
                            "as it goes.",
                            told.c_str());

    GameSrand(BattleSeed);
    RandCallCount = 0;
    // Where the armies stand when a recorded battle starts, as on the
    // deployment screen.
    for (int side = 0; side < 2; ++side)
        PlaceArmyAt(side, StartPlaces::kArmyX[side], StartPlaces::kArmyY, StartPlaces::kArmyFacing[side]);
    DemoPlayback = 1;
    PlaybackBattle = 1;
    ChangeMode(MODE_BATTLE);
    if (GameMode != MODE_BATTLE) {
        DemoPlayback = 0;
        PlaybackBattle = 0;
        DemoChats.RemoveAll();
        DemoCameras.RemoveAll();
        return FALSE;
    }
    // The recorded orders after the battle's opening orders, as they were
    // queued when it was fought.
    if (int skipped = QueueDemoOrders(demo))
        PrintSpelledMessage("ERROR: The demo %s is damaged: %d orders for divisions its armies lack.", told.c_str(),
                            skipped);
    CameraRelease = GetTickCount();
    return TRUE;
}

int COrvaneView::QueueDemoOrders(const CDemoFile& demo) {
    int skipped = 0;
    for (const CDemoRecord& r : demo.records) {
        const int side = r.Side();
        if (r.kind == CDemoRecord::DivisionOrder) {
            IViewArmy* army = BattleArmies[side];
            CDivision* division = army ? army->FindDivision(r.fields[0]) : nullptr;
            if (!division) {
                ++skipped;
                continue;
            }
            const int32_t* f = r.fields + 1;
            QueueTargetOrder(division, new CObjective(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]), side,
                             r.tick, (r.tag >> 5) & 1, (r.tag >> 2) & 1, (r.tag >> 3) & 1, (r.tag >> 4) & 1);
        } else if (r.kind == CDemoRecord::UnitOrder) {
            QueueUnitOrder(r.fields[0], (r.tag >> 2) & 1, (r.tag >> 3) & 1, side, r.tick, (r.tag >> 4) & 1);
        }
    }
    return skipped;
}

void COrvaneView::StepDemoPlayback() {
    if (!DemoPlayback) return;
    while (CDemoChatRecord* chat = DemoChats.GetAt(0)) {
        if (chat->tick > BattleTick) break;
        if (NetSession) NetSession->AddChatLine(chat->text);
        DemoChats.RemoveAt(0);
    }
    // The recorded chat ages as it did, shown only while the chat stream
    // is on (F9); a session of this machine shows its own lines itself.
    if (NetSession && !IsConnected() && !NetSession->m_chatLines.IsEmpty()) {
        if (ChatStream) NetSession->UpdateChatLines();
        else NetSession->AgeChatLines();
    }
    if (!CameraFollow && GetTickCount() - CameraRelease > kCameraRest) CameraFollow = 1;
    while (CDemoCameraRecord* camera = DemoCameras.GetAt(0)) {
        if (camera->tick > BattleTick) break;
        if (CameraFollow) {
            const int h = m_rcVisible.Width() / 2, v = m_rcVisible.Height() / 2;
            ScrollTo(std::clamp(int(camera->x), h, std::max(h, 3000 - h)),
                     std::clamp(int(camera->y), v, std::max(v, 2000 - v)), TRUE, FALSE);
            SetButtonState(0, TRUE, FALSE, FALSE);
            Render(nullptr, FALSE);
        }
        DemoCameras.RemoveAt(0);
    }
}

void COrvaneView::EndDemoPlayback() {
    // The step that ended it may run inside a popup of its battle (a demo
    // plays on behind one): the popup goes first, and the main menu or the
    // next demo is drawn once it has gone, never under it.
    if (CloseBattlePopupsForLeaving()) {
        DemoOver = 1;
        return;
    }
    LeaveDemoPlayback(TRUE);
}

void COrvaneView::LeaveDemoPlayback(BOOL next) {
    DemoOver = 0;
    DemoPlayback = 0;
    ClearOrderQueues();
    DemoChats.RemoveAll();
    DemoCameras.RemoveAll();
    LocalSide = 0;
    OtherSide = 1;
    EndRecordFlag = 0;
    DemoEndTick = -1;
    DemoConnected = 0;
    if (!next) DemoLoop = 0;
    RandomDemo = 0;
    // Leaving the battle mode lets both armies go; the player's record is
    // not touched by a battle he only watched.
    ChangeMode(MODE_MAIN_MENU);
    PlaybackBattle = 0;
    for (auto& army : OwnedArmies) army.reset();
    // The loop goes on to a demo that plays, passing over those refused;
    // the box that says none is left stands over the menu as a dialog.
    if (DemoLoop) {
        const CMainMenuButtonsAway away(*this);
        if (!PlayRandomDemo()) DemoLoop = 0;
    }
}

void COrvaneView::PickRandomDemo(CString& result, const std::vector<CString>& passOver) {
    result.Empty();
    std::vector<CDemoEntry> list = CollectDemos({GetDemoFolder(), GetKitDemoFolder()}, {false, true});
    // A damaged file is listed for the player to see, never played at random.
    std::erase_if(list, [&passOver](const CDemoEntry& e) {
        return e.Damaged() || std::find(passOver.begin(), passOver.end(), e.file) != passOver.end();
    });
    if (list.empty()) return;
    // Which demo comes next is this machine's own choice: an uncounted
    // stream, never the battle's generator.
    const int stream = StreamIndex1 >= 0 ? StreamIndex1 : 0;
    result = list[size_t(RandomRange(0, int(list.size()) - 1, stream))].file;
}

BOOL COrvaneView::PlayRandomDemo() {
    std::vector<CString> refused;
    // What was said of each demo passed over: why it was refused, and what
    // its battle's set-up said on the way.
    std::vector<std::vector<std::string>> reasons;
    for (;;) {
        CString file;
        PickRandomDemo(file, refused);
        if (file.IsEmpty()) break;
        BOOL played = FALSE;
        std::vector<std::string> said;
        {
            // Nothing stands in the way of a random choice: what would have
            // been a box is told in the log, over the demo that plays.
            CMessageBoxCapture boxes;
            played = PlayDemo(file);
            said = std::move(boxes.Texts);
        }
        if (played) {
            for (const std::vector<std::string>& r : reasons)
                for (const std::string& line : r) PrintSpelledMessage("%s", line.c_str());
            for (const std::string& line : said) PrintSpelledMessage("%s", line.c_str());
            return TRUE;
        }
        // The refusal first, then what led to it.
        if (said.empty() || said.back().rfind("ERROR: The demo ", 0) != 0)
            said.push_back("ERROR: The demo " + PathToTell(AfxResolvePath(file)) + " cannot be played.");
        std::rotate(said.begin(), said.end() - 1, said.end());
        refused.push_back(file);
        reasons.push_back(std::move(said));
    }
    if (refused.empty()) {
        ShowMessage("ERROR: There is no demo to play: the demo list holds none that is not damaged.");
        return FALSE;
    }
    std::string text = refused.size() == 1 ? "ERROR: No demo can be played: the one demo is refused."
                                           : "ERROR: No demo can be played: all " + std::to_string(refused.size()) +
                                                 " demos are refused.";
    for (size_t i = 0; i < reasons.size() && i < kRefusalsNamed; ++i) {
        std::string line = reasons[i].front();
        if (line.rfind("ERROR: ", 0) == 0) line.erase(0, 7);
        text += "\n" + line;
    }
    if (reasons.size() > kRefusalsNamed) text += "\nAnd " + std::to_string(reasons.size() - kRefusalsNamed) + " more.";
    ShowMessage("%s", text.c_str());
    return FALSE;
}
