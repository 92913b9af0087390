/*
 * Modal and modeless dialogs on the one message queue. CreateDialogWindow centres a fixed-size
 * top-level window over its owner (or the screen), then runs WM_INITDIALOG and OnInitDialog before
 * showing it. Create uses it directly. DoModal wraps it with AfxPushModal/AfxPopModal, disables
 * the owner's top-level window and pumps messages until EndDialog sets m_bEndRequested or the
 * window is gone. While that loop runs, EndDialog only records the result and leaves destruction
 * to DoModal; outside it, EndDialog destroys the window at once.
 */
#include "platform/win/Dialog.h"

#include <algorithm>

#include "platform/win/MessageQueue.h"
#include "platform/win/WinApp.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {
const int kDefaultWidth = 320;
const int kDefaultHeight = 240;
}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() {
    if (m_hWnd) DestroyWindow();
}

BOOL CDialog::CreateDialogWindow() {
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    CRect area(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (owner && owner->m_hWnd) owner->GetWindowRect(&area);
    // With a 1024 x 768 screen and no owner window, x = (1024 − 320) / 2 = 352 and y = (768 − 240)
    // / 2 = 264.
    int x = area.left + (area.Width() - kDefaultWidth) / 2;
    int y = area.top + (area.Height() - kDefaultHeight) / 2;
    // A dialog is a top-level window: it stacks over its owner.
    if (!CreateEx(WS_EX_TOPMOST, "CDialog", nullptr, WS_POPUP, CRect(x, y, x + kDefaultWidth, y + kDefaultHeight),
                  nullptr, m_nIDTemplate))
        return FALSE;
    // Reset after creation, so an EndDialog called from OnInitDialog is the one that counts.
    m_bEndRequested = false;
    WindowProc(WM_INITDIALOG, 0, 0);
    BOOL setFocus = OnInitDialog();
    // OnInitDialog may end a modeless dialog, which destroys the window at once, so creation
    // reports failure.
    if (!m_hWnd) return FALSE;
    ShowWindow(SW_SHOW);
    BringWindowToTop();
    if (setFocus) SetFocus();
    return TRUE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    return CreateDialogWindow();
}

INT_PTR CDialog::DoModal() {
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    CWnd* ownerTop = owner && owner->m_hWnd ? owner->GetTopLevelParent() : nullptr;
    BOOL ownerWasEnabled = ownerTop ? ownerTop->IsWindowEnabled() : FALSE;
    HWND oldFocus = ::GetFocus();

    m_nModalResult = -1;
    m_bInModal = true;
    AfxPushModal(this);
    if (ownerTop) ownerTop->EnableWindow(FALSE);
    // A failed creation undoes the setup. If OnInitDialog had already chosen a result, that result
    // is returned instead of -1.
    if (!CreateDialogWindow()) {
        AfxPopModal(this);
        m_bInModal = false;
        if (ownerTop && AfxIsWindow(ownerTop)) ownerTop->EnableWindow(ownerWasEnabled);
        return m_bEndRequested ? m_nModalResult : -1;
    }

    CWinApp* app = AfxGetApp();
    MSG msg;
    while (!m_bEndRequested && m_hWnd) {
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // The program is ending: give up the dialog and let the outer
            // loop see the quit as well.
            m_nModalResult = IDCANCEL;
            PostQuitMessage(AfxGetQuitCode());
            break;
        }
        // The dialog's own windows see the message first (Escape, Enter),
        // then the application's filter.
        bool taken = false;
        // Walks up from the target window through its parents, so a dialog's PreTranslateMessage
        // sees keys aimed at its child windows.
        for (CWnd* w = msg.hwnd; w && AfxIsWindow(w) && !taken; w = w->GetParent())
            taken = w->PreTranslateMessage(&msg);
        if (!taken && app) taken = app->PreTranslateMessage(&msg);
        if (!taken) DispatchMessage(&msg);
    }

    AfxPopModal(this);
    m_bInModal = false;
    // The owner may have been destroyed during the loop, so it is checked first. Its earlier
    // enabled state is restored rather than forced on.
    if (ownerTop && AfxIsWindow(ownerTop)) ownerTop->EnableWindow(ownerWasEnabled);
    if (m_hWnd) DestroyWindow();
    if (oldFocus && AfxIsWindow(oldFocus)) ::SetFocus(oldFocus);
    return m_nModalResult;
}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    m_bEndRequested = true;
    if (!m_bInModal && m_hWnd) DestroyWindow();
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // Only keys whose target window IsChildOf this dialog are handled here.
    if (msg->message == WM_KEYDOWN && msg->hwnd && msg->hwnd->IsChildOf(this)) {
        // A key held down repeats: one press is one answer.
        if ((msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN) && AfxIsKeyRepeat(msg->lParam)) return TRUE;
        if (msg->wParam == VK_ESCAPE) {
            OnCancel();
            return TRUE;
        }
        if (msg->wParam == VK_RETURN) {
            OnOK();
            return TRUE;
        }
    }
    return FALSE;
}

int AfxEndModalDialogs(int result, size_t from, size_t to) {
    const std::vector<HWND> open = AfxGetModals();
    int asked = 0;
    // i-- > from walks from min(to, size) − 1 down to from, innermost first. With three dialogs
    // open and from = 1, dialogs 2 and 1 are asked.
    for (size_t i = std::min(to, open.size()); i-- > from;)
        if (auto* dialog = dynamic_cast<CDialog*>(open[i]); dialog && dialog->IsModalRunning()) {
            dialog->EndDialog(result);
            ++asked;
        }
    return asked;
}
