/*
 * Routes every message box through one lock-guarded place. While a capture lives, the text goes
 * into the innermost capture and is answered at once. Otherwise the text joins a bounded record of
 * shown messages and goes to the installed handler, or to standard error when none is set.
 * Captures form a stack through each object's saved outer pointer, so they must be destroyed in
 * reverse order of construction.
 */
#include "platform/afx/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex g_lock;
std::function<int(const char*, const char*, UINT)> g_handler;
std::vector<std::string> g_shown;
std::vector<std::string>* g_capture = nullptr;
}  // namespace

CMessageBoxCapture::CMessageBoxCapture() {
    std::lock_guard<std::mutex> lock(g_lock);
    m_outer = g_capture;
    g_capture = &Texts;
}

CMessageBoxCapture::~CMessageBoxCapture() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_capture = m_outer;
}

int AfxMessageBox(const char* text, UINT type, const char* caption) {
    std::function<int(const char*, const char*, UINT)> handler;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_capture) {
            g_capture->push_back(text ? text : "");
            // Only the low four bits, the button group, are compared, so MB_YESNO |
            // MB_ICONQUESTION (0x24) still counts as a question. A captured question is answered
            // No, while the uncaptured fallback below answers Yes.
            return (type & 0xF) == MB_YESNO ? IDNO : IDOK;
        }
        if (g_shown.size() >= kShownMessagesKept) g_shown.erase(g_shown.begin());
        g_shown.push_back(text ? text : "");
        handler = g_handler;
    }
    // The handler is a copy taken under the lock and called outside it, so it may show another box
    // or replace the handler without deadlocking.
    if (handler) return handler(text ? text : "", caption ? caption : "", type);
    std::fprintf(stderr, "%s\n", text ? text : "");
    return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

void AfxSetMessageBoxHandler(std::function<int(const char*, const char*, UINT)> handler) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_handler = std::move(handler);
}

std::vector<std::string> AfxGetShownMessages() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_shown;
}

void AfxClearShownMessages() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_shown.clear();
}
