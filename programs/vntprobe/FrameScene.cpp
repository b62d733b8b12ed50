/*
 * Puts up an MDI frame with a menu bar, a tool bar and a set of empty documents, plays keys and a
 * click into it, and reports what the frame heard and what the bars hold. runFrameScene does it
 * all in one call: SceneFrame builds its bars while its window is being created and logs messages
 * as they arrive, and the scene clears that log before a step and reads it after. Input is only
 * queued by inject(); nothing happens until pumpThroughApp() runs the queue through the
 * application's pre-translation. The resource module and the theme are process-wide, so they are
 * set before the frame is made and put back or shut down at the end.
 */
#include "FrameScene.h"
#include "TitleView.h"

#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CMultiDocTemplate.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/res/MenuResources.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/RawInput.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNode.h"
#include "resources/studio_resources.h"
#include "resources/vntprobe_resources.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/MenuBar.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlLists.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/frame/MDIFrameWnd.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/persist/LayoutFile.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/registerToolkitCommon.h"
#include "toolkit/common/resources/ResourceManager.h"

#include <optional>
#include <string>
#include <vector>

namespace VNT::Probe {

namespace {

using namespace win;

// The demo module's menu, also the documents' template id.
constexpr UINT kDemoMenu = 7000;
// The studio's "Standard" tool bar resource (buttons and icons).
constexpr UINT kStandardToolBar = 128;
constexpr int kDocuments = 12;
constexpr UINT kNew = 57600;

// The demo's keys, handed to the shortcut manager.
const ACCEL kShortcuts[] = {
    {FCONTROL | FVIRTKEY, 'N', 57600}, {FCONTROL | FVIRTKEY, 'O', 57601}, {FCONTROL | FVIRTKEY, 'S', 57603},
    {FCONTROL | FVIRTKEY, 'Z', 57643}, {FCONTROL | FVIRTKEY, 'Y', 57644}, {FCONTROL | FVIRTKEY, 'X', 57635},
    {FCONTROL | FVIRTKEY, 'C', 57634}, {FCONTROL | FVIRTKEY, 'V', 57637},
};

// The commands the demo answers itself (enabled, doing nothing).
bool isDemoCommand(UINT id) {
    for (const UINT demo : {57600u, 57601u, 57602u, 57603u, 57604u, 57616u, 57665u, 57643u, 57644u, 57635u, 57634u,
                            57637u, 32825u, 32826u, 32835u, 32836u, 32855u, 32856u})
        if (id == demo)
            return true;
    return false;
}

// The document template creates documents and child frames from their runtime classes, which is
// why these otherwise empty classes need the dynamic creation macros.
class SceneDoc : public CDocument {
    DECLARE_DYNCREATE(SceneDoc)
};
IMPLEMENT_DYNCREATE(SceneDoc, CDocument)

class SceneChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(SceneChild)
};
IMPLEMENT_DYNCREATE(SceneChild, CMDIChildWnd)

class SceneApp : public CWinApp {
public:
    SceneApp() : CWinApp("Vantor") {}
};

// The frame: makes its command bars when it is created, as the studio's
// does, and logs what the bars and commands tell it.
class SceneFrame : public CSTKMDIFrameWnd {
public:
    // Messages in order of arrival, by number or as "WM_COMMAND id". It grows until the scene
    // clears it.
    std::vector<std::string> log;
    // The popup that last announced itself. Closing a popup does not reset it, so the scene sets
    // it to null before opening a menu and uses it only while that menu is up.
    CSTKPopupBar* shownPopup = nullptr;

    // Logs before the base class handles the message, so messages sent during that handling come
    // after it in the log.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case STKWM_TRACKINGSTARTED: log.push_back("10328"); break;
        case STKWM_POPUPSHOWING:
            log.push_back("10331");
            shownPopup = reinterpret_cast<CSTKPopupBar*>(lParam);
            break;
        case STKWM_POPUPCLOSED: log.push_back("10333"); break;
        case STKWM_CONTROLNOTIFY: log.push_back("10338"); break;
        case WM_COMMAND: log.push_back("WM_COMMAND " + std::to_string(wParam & 0xFFFF)); break;
        default: break;
        }
        const LRESULT result = CSTKMDIFrameWnd::WindowProc(message, wParam, lParam);
        // The bars need an existing window, so they are made after the base class has handled
        // WM_CREATE. Answering -1 makes the creation fail, and LoadFrame then reports it.
        if (message == WM_CREATE && result == 0)
            return makeCommandBars() ? 0 : -1;
        return result;
    }

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
        // Claiming the update request without changing the item leaves it enabled; MFC greys a
        // command that nobody handles. The log is not affected, as WindowProc has already noted
        // the WM_COMMAND.
        if (isDemoCommand(id) && (code == CN_COMMAND || code == CN_UPDATE_COMMAND_UI))
            return TRUE;
        return CSTKMDIFrameWnd::OnCmdMsg(id, code, extra, info);
    }

    CSTKMenuBar* menuBar() const {
        return m_pCommandBars ? dynamic_cast<CSTKMenuBar*>(m_pCommandBars->GetMenuBar()) : nullptr;
    }

private:
    bool makeCommandBars() {
        m_pCommandBars = new CSTKCommandBars;
        m_pCommandBars->SetSite(this);
        m_pCommandBars->EnableDocking();
        m_pCommandBars->GetShortcutManager()->SetAccelerators(kShortcuts, static_cast<int>(std::size(kShortcuts)));
        // The bar is made through its runtime class, so the cast is null if creation fails or
        // yields another type.
        auto* bar = dynamic_cast<CSTKMenuBar*>(STKMenuBarClass->CreateObject());
        if (!bar)
            return false;
        // Bar and collection are tied to each other before the bar is docked and filled. A step
        // that fails answers false, which WindowProc turns into a failed creation.
        bar->SetCommandBars(m_pCommandBars);
        bar->SetTitle("Menu Bar");
        m_pCommandBars->SetMenuBar(bar);
        if (!m_pCommandBars->DockCommandBar(bar, 0) || !bar->LoadMenuBar(kDemoMenu))
            return false;
        CSTKToolBar* standard = m_pCommandBars->AddToolBar("Standard", 128);
        // The buttons come from the studio's resource module, named here outright, while the menu
        // above is found by its id alone.
        if (!standard || !standard->LoadToolBar(registerStudioResources(), kStandardToolBar, TRUE))
            return false;
        return true;
    }
};

// Dispatches what is queued, offering each message to the application's
// pre-translation first, as its message loop does.
void pumpThroughApp(CWinApp& app) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        // A message the application claims is used up and must not be dispatched as well, or a
        // shortcut could act twice. The loop also takes messages posted while it runs and ends
        // once the queue is empty.
        if (!app.PreTranslateMessage(&m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
}

void inject(RawInput::Kind kind, int vk, POINT point = POINT{0, 0}) {
    RawInput in;
    in.kind = kind;
    in.vk = vk;
    in.point = point;
    injectInput(in);
}

void pressKey(CWinApp& app, int vk) {
    // Down and up are both queued before either is handled, so the key counts as tapped, not held.
    inject(RawInput::Kind::KeyDown, vk);
    inject(RawInput::Kind::KeyUp, vk);
    pumpThroughApp(app);
}

// Takes screen coordinates. The move comes first so that the item under the pointer is tracked
// before the button goes down.
void click(CWinApp& app, POINT screen) {
    inject(RawInput::Kind::MouseMove, 0, screen);
    inject(RawInput::Kind::ButtonDown, 0, screen);
    inject(RawInput::Kind::ButtonUp, 0, screen);
    pumpThroughApp(app);
}

// "&File" becomes "File". A doubled ampersand is dropped whole.
std::string withoutAmpersands(const CString& caption) {
    std::string text;
    for (const char* c = caption.GetString(); *c; ++c)
        if (*c != '&')
            text += *c;
    return text;
}

// The log entries of the kinds given (by prefix), in order.
std::string logged(const std::vector<std::string>& log, const std::vector<std::string>& kinds) {
    std::string line;
    for (const std::string& entry : log)
        for (const std::string& kind : kinds)
            if (entry.rfind(kind, 0) == 0) {
                // The leading blank lets the result follow the fact's name directly. With kinds
                // 10328 and 10331, a log of 10328, 10331, 10338 gives " 10328 10331"; if nothing
                // matches, the fact is its name alone. Leaving the inner loop keeps an entry that
                // fits two kinds from appearing twice.
                line += " " + entry;
                break;
            }
    return line;
}

// Runs the application's loop until the frame is gone or the time is up (a
// thread timer wakes the loop to look at the clock).
void keepShowing(CWinApp& app, HWND frame, double seconds) {
    const DWORD start = GetTickCount();
    const auto limit = static_cast<DWORD>(seconds * 1000);
    // GetMessage sleeps until something arrives, so without a tick every 50 ms an idle frame would
    // stay up past its time.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, nullptr);
    MSG m;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    while (IsWindow(frame) && GetTickCount() - start < limit) {
        // Zero means WM_QUIT.
        if (!GetMessage(&m, nullptr, 0, 0))
            break;
        if (!app.PreTranslateMessage(&m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    KillTimer(nullptr, timer);
}

// Writes the frame's bars as a layout file and answers the fact: the file
// and the sections found under its root "IDE" when read back.
std::string saveLayout(CSTKCommandBars* bars, const std::string& file) {
    if (!bars || !STKSaveLayoutFile(bars, file.c_str()))
        return "error the layout was not written to " + file;
    XmlDocument written;
    std::string error;
    // Reading the file back makes the fact tell what is really on disk, not what the writer meant
    // to put there.
    if (!written.load(file, &error))
        return "error the layout written cannot be read: " + error;
    const XmlNode* root = written.documentElement();
    if (!root || root->name() != "IDE")
        return "error the layout's root is not IDE";
    std::string line = "saved " + file;
    // Walks the root's children by index, whatever their names, until there is none at that index.
    for (std::size_t i = 0; const XmlNode* section = root->childElement("*", i); ++i)
        line += " " + section->name();
    return line;
}

// The resource manager reads the demo's menu while the scene runs.
struct DemoResources {
    // The initializer runs before the constructor's body, so this keeps the module that was set
    // earlier, and the destructor puts it back on every way out.
    HINSTANCE before = CSTKResourceManager::Instance().GetResourceModule();
    DemoResources() { CSTKResourceManager::Instance().SetResourceModule(registerProbeResources()); }
    ~DemoResources() { CSTKResourceManager::Instance().SetResourceModule(before); }
    DemoResources(const DemoResources&) = delete;
    DemoResources& operator=(const DemoResources&) = delete;
};

}  // namespace

bool runFrameScene(const std::string& save, double seconds, std::vector<std::string>* facts, PixelBuffer* pixels,
                   bool onInstalledScreen, const std::function<void(HWND frame)>& shown) {
    registerToolkitCommon();
    registerToolkitCommandBars();
    // Declared before the resources and the application, so it is destroyed after them. It stays
    // empty when the installed screen is used.
    std::optional<uitest::Screen> headless;
    if (!onInstalledScreen)
        headless.emplace(SIZE{800, 600});
    // Each return below must call CSTKPaintManager::Done() first.
    CSTKPaintManager::SetTheme(0);
    DemoResources resources;
    SceneApp app;
    app.m_hInstance = registerProbeResources();
    auto* frame = new SceneFrame;  // deleted with its window
    if (!frame->LoadFrame(kDemoMenu, WS_OVERLAPPEDWINDOW)) {
        facts->push_back("error the frame was not created");
        CSTKPaintManager::Done();
        return false;
    }
    app.m_pMainWnd = frame;
    frame->SetWindowText("Vantor");
    frame->MoveWindow(RECT{0, 0, 640, 480});
    frame->ShowWindow(SW_SHOW);
    // The bars take their room once the frame shows.
    frame->RecalcLayout();
    SetForegroundWindow(frame->m_hWnd);

    auto* docs =
        new CMultiDocTemplate(kDemoMenu, RUNTIME_CLASS(SceneDoc), RUNTIME_CLASS(SceneChild), RUNTIME_CLASS(TitleView));
    docs->m_hMenuShared = LoadMenu(registerProbeResources(), MAKEINTRESOURCE(kDemoMenu));
    // The fields are separated by newlines: the first, the window title, is empty, and the second,
    // the base of the documents' names, is "Doc".
    docs->m_strDocStrings = "\nDoc\nDoc\n\n\n\n";
    // The application owns the template from here on and deletes it.
    app.AddDocTemplate(docs);
    // A null path opens a new, empty document. If one fails, those already open are closed before
    // the frame is destroyed.
    for (int i = 0; i < kDocuments; ++i)
        if (!docs->OpenDocumentFile(nullptr)) {
            facts->push_back("error a document was not opened");
            app.CloseAllDocuments(TRUE);
            frame->DestroyWindow();
            CSTKPaintManager::Done();
            return false;
        }
    frame->MDICascade();
    // The document opened last is the active one. Maximising it moves its buttons into the menu
    // bar, and the pump that follows lets this settle before the bar is read.
    if (CMDIChildWnd* last = frame->MDIGetActive())
        frame->MDIMaximize(last);
    pumpThroughApp(app);

    CSTKMenuBar* bar = frame->menuBar();
    std::string line = "menubar";
    std::string buttons = "mdi-buttons";
    for (int i = 0; bar && i < bar->GetControlCount(); ++i) {
        const CSTKControl* control = bar->GetControl(i);
        // The maximised child's buttons are told apart by their id range. Other temporary controls
        // are left out of both lines, so the menu line names only lasting items.
        if (control->GetID() >= kIdMDIClose && control->GetID() <= kIdMDISysMenu)
            buttons += " " + std::to_string(control->GetID());
        else if (!control->IsTemporary())
            line += " " + withoutAmpersands(control->GetCaption());
    }
    facts->push_back(line);

    // Alt, then F; Escape closes the popup, a second one ends the tracking.
    frame->log.clear();
    pressKey(app, VK_MENU);
    pressKey(app, 'F');
    // Read before the Escape presses, so that what closing the popup sends stays out of this fact.
    facts->push_back("alt-f" + logged(frame->log, {"10328", "10331"}));
    pressKey(app, VK_ESCAPE);
    pressKey(app, VK_ESCAPE);

    // Opened again, "&New" clicked.
    frame->shownPopup = nullptr;
    pressKey(app, VK_MENU);
    pressKey(app, 'F');
    std::string newLine = "new";
    if (CSTKPopupBar* popup = frame->shownPopup) {
        if (CSTKControl* item = popup->GetControls()->FindControl(static_cast<int>(kNew))) {
            const RECT& r = item->GetRect();
            POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            // The item's rectangle is relative to the popup, but click() wants screen coordinates.
            // A rectangle from (2, 2) to (122, 24) has its centre at (62, 13) before the
            // conversion.
            ClientToScreen(popup->GetSafeHwnd(), &centre);
            // Drops what opening the menu logged, so only commands from the click are reported. If
            // the popup or the item is not found, the fact is just "new".
            frame->log.clear();
            click(app, centre);
            newLine += logged(frame->log, {"WM_COMMAND"});
        }
    }
    facts->push_back(newLine);
    // Closes whatever is still open, as when the item was not found, so that the next Alt starts
    // afresh.
    CSTKCommandBars::ClosePopups();
    pumpThroughApp(app);

    // Alt, then W: the Window menu lists the open documents.
    frame->shownPopup = nullptr;
    pressKey(app, VK_MENU);
    pressKey(app, 'W');
    int listed = 0;
    for (int i = 0; frame->shownPopup && i < frame->shownPopup->GetControlCount(); ++i) {
        const CSTKControl* control = frame->shownPopup->GetControl(i);
        // Entries for documents have ids from the first MDI child id upwards. Hidden ones do not
        // count, so the number can be below that of the open documents.
        if (control->GetID() >= CSTKControlWindowList::GetFirstMdiChildId() && control->IsVisible())
            ++listed;
    }
    facts->push_back("windowlist " + std::to_string(listed));
    CSTKCommandBars::ClosePopups();
    pumpThroughApp(app);

    // Gathered with the menu bar's items but added only here, which keeps the facts in their
    // documented order.
    facts->push_back(buttons);
    if (!save.empty())
        facts->push_back(saveLayout(frame->GetCommandBars(), save));

    // With the popups closed, everything is marked for repainting and painted at once, so the
    // pixels show the final state and no leftovers.
    RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    UpdateWindow(frame->m_hWnd);
    pumpThroughApp(app);
    const PixelBuffer* buffer = topLevelSurface(frame->m_hWnd);
    *pixels = buffer ? *buffer : PixelBuffer();
    // Called while the frame still exists, before the timed stay and the teardown.
    if (shown)
        shown(frame->m_hWnd);
    if (onInstalledScreen && seconds > 0)
        keepShowing(app, frame->m_hWnd, seconds);

    app.CloseAllDocuments(TRUE);
    if (IsWindow(frame->m_hWnd))
        frame->DestroyWindow();
    CSTKPaintManager::Done();
    return true;
}

}  // namespace VNT::Probe
