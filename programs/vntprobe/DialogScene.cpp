/*
 * Runs modal dialogs without a user and records what they answer. A modal loop tells its owner
 * window when it goes idle, and the owner then takes the next step from a queue; the step injects
 * input, which the loop handles before it goes idle again. A step therefore sees the effect of the
 * one before it, not of its own input. The window procedures reach the queue and the results
 * through one global pointer, set just while the scene runs. A second, separate entry shows a real
 * message box that a timer closes.
 */
#include "DialogScene.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/dialog/TemplateWriter.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/res/DialogUnits.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/RawInput.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"

#include <deque>
#include <functional>
#include <optional>

namespace VNT::Probe {

namespace {

using namespace win;

// Ids of the demo controls. They appear as numbers in the facts, next to 1 and 2 for OK and
// Cancel.
constexpr WORD kLabel = 1000;
constexpr WORD kName = 1001;
constexpr WORD kCheck = 1002;
constexpr WORD kRadio1 = 1003;
constexpr WORD kRadio2 = 1004;
constexpr WORD kDemoList = 1005;
// The size is in dialog units, and runDialogScene() maps the same two constants to pixels for its
// dialog-size fact.
constexpr int kDemoWidth = 186;
constexpr int kDemoHeight = 120;

DialogTemplateWriter demoTemplate() {
    DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | WS_VISIBLE, 0, 0,
                           kDemoWidth, kDemoHeight, "Dialog");
    // The order of the controls is the Tab order, and the label stands just before the edit so
    // that its mnemonic leads there. WS_GROUP on the first radio button opens the group and on the
    // list box ends it, which keeps the arrow keys within the two buttons. The second button has
    // no WS_TABSTOP, so Tab goes from 1003 to 1005.
    t.control("STATIC", "&Name:", kLabel, WS_VISIBLE, 7, 9, 28, 8)
        .control("EDIT", "", kName, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 38, 7, 70, 12)
        .control("BUTTON", "&Check", kCheck, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 26, 60, 10)
        .control("BUTTON", "&First", kRadio1, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 7, 42, 60, 10)
        .control("BUTTON", "&Second", kRadio2, WS_VISIBLE | BS_AUTORADIOBUTTON, 7, 54, 60, 10)
        .control("LISTBOX", "", kDemoList, WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_VSCROLL | WS_BORDER, 116, 7, 63, 80)
        .control("BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 75, 99, 50, 14)
        .control("BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 129, 99, 50, 14);
    return t;
}

// What the scene's script does and gathers; the owner runs one step each
// time the modal loop goes idle.
struct Run {
    // Taken from the front, one per idle message.
    std::deque<std::function<void(HWND dialog)>> steps;
    std::vector<std::string>* facts = nullptr;
    PixelBuffer* pixels = nullptr;
    // Filled by demoProc() when OK is chosen, and added to the facts once the dialog has returned.
    std::string enter;
    // Grows by one id per recording step and goes into the facts as a single line afterwards.
    std::string tabOrder = "tab-order";
    bool finished = false;
};
// Points at a local of runDialogScene(), so it is null outside the scripted run and both window
// procedures test it before use.
Run* g_run = nullptr;

void injectRaw(RawInput::Kind kind, int vk, POINT at = POINT{0, 0}) {
    RawInput in;
    in.kind = kind;
    // Mouse input carries no key code: whatever vk the caller passes is replaced by 0.
    in.vk = kind == RawInput::Kind::KeyDown || kind == RawInput::Kind::KeyUp ? vk : 0;
    in.point = at;
    injectInput(in);
}

void pressKey(int vk) {
    injectRaw(RawInput::Kind::KeyDown, vk);
    injectRaw(RawInput::Kind::KeyUp, vk);
}

// 0 stands for no focus at all.
int focusId() { return GetFocus() ? GetDlgCtrlID(GetFocus()) : 0; }

LRESULT ownerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENTERIDLE && g_run) {
        HWND dialog = reinterpret_cast<HWND>(lParam);
        if (!g_run->steps.empty()) {
            // The step leaves the queue before it runs, so an idle message that arrives during the
            // step takes the next one and not the same one again.
            auto step = std::move(g_run->steps.front());
            g_run->steps.pop_front();
            step(dialog);
            // The loop goes idle again after this, whether or not the step
            // gave it input.
            PostMessage(hwnd, WM_NULL, 0, 0);
        } else if (IsWindow(dialog) && wParam == MSGF_DIALOGBOX) {
            // The script is over but the dialog is still up: it ends here
            // rather than waiting for good.
            EndDialog(dialog, -1);
        }
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

INT_PTR demoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        for (int i = 1; i <= 40; ++i) {
            const std::string item = "Item " + std::to_string(i);
            SendDlgItemMessage(dialog, kDemoList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        }
        // TRUE leaves the first focus to the dialog manager, which gives it to the first tab stop,
        // the edit.
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // The controls are read here because they are gone once the modal call has returned.
            if (g_run)
                g_run->enter = "enter IDOK name=" + windowText(GetDlgItem(dialog, kName)) +
                               " check=" + std::to_string(IsDlgButtonChecked(dialog, kCheck));
            EndDialog(dialog, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    default: return FALSE;
    }
}

// The thumb's first and last pixel along the list's vertical bar, in the
// list's window coordinates.
std::string thumbOf(HWND list) {
    SCROLLINFO info;
    // GetScrollInfo() needs cbSize and fMask set by the caller.
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(list, SB_VERT, &info))
        return "none";
    RECT window, client;
    GetWindowRect(list, &window);
    GetClientRect(list, &client);
    POINT origin{0, 0};
    ClientToScreen(list, &origin);
    // The bar lies outside the client area, just right of it. With a border of 1 and a client
    // width of 100 it starts at 1 + 100 = 101 in window coordinates.
    const int left = origin.x - window.left + client.right;
    const RECT bar{left, origin.y - window.top, left + GetSystemMetrics(SM_CXVSCROLL),
                   origin.y - window.top + client.bottom};
    ScrollBarState state;
    SCROLLINFO set = info;
    // SIF_ALL also covers the track position, so the copy is narrowed to what places the thumb at
    // rest.
    set.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    setScrollState(state, set);
    const ThumbSpan span = thumbSpan(state, bar, true);
    return std::to_string(span.start) + " " + std::to_string(span.end);
}

// A click on the list's bar below its thumb (screen coordinates).
void pageDown(HWND list) {
    RECT window;
    GetWindowRect(list, &window);
    RECT client;
    GetClientRect(list, &client);
    // Half a bar width right of the client area is the middle of the bar. Going up one bar width
    // clears the arrow at the bottom, and 4 more pixels land in the track: with a width of 17 and
    // a client height of 130, y is 109.
    POINT at{client.right + GetSystemMetrics(SM_CXVSCROLL) / 2, client.bottom - GetSystemMetrics(SM_CXVSCROLL) - 4};
    ClientToScreen(list, &at);
    injectRaw(RawInput::Kind::MouseMove, 0, at);
    injectRaw(RawInput::Kind::ButtonDown, VK_LBUTTON, at);
    injectRaw(RawInput::Kind::ButtonUp, VK_LBUTTON, at);
}

// Queues the first dialog's script. The steps keep a reference to run, which owns them and so
// outlives them.
void firstRunSteps(Run& run) {
    // The focus at the start, then after each Tab (read at the next idle).
    auto record = [&run](HWND) { run.tabOrder += " " + std::to_string(focusId()); };
    run.steps.emplace_back(record);
    // Five Tabs give six ids with the starting one: 1001 1002 1003 1005 1 2.
    for (int i = 0; i < 5; ++i) {
        run.steps.emplace_back([](HWND) { pressKey(VK_TAB); });
        run.steps.emplace_back(record);
    }
    run.steps.emplace_back([](HWND) { pressKey(VK_TAB); });  // wraps to the edit
    run.steps.emplace_back([](HWND) {
        // Characters go in directly, without key events, and reach the edit because the Tab of the
        // step before has moved the focus there.
        for (const char* c = "abc"; *c; ++c) {
            RawInput in;
            in.kind = RawInput::Kind::Char;
            in.character = static_cast<unsigned char>(*c);
            injectInput(in);
        }
    });
    run.steps.emplace_back([](HWND) {
        pressKey(VK_TAB);
        pressKey(VK_SPACE);  // the check box
    });
    run.steps.emplace_back([](HWND) {
        pressKey(VK_TAB);
        pressKey(VK_DOWN);  // the second radio button
    });
    run.steps.emplace_back([&run](HWND dialog) {
        // The check marks are read one idle after the Down key; the page click made here is
        // likewise read by the next step.
        run.facts->push_back("radio 1003=" + std::to_string(IsDlgButtonChecked(dialog, kRadio1)) +
                             " 1004=" + std::to_string(IsDlgButtonChecked(dialog, kRadio2)));
        pageDown(GetDlgItem(dialog, kDemoList));
    });
    run.steps.emplace_back([&run](HWND dialog) {
        run.facts->push_back("scroll-thumb " + thumbOf(GetDlgItem(dialog, kDemoList)));
        // Pending painting is done first so that the copied picture is current. The copy comes
        // before Enter, which ends the dialog.
        UpdateWindow(dialog);
        if (const PixelBuffer* buffer = topLevelSurface(dialog))
            *run.pixels = *buffer;
        pressKey(VK_RETURN);
    });
}

}  // namespace

bool runDialogScene(std::vector<std::string>* facts, PixelBuffer* pixels, bool onInstalledScreen) {
    // Lives to the end of the function, so the headless screen is there for all the windows made
    // below.
    std::optional<uitest::Screen> headless;
    if (!onInstalledScreen)
        headless.emplace();
    RegisterControlClasses();
    WNDCLASS wc;
    // A second call in the same process finds the class already registered.
    if (!GetClassInfo(nullptr, "VantorDialogSceneOwner", &wc)) {
        wc.lpfnWndProc = ownerProc;
        wc.lpszClassName = "VantorDialogSceneOwner";
        RegisterClass(&wc);
    }
    // The dialogs and the message box are owned by this window, which is why their idle messages
    // arrive in ownerProc().
    HWND owner = CreateWindowEx(0, "VantorDialogSceneOwner", "Dialog scene", WS_POPUP | WS_VISIBLE, 0, 0, 120, 40,
                                nullptr, nullptr, nullptr, nullptr);
    if (!owner) {
        facts->push_back("error the owner window was not created");
        return false;
    }
    DialogBaseUnits units;
    if (!dialogBaseUnits("MS Shell Dlg", 8, &units)) {
        facts->push_back("error the dialog font cannot be measured");
        DestroyWindow(owner);
        return false;
    }
    RECT size{0, 0, kDemoWidth, kDemoHeight};
    // Dialog units are quarters of the base width and eighths of the base height: base units of 6
    // by 13 would turn 186 by 120 into 279 by 195.
    mapDialogUnits(units, &size);
    facts->push_back("dialog-size " + std::to_string(size.right) + " " + std::to_string(size.bottom));

    Run run;
    run.facts = facts;
    run.pixels = pixels;
    g_run = &run;
    bool complete = true;
    try {
        const DialogTemplateWriter t = demoTemplate();
        firstRunSteps(run);
        const INT_PTR first = dialogBoxFromBytes(nullptr, t.bytes().data(), t.size(), owner, demoProc, 0);
        // The script has already added its radio and scroll facts, so the tab order is put in
        // front of them at index 1, behind dialog-size. This counts on facts being empty on entry.
        facts->insert(facts->begin() + 1, run.tabOrder);
        facts->push_back(first == IDOK ? run.enter : "enter " + std::to_string(first));
        // Steps left from a dialog that ended early must not run in the next one.
        run.steps.clear();
        run.steps.emplace_back([](HWND) { pressKey(VK_ESCAPE); });
        const INT_PTR second = dialogBoxFromBytes(nullptr, t.bytes().data(), t.size(), owner, demoProc, 0);
        facts->push_back(second == IDCANCEL ? "escape IDCANCEL" : "escape " + std::to_string(second));
        run.steps.clear();
        run.steps.emplace_back([](HWND) { pressKey('N'); });
        const int answer = MessageBox(owner, "Keep the changes?", "Dialog", MB_YESNO | MB_ICONQUESTION);
        facts->push_back("msgbox-yesno " + std::to_string(answer));
        // A dialog that outlasts its script is ended with -1 by ownerProc(), which fails this
        // test.
        complete = first == IDOK && second == IDCANCEL && answer == IDNO;
    } catch (const HeadlessScriptError& e) {
        facts->push_back(std::string("error ") + e.what());
        complete = false;
    }
    // run is about to go out of scope, and destroying the owner can still send messages.
    g_run = nullptr;
    if (IsWindow(owner))
        DestroyWindow(owner);
    return complete;
}

namespace {

// A timer without a window gets its id from SetTimer(), and KillTimer() needs that id.
UINT_PTR g_liveTimer = 0;

// Finds the box by its title, which must match the one in runLiveMessageBox(). WM_CLOSE is posted,
// so this callback returns before the box starts to close.
void closeLiveBox(HWND, UINT, UINT_PTR, DWORD) {
    // The time is up: the box still up is closed (Cancel).
    for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (windowText(h) == "Live question")
            PostMessage(h, WM_CLOSE, 0, 0);
}

}  // namespace

int runLiveMessageBox(double seconds) {
    // Seconds become milliseconds, 2.5 giving 2500. The message box's own loop dispatches the
    // timer, so the callback runs while MessageBox() is still waiting.
    g_liveTimer = SetTimer(nullptr, 0, static_cast<UINT>(seconds * 1000), &closeLiveBox);
    const int answer = MessageBox(nullptr, "Keep the changes to the document?", "Live question",
                                  MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION);
    // The timer would go on repeating after the box is gone.
    KillTimer(nullptr, g_liveTimer);
    return answer;
}

}  // namespace VNT::Probe
