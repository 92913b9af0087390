/*
 * A display back end with no window, driven by scheduled actions. Actions queued with At,
 * including ClickAfter's press and release, are kept by absolute time, earliest first, and run by
 * RunDue from the pump. On the virtual clock, each pump moves m_abs forward to the next action or
 * by the timeout. After SetRealTime, the pump instead waits on the test control's handles. The
 * constructor installs Now() as the program's tick source and the destructor removes it.
 */
#include "platform/win/HeadlessDisplay.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "platform/afx/Time.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/TestControl.h"

CHeadlessDisplay::CHeadlessDisplay(DisplayMode desktop, DWORD startTime)
    : m_desktop(desktop), m_modes(CDisplayBackend::GetModes()), m_abs(startTime) {
    AfxSetTickSource([this] { return Now(); });
}

CHeadlessDisplay::~CHeadlessDisplay() { AfxSetTickSource(nullptr); }

int64_t CHeadlessDisplay::RealMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void CHeadlessDisplay::SetRealTime() {
    if (m_realTime) return;
    // Done only once, since a second call would subtract the clock again.
    m_abs -= RealMs();
    m_realTime = true;
}

void CHeadlessDisplay::At(DWORD time, std::function<void()> action) {
    // Reading the unsigned difference as signed keeps wraparound and past times right. With Now()
    // at 1000, time 1500 lands 500 ms after Abs(), and time 900 lands 100 ms before, so it runs at
    // the next RunDue.
    int64_t when = Abs() + int32_t(time - Now());
    m_actions.emplace(when, std::move(action));
}

void CHeadlessDisplay::ClickAfter(DWORD delay, int x, int y) {
    After(delay, [x, y] {
        AfxInputMouseMove(x, y);
        AfxInputMouseButton(0, true, x, y);
    });
    // The release comes 1 ms later, so the press and the release are separate events.
    After(delay + 1, [x, y] { AfxInputMouseButton(0, false, x, y); });
}

bool CHeadlessDisplay::SetMode(const DisplayMode&) { return !m_failSwitch; }

void CHeadlessDisplay::Present(const CPixelSurface&, const CRect*, int) { ++m_presents; }

bool CHeadlessDisplay::RunDue() {
    bool any = false;
    while (!m_actions.empty() && m_actions.begin()->first <= Abs()) {
        // The action is moved out and erased before it runs, so it may schedule more. The loop
        // then also runs any of those that are already due.
        auto action = std::move(m_actions.begin()->second);
        m_actions.erase(m_actions.begin());
        action();
        any = true;
    }
    if (any) m_starved = 0;
    return any;
}

void CHeadlessDisplay::PumpEvents(int timeoutMs) { PumpEventsOrHandles(timeoutMs, {}); }

void CHeadlessDisplay::PumpEventsOrHandles(int timeoutMs, const std::vector<pollfd>& handles) {
    if (RunDue()) return;
    if (m_realTime) {
        if (timeoutMs == 0) return;
        int64_t wait = timeoutMs < 0 ? 20 : timeoutMs;
        // Without a timeout limit it waits 20 ms at a time, and never past the next action's time.
        if (!m_actions.empty()) wait = std::clamp<int64_t>(m_actions.begin()->first - Abs(), 0, wait);
        AfxTestControlWait(int(wait), handles);
        RunDue();
        return;
    }
    if (timeoutMs == 0) {
        // A poll still advances virtual time by 1 ms, so a loop that only polls moves toward its
        // next action.
        m_abs += 1;
        RunDue();
        return;
    }
    int64_t next = m_actions.empty() ? INT64_MAX : m_actions.begin()->first;
    if (timeoutMs > 0) {
        // Time moves by the timeout, but never past the next action.
        m_abs = std::min<int64_t>(m_abs + timeoutMs, next);
        m_starved = 0;
        RunDue();
        return;
    }
    if (next != INT64_MAX) {
        m_abs = next;
        RunDue();
        return;
    }
    // Nothing will ever happen by itself: let time pass a little, and give
    // up after a long while.
    m_abs += 10;
    // m_starved counts the ms that passed with nothing queued. Running an action, or a pump with a
    // timeout, resets it.
    m_starved += 10;
    if (m_starved >= m_starveLimit) {
        std::fprintf(stderr, "ERROR: the headless run has nothing left to wait for; ending it.\n");
        m_starved = 0;
        PostQuitMessage(2);
    }
}
