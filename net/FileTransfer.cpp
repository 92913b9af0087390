// Files between the two games: an offer (name and size), an answer (send
// it, have it, or refused), chunks of at most 4096 bytes and an all-done
// message with its confirmation, with a progress bar on both screens. The
// sender and the receiver each run their part inside one call, pumping the
// session and the roster's dispatcher themselves.
//
// Nothing of the peer is trusted: an offered name is a plain file name and
// its size is bounded (else the offer is refused and said), every chunk
// must be the next one and fit in what the file still lacks, and a file is
// written under a temporary name in the user's cache folder and renamed
// only when whole. Every wait ends when the session does, and a transfer
// that makes no progress for TransferStallMs is given up on both sides.
// Escape gives a transfer up on either side; the other side is told with a
// refusal and stops waiting.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <chrono>

#include "net/NetMessages.h"
#include "net/NetSession.h"
#include "platform/afx/PathResolver.h"
#include "shell/OrvaneView.h"

namespace {

// The file's own name: what follows its last '\' or '/'.
std::string BaseName(const char* path) {
    std::string p = path ? path : "";
    size_t cut = p.find_last_of("\\/");
    return cut == std::string::npos ? p : p.substr(cut + 1);
}

// Guaranteed, to one player.
constexpr DWORD kGuaranteed = 1;

}  // namespace

void COrvaneView::DrawTransferProgress(int percent, const char* caption) {
    if (!GetBackBuffer()) return;
    if (percent < 0) {
        // What the sign stood over comes back whole: the buttons, the
        // waiting sign and the writing of the screen with its ground.
        const CRect was = TransferSignRect;
        TransferSignText.Empty();
        TransferSignRect = CRect(0, 0, 0, 0);
        if (!was.IsRectEmpty()) RedrawScreenRect(was);
        return;
    }
    CString text;
    if (caption) text = caption;
    else text.Format("%s: %d%%", (const char*)TransferLabel, std::min(percent, 100));
    TransferSignText = text;
    TransferSignPercent = caption ? 0 : std::clamp(percent, 0, 100);
    DrawTransferSign();
}

CRect COrvaneView::DrawTransferSign() {
    if (TransferSignText.IsEmpty() || !GetBackBuffer()) return CRect(0, 0, 0, 0);
    // The old plate's ground first; the new one stands where the log would,
    // above the waiting sign and the buttons.
    const CRect was = TransferSignRect;
    TransferSignRect = CRect(0, 0, 0, 0);
    if (!was.IsRectEmpty()) RedrawRect(&was, &GetIcons());
    const CRect plate = DrawLogNotice({TransferSignText.GetString(), "Escape: cancel"});
    // The share done, in gold along the plate's foot.
    const int done = (plate.Width() - 2) * TransferSignPercent / 100;
    if (done > 0) FillRect(plate.left + 1, plate.bottom - 3, plate.left + 1 + done, plate.bottom - 1, 0x30A0D8, FALSE);
    TransferSignRect = plate;
    const CRect shown = was.IsRectEmpty() ? plate : (plate | was);
    Render(&shown);
    return shown;
}

CString COrvaneView::TransferWhat(const char* path, bool incoming, bool his) const {
    if (ExchangeUnderWay && IsConnected()) {
        // The joiner's army goes to the host, the battle's scenario back.
        const bool army = incoming == (NetSession->m_bIsHost != 0);
        if (!army) return "the battle's scenario";
        if (incoming) return his ? "his army" : "the other player's army";
        const COrvaneDoc* doc = GetDocument();
        const CGameInfoRecord* slot =
            doc && PickedArmy >= 0 ? const_cast<COrvaneDoc*>(doc)->GetCurrentPlayerSlot(PickedArmy) : nullptr;
        return slot && !slot->Title.IsEmpty() ? "your army " + slot->Title : CString("your army");
    }
    return BaseName(path).c_str();
}

void COrvaneView::PumpTransfer() {
    ServiceNetLink();
    PumpNetSession();
    ProcessNetMessages();
    // Escape gives the file up; other keys pressed meanwhile are lost, as
    // clicks are. Escape typed in an open chat line closes the line, and
    // only the line: the next one is the transfer's.
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
        if (msg.wParam != VK_ESCAPE || IsEscapeRepeat(msg)) continue;
        if (ChatOpen)
            EndChatLine(false);
        else
            TransferCancelled = 1;
    }
    // Let the window breathe (paint, timers) without taking its clicks.
    if (PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        DispatchMessage(&msg);
    } else if (AfxWaitsInRealTime()) {
        // Until the link has something to read or room to write, a timer
        // or input, never long.
        std::vector<pollfd> handles;
        DWORD wait = 20;
        if (NetSession && NetSession->GetDirectPlay()) NetSession->GetDirectPlay()->GetWaitHandles(handles, wait);
        if (wait && !AfxWaitMessageOrHandles(wait, handles)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else if (!WaitMessageTimeout(2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int COrvaneView::SendNetFile(const char* path, DWORD receiver) {
    if (SendingFile) return kFileBusy;
    SendingFile = 1;
    struct Unmark {
        BYTE& flag;
        ~Unmark() { flag = 0; }
    } unmark{SendingFile};

    const std::string machine = AfxResolvePath(path);
    std::ifstream in(machine, std::ios::binary);
    std::error_code ec;
    const auto length = std::filesystem::file_size(machine, ec);
    if (!in || ec) {
        ShowMessage("ERROR: The file %s cannot be read; it is not sent.", machine.c_str());
        return kFileUnreadable;
    }
    if (length > kNetMaxOfferedFile) {
        ShowMessage("ERROR: The file %s is too large to send.", machine.c_str());
        return kFileUnreadable;
    }
    const uint32_t size = uint32_t(length);
    if (!IsConnected()) return kFileLost;

    NetBytes offer = BuildFileOffer(size, path);
    const CString what = TransferWhat(path, false);
    TransferLabel = "Sending " + what;
    TransferCancelled = 0;
    FileTransferWanted = 1;
    WaitingForAck = 1;
    FileRefused = 0;
    FileAnswer = 0;
    NetSession->SendRaw(offer.data(), DWORD(offer.size()), receiver, kGuaranteed);
    // The other game may take its time to answer (it may be busy with a
    // dialog): the player sees what he waits for and how to stop.
    CString offered;
    offered.Format("Offering %s to the other player...", (const char*)what);
    DrawTransferProgress(0, offered);
    DWORD last = GetTickCount();
    auto stalled = [&] { return GetTickCount() - last > TransferStallMs; };
    while (IsConnected() && WaitingForAck && !stalled() && !TransferCancelled) PumpTransfer();
    int result = kFileSent;
    if (TransferCancelled) result = kFileCancelled;
    else if (!IsConnected()) result = kFileLost;
    else if (FileRefused) result = kFileRefused;
    else if (WaitingForAck) result = kFileLost;
    else if (FileAnswer == NET_FILE_REFUSED) result = kFileHeld;

    if (result == kFileSent && FileTransferWanted) {
        WaitingForAck = 1;
        DrawTransferProgress(0);
        uint32_t sent = 0;
        std::vector<BYTE> data(kNetMaxChunkData);
        for (uint32_t index = 0; sent < size; ++index) {
            PumpTransfer();
            if (!IsConnected()) {
                result = kFileLost;
                break;
            }
            if (TransferCancelled) {
                result = kFileCancelled;
                break;
            }
            if (!WaitingForAck || !FileTransferWanted) {
                result = kFileRefused;
                break;
            }
            const uint32_t n = std::min<uint32_t>(size - sent, kNetMaxChunkData);
            if (!in.read(reinterpret_cast<char*>(data.data()), n)) {
                result = kFileUnreadable;
                break;
            }
            NetBytes chunk = BuildFileChunk(index, data.data(), n);
            NetSession->SendRaw(chunk.data(), DWORD(chunk.size()), receiver, kGuaranteed);
            sent += n;
            DrawTransferProgress(int(double(sent) / size * 100.0));
        }
        if (result == kFileSent) {
            NetBytes done = BuildAllDone();
            WaitingForAck = 1;
            NetSession->SendRaw(done.data(), DWORD(done.size()), receiver, kGuaranteed);
            last = GetTickCount();
            while (IsConnected() && WaitingForAck && !FileRefused && !stalled() && !TransferCancelled) PumpTransfer();
            if (TransferCancelled && WaitingForAck) result = kFileCancelled;
            else if (!IsConnected() || WaitingForAck) result = kFileLost;
            else if (FileRefused) result = kFileRefused;
        }
    }
    WaitingForAck = 0;
    DrawTransferProgress(-1);
    // Said once, with the sign gone: what ended the file.
    if (result == kFileCancelled) {
        // The other side stops waiting for the rest at once.
        NetBytes no = BuildFileRefused();
        if (IsConnected()) NetSession->SendRaw(no.data(), DWORD(no.size()), receiver, 0);
        FileTransferWanted = 0;
        TransferEndSaid = 1;
        ShowMessage("Sending %s was cancelled; the other player was told.", (const char*)what);
    } else if (result == kFileRefused) {
        TransferEndSaid = 1;
        ShowMessage("ERROR: The other player refused or cancelled %s.", (const char*)what);
    } else if (result == kFileLost) {
        TransferEndSaid = 1;
        ShowMessage("ERROR: The other player did not get %s: the link was lost or stalled.", (const char*)what);
    } else if (result == kFileUnreadable) {
        TransferEndSaid = 1;
        ShowMessage("ERROR: The file %s could not be read to its end; it is not sent.", machine.c_str());
    }
    return result;
}

int COrvaneView::ReceiveNetFile(const char* path, uint32_t size, DWORD sender) {
    const std::string machine = AfxResolvePathForWrite(path);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(machine).parent_path(), ec);
    const std::string partial = machine + ".part.tmp";
    auto refuse = [&] {
        NetBytes no = BuildFileRefused();
        if (IsConnected()) NetSession->SendRaw(no.data(), DWORD(no.size()), sender, 0);
    };
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) {
        refuse();
        ShowMessage("ERROR: The file %s cannot be written; it was refused.", machine.c_str());
        return kFileUnreadable;
    }
    FileTransferWanted = 1;
    WaitingForAck = 1;
    TransferCancelled = 0;
    // A refusal from now on is the sender's cancel of this file; a send of
    // ours this receive runs inside keeps its own answer.
    const BYTE sendersAnswer = FileRefused;
    FileRefused = 0;
    ReceivedBlocks.RemoveAll();
    const CString what = TransferWhat(path, true);
    // The same file as the sender's own, for the word of his cancel: named
    // now, as the exchange that tells what it is may end with the file.
    const CString his = TransferWhat(path, true, true);
    TransferLabel = "Receiving " + what;
    DrawTransferProgress(0);
    uint32_t remaining = size, expected = 0;
    const DWORD start = GetTickCount();
    DWORD last = start;
    // However it comes, the whole file has the stall time and its size at
    // the slowest pace allowed: each piece restarts the stall clock, never
    // this one.
    const uint64_t allowedMs = uint64_t(TransferStallMs) + uint64_t(size) * 1000 / std::max<DWORD>(TransferMinRate, 1);
    CString fault;
    auto stalled = [&] { return GetTickCount() - last > TransferStallMs; };
    auto tooSlow = [&] { return uint64_t(GetTickCount() - start) > allowedMs; };
    while (remaining > 0 && IsConnected() && fault.IsEmpty()) {
        if (stalled()) {
            fault = "ERROR: The file stopped coming; it was given up.";
            break;
        }
        if (tooSlow()) {
            fault.Format("ERROR: The file came too slowly (%u of %u bytes in %u seconds); it was given up.",
                         unsigned(size - remaining), unsigned(size), unsigned((GetTickCount() - start) / 1000));
            break;
        }
        PumpTransfer();
        if (TransferCancelled) {
            fault = "Receiving " + what + " was cancelled; the other player was told.";
            break;
        }
        if (!WaitingForAck && !FileTransferWanted && ReceivedBlocks.IsEmpty()) break;
        while (!ReceivedBlocks.IsEmpty() && fault.IsEmpty()) {
            std::unique_ptr<NetQueuedMessage> block(ReceivedBlocks.DetachHead());
            NetFileChunk chunk;
            std::string error;
            if (!NetCheckFileChunk(block->pBytes, block->size, chunk, error)) {
                fault.Format("ERROR: A piece of the file was damaged (%s); the file was refused.",
                             WithoutErrorTag(error.c_str()));
            } else if (chunk.index != expected || chunk.count > remaining) {
                fault = "ERROR: A piece of the file did not fit the file offered; the file was refused.";
            } else {
                out.write(reinterpret_cast<const char*>(chunk.data), chunk.count);
                remaining -= chunk.count;
                ++expected;
                last = GetTickCount();
                DrawTransferProgress(int(double(size - remaining) / size * 100.0));
            }
        }
    }
    // The sender's all-done message ends the file.
    while (fault.IsEmpty() && remaining == 0 && IsConnected() && FileTransferWanted && !stalled() && !TransferCancelled)
        PumpTransfer();
    if (fault.IsEmpty() && TransferCancelled) fault = "Receiving " + what + " was cancelled; the other player was told.";
    // The sender gave it up (its Escape): that, not a short file, is why.
    if (fault.IsEmpty() && FileRefused && IsConnected())
        fault = "The other player cancelled sending " + his + ".";
    if (fault.IsEmpty() && remaining == 0 && FileTransferWanted) fault = "ERROR: The file was not finished by its sender.";
    if (fault.IsEmpty() && remaining > 0)
        fault = IsConnected() ? CString("ERROR: The file ended short of the size offered; it was refused.")
                              : CString("ERROR: The link was lost while a file was coming; it was dropped.");
    out.close();
    bool whole = fault.IsEmpty() && bool(out);
    if (whole) {
        std::filesystem::rename(partial, machine, ec);
        whole = !ec;
        if (!whole) fault.Format("ERROR: The file %s cannot be written; it was dropped.", machine.c_str());
    }
    if (SendingFile) FileRefused = sendersAnswer;
    // The sign goes before anything is said.
    FileTransferWanted = 0;
    DrawTransferProgress(-1);
    if (!whole) {
        std::filesystem::remove(partial, ec);
        refuse();
        TransferEndSaid = 1;
        ShowMessage("%s", (const char*)fault);
    } else {
        NetBytes ack = BuildAllDoneAck();
        if (IsConnected()) NetSession->SendRaw(ack.data(), DWORD(ack.size()), sender, 0);
        ++ReceivedFileCount;
        // Newest last, and never twice.
        for (int i = 0; i < TempFiles.GetCount(); ++i) {
            if (CString* name = TempFiles.GetAt(i); name && *name == path) {
                TempFiles.RemoveAt(i);
                break;
            }
        }
        TempFiles.AddTail(new CString(path));
    }
    return whole ? kFileSent : kFileRefused;
}

void COrvaneView::RefuseNetFileOffer(const char* why) {
    if (!IsConnected()) return;
    NetBytes no = BuildFileRefused();
    NetSession->SendRaw(no.data(), DWORD(no.size()), NetSession->m_remote.id, 0);
    ShowMessage("ERROR: The other player offered a file that was refused: %s", WithoutErrorTag(why));
}

void COrvaneView::OnNetFileOffer(uint32_t size, const CString& name) {
    if (!IsConnected()) return;
    const DWORD sender = NetSession->m_remote.id;
    const CString path = GetCacheFolder() + name;
    if (ReceivingFile) {
        if (PendingOffers.size() >= kMaxPendingOffers) {
            // A peer that offers without end is told no, and the player
            // hears of it once, not once an offer.
            NetBytes no = BuildFileRefused();
            NetSession->SendRaw(no.data(), DWORD(no.size()), sender, 0);
            if (!OffersOverflowSaid) {
                OffersOverflowSaid = 1;
                AddMessage("ERROR: The other player offered more files than one battle needs; the rest were refused.");
            }
            return;
        }
        PendingOffers.push_back({size, sender, path});
        FileOffersPending = 1;
        return;
    }
    // This offer, then those that came while it was received, one after
    // the other; a file that fails ends the peer's other offers too.
    ReceivingFile = 1;
    OffersOverflowSaid = 0;
    bool received = false;
    CNetFileOffer offer{size, sender, path};
    for (;;) {
        std::error_code ec;
        const std::string there = AfxResolvePath(offer.path);
        const bool have = !AlwaysTransfer && std::filesystem::exists(there, ec) &&
                          std::filesystem::file_size(there, ec) == offer.size;
        const std::string base = BaseName(offer.path);
        NetBytes answer = BuildFileAck(have ? NET_FILE_REFUSED : NET_FILE_OFFER, base.c_str());
        NetSession->SendRaw(answer.data(), DWORD(answer.size()), offer.sender, 0);
        bool failed = false;
        if (!have) {
            received = true;
            if (ReceiveNetFile(offer.path, offer.size, offer.sender) == kFileSent) {
                FileWait = 0;
            } else {
                failed = true;
                // The exchange waiting for this file stops waiting for it.
                if (ExchangeUnderWay) {
                    ExchangeFileFailed = 1;
                    FileWait = 0;
                }
            }
        }
        if (PendingOffers.empty() || !IsConnected()) break;
        if (failed) {
            NetBytes no = BuildFileRefused();
            for (const CNetFileOffer& dropped : PendingOffers)
                NetSession->SendRaw(no.data(), DWORD(no.size()), dropped.sender, 0);
            break;
        }
        offer = PendingOffers.front();
        PendingOffers.pop_front();
    }
    PendingOffers.clear();
    FileOffersPending = 0;
    // A receive waited on the peer; an offer only answered touched no wait
    // of ours (a send of our own may be waiting for its answer).
    if (received) WaitingForAck = 0;
    ReceivingFile = 0;
}
