#include "shell/OrvaneApp.h"

#include "shell/MainFrm.h"
#include "shell/OrvaneView.h"
#include "shell/TestReport.h"

BYTE CtrlKeyHeld = 0;

COrvaneApp* GetOrvaneApp() { return dynamic_cast<COrvaneApp*>(AfxGetApp()); }

COrvaneApp::COrvaneApp() : CWinApp("Velmor") {}

BOOL COrvaneApp::InitInstance() {
    SetRegistryKey("Pelliwar Corporation\\Velmor");
    LoadStdProfileSettings(4);
    AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(COrvaneDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(COrvaneView)));
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info)) return FALSE;
    if (!m_pMainWnd) return FALSE;
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->DragAcceptFiles(TRUE);
    return TRUE;
}

int COrvaneApp::ExitInstance() {
    m_pIdleView = nullptr;
    InstallTestReporter(nullptr);
    return CWinApp::ExitInstance();
}

BOOL COrvaneApp::OnIdle(LONG) {
    if (!m_pIdleView) return FALSE;
    m_pIdleView->OnIdle();
    // The pass is run again when its work is next due, not on every turn of
    // the loop: until then the game sleeps, woken by input, a timer or the
    // link. On the tests' virtual clock the passes follow each other as
    // they always have.
    if (m_pIdleView && AfxWaitsInRealTime()) {
        std::vector<pollfd> handles;
        if (const DWORD wait = m_pIdleView->IdleWaitMs(handles)) AfxWaitMessageOrHandles(wait, handles);
    }
    return TRUE;
}

BOOL COrvaneApp::PreTranslateMessage(MSG* msg) {
    // Under a dialog the view hears no keys; what the battle still answers
    // over every dialog it raises (the picture keys) it is handed here,
    // before the dialog's own handlers, whichever dialog it is.
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP;
    if (key && AfxGetModal()) {
        auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
        auto* view = frame ? dynamic_cast<COrvaneView*>(frame->GetActiveView()) : nullptr;
        if (view && view->TakePopupKey(msg->message, UINT(msg->wParam))) return TRUE;
    }
    bool ctrl = msg->wParam == VK_CONTROL || msg->wParam == VK_LCONTROL || msg->wParam == VK_RCONTROL;
    if (msg->message == WM_KEYDOWN && ctrl) {
        CtrlKeyHeld = 1;
        return FALSE;
    }
    if (msg->message == WM_KEYUP && ctrl) {
        CtrlKeyHeld = 0;
        return FALSE;
    }
    if (msg->message == WM_KEYUP && CtrlKeyHeld &&
        (msg->wParam == 0x53 || msg->wParam == 0x73 || msg->wParam == 0x4F || msg->wParam == 0x6F))
        return TRUE;
    return FALSE;
}
