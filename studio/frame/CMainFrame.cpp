#include "studio/frame/CMainFrame.h"

#include "studio/frame/BrowserWindows.h"

#include "studio/frame/AuxiliaryWindows.h"
#include "studio/frame/BaseUrl.h"
#include "studio/frame/ColorPalette.h"
#include "studio/frame/PngIcons.h"
#include "studio/frame/CVantorApp.h"
#include "studio/frame/CVantorDoc.h"
#include "studio/frame/DocumentErrors.h"
#include "Rendering/settings/RenderMemory.h"
#include "gamewindow/ViewVerbs.h"
#include "core/FileSystem.h"
#include "core/content/ContentProvider.h"
#include "core/StandardOut.h"
#include "core/TextFormat.h"
#include "editing/tools/FillToolColor.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/res/ImageResources.h"
#include "platform/res/Resources.h"
#include "platform/win/Registry.h"
#include "platform/window/DropFiles.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/bars/MenuBar.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/ControlColor.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/persist/CommandBarsExchange.h"
#include "toolkit/commandbars/persist/FramePlacement.h"
#include "toolkit/commandbars/persist/LayoutFile.h"
#include "toolkit/common/theme/Office2007Images.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/persist/PropExchange.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/common/registerToolkitCommon.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/controls/color/ColorDialog.h"
#include "toolkit/customize/sheet/CustomizeSheet.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"
#include "web/HtmlService.h"
#include "world/model/DataModel.h"
#include "world/model/Verb.h"
#include "world/model/VerbContainer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace VNT {

using win::UINT;

namespace {

constexpr UINT kMainMenu = 128;
// The command bars' theme of the studio (the neutral gradient look) and the
// docking panes' theme.
constexpr int kStudioBarTheme = 4;
constexpr int kStudioPaneTheme = 9;
// The script command box and the two script statistics of the "Command"
// bar: a combo box and two labels instead of buttons.
constexpr int kFrameCommandBox = 32963;
constexpr unsigned kCommandBarResource = 150;
constexpr int kFrameScriptHeapLabel = 32987;
constexpr int kFrameScriptThreadsLabel = 33014;
// The fill button, its palette and the colour dialog's entry.
constexpr int kFillButton = 32832;
constexpr int kPaletteControl = 141;
constexpr int kMoreColors = 9949;
constexpr int kColorBarId = 1005;
constexpr int kCameraPositioningBarId = 1001;
// Status-bar panes: game time, frame rate, load, texture and vertex-array
// memory.
constexpr UINT kFramePaneGameTime = 187;
constexpr UINT kFramePaneFrameRate = 190;
constexpr UINT kFramePaneLoad = 209;
constexpr UINT kFramePaneTextureMemory = 188;
constexpr UINT kFramePaneVertexMemory = 189;
constexpr UINT kCommandCustomize = 35001;
constexpr UINT kCommandSettings = 32989;
constexpr UINT kCommandObjectBrowser = 32990;
// The commands personalised menus show only once used.
constexpr int kRarelyUsed[] = {57600, 57602, 32805, 32951, 57635, 57632, 32773, 32784, 32785,
                               32861, 32862, 59392, 35001, 59393, 32834, 32792, 32783, 32927,
                               32959, 32829, 32865, 32933, 32787, 32788, 32839, 57648};

bool& lockOverrideFlag() {
    static bool on = false;
    return on;
}

// A DWORD value under the application's registry key; false when it is
// missing or of another size.
bool readProductValue(const char* name, win::DWORD* value) {
    win::HKEY key = nullptr;
    win::DWORD size = sizeof *value;
    if (win::RegOpenKeyEx(win::HKEY_CURRENT_USER, "Software\\VANTOR Corporation\\Vantor", 0, win::KEY_READ, &key) !=
        win::ERROR_SUCCESS)
        return false;
    const bool read = win::RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<win::BYTE*>(value), &size) ==
                          win::ERROR_SUCCESS &&
                      size == sizeof *value;
    win::RegCloseKey(key);
    return read;
}

// The switch under the application's registry key; on only when the value
// reads as 1.
bool readLockOverride() {
    win::DWORD value = 0;
    return readProductValue("OverrideLockViewGamelayout", &value) && value == 1;
}

// The command bars' look, the user's choice ("CommandBarTheme": 0 classic,
// 1 Office, 2 Office 2003, 3 the desktop's visual styles, 4 Whidbey, 5 the
// 2007 look drawn from the theme image set); any other value, or none,
// gives the studio's own.
int readCommandBarTheme() {
    win::DWORD value = 0;
    return readProductValue("CommandBarTheme", &value) && value <= 5 ? static_cast<int>(value) : kStudioBarTheme;
}

// The theme image set that ships in the content folder ("imageset"), bound
// as the application's: the 2007 looks of the bars, panes, tabs and ribbon
// draw from it. Without it they draw their plain look, and the log says so.
void bindThemeImageSet() {
    const std::string folder = ContentProvider::assetFolder() + "imageset";
    std::string error;
    if (!CSTKOffice2007Images::Instance().SetFolder(folder.c_str(), &error))
        StandardOut::singleton()->print(
            MessageType::Warning, "No theme image set (%s): the 2007 look draws its plain fallback", error.c_str());
}

std::map<int, CMainFrame::PaneWindowFactory>& paneFactories() {
    static std::map<int, CMainFrame::PaneWindowFactory> table;
    return table;
}

// The window of a pane nobody has filled yet: an empty client area.
constexpr const char* kEmptyPaneClass = "VantorEmptyPane";

win::HWND makeEmptyPaneWindow(win::CWnd* parent) {
    static const bool registered = [] {
        win::WNDCLASS wc{};
        wc.lpfnWndProc = win::DefWindowProc;
        wc.hbrBackground = reinterpret_cast<win::HBRUSH>(static_cast<win::INT_PTR>(win::COLOR_WINDOW + 1));
        wc.lpszClassName = kEmptyPaneClass;
        return win::RegisterClass(&wc) != 0;
    }();
    if (!registered)
        return nullptr;
    return win::CreateWindowEx(0, kEmptyPaneClass, "", win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPCHILDREN, 0, 0, 10,
                               10, parent->GetSafeHwnd(), nullptr, nullptr, nullptr);
}

win::HINSTANCE applicationModule() {
    win::CWinApp* app = win::AfxGetApp();
    return app ? app->m_hInstance : nullptr;
}

const CMainFrame::PaneEntry* paneEntry(int id) {
    for (const CMainFrame::PaneEntry& entry : CMainFrame::kPanes)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

std::string rectText(const win::RECT& r) {
    char text[64];
    std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", static_cast<long>(r.left), static_cast<long>(r.top),
                  static_cast<long>(r.right), static_cast<long>(r.bottom));
    return text;
}

const char* controlTypeName(int type) {
    static const char* const kNames[] = {"error", "button", "popup", "buttonpopup", "splitbutton", "combobox",
                                         "edit",  "custom", "label", "checkbox",    "gallery",     "radiobutton"};
    return type >= 0 && type < static_cast<int>(sizeof kNames / sizeof kNames[0]) ? kNames[type] : "other";
}

const char* dockName(int position) {
    switch (position) {
    case stkBarTop: return "top";
    case stkBarBottom: return "bottom";
    case stkBarLeft: return "left";
    case stkBarRight: return "right";
    default: return "floating";
    }
}

// What the last layout load left out, one line each, until the Output
// pane says it.
std::vector<std::string>& layoutLinesToSay() {
    static std::vector<std::string> lines;
    return lines;
}

}  // namespace

bool lockOverridden() { return lockOverrideFlag(); }

// The top bars share one row in this order; "Command" (the script
// command box and the script statistics) waits hidden at the bottom until
// the user shows it.
const CMainFrame::ToolBarResource CMainFrame::kToolBars[5] = {{"Standard", 128, kTop, true},
                                                              {"Mouse", 135, kTop, true},
                                                              {"Test", 137, kTop, true},
                                                              {"Camera", 145, kTop, true},
                                                              {"Command", 150, kBottom, false}};

const CMainFrame::PaneEntry CMainFrame::kPanes[5] = {{kExplorerPane, 32792, 250, 300, stkDockRight},
                                                     {kPropertiesPane, 32783, 250, 300, stkDockRight},
                                                     {191, 32834, 280, 400, stkDockLeft},
                                                     {192, 32927, 640, 200, stkDockBottom},
                                                     {140, 33011, 150, 400, stkDockLeft}};

BEGIN_MESSAGE_MAP(CMainFrame, CSTKMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_COMMAND(kCommandGameLayout, OnTogglePlayMode)
    ON_UPDATE_COMMAND_UI(kCommandGameLayout, OnUpdateTogglePlayMode)
    ON_COMMAND(kCommandLockPlayMode, OnLockPlayMode)
    ON_COMMAND(32792, OnShowExplorer)
    ON_COMMAND(32783, OnShowProperties)
    ON_COMMAND(32927, OnShowOutput)
    ON_COMMAND(32834, OnShowToolbox)
    ON_COMMAND(33011, OnShowReport)
    ON_COMMAND(32959, OnStartPage)
    ON_COMMAND(57670, OnOnlineHelp)
    ON_UPDATE_COMMAND_UI(32792, OnUpdateShowPane)
    ON_UPDATE_COMMAND_UI(32783, OnUpdateShowPane)
    ON_UPDATE_COMMAND_UI(32927, OnUpdateShowPane)
    ON_UPDATE_COMMAND_UI(32834, OnUpdateShowPane)
    ON_UPDATE_COMMAND_UI(33011, OnUpdateShowPane)
    ON_UPDATE_COMMAND_UI(kMoreColors, OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI(kPaletteControl, OnUpdateFillColor)
    ON_UPDATE_COMMAND_UI(kFramePaneGameTime, OnUpdateEmptyPane)
    ON_UPDATE_COMMAND_UI(kFramePaneFrameRate, OnUpdateEmptyPane)
    ON_UPDATE_COMMAND_UI(kFramePaneLoad, OnUpdateEmptyPane)
    ON_UPDATE_COMMAND_UI(kFramePaneTextureMemory, OnUpdateTextureMemory)
    ON_UPDATE_COMMAND_UI(kFramePaneVertexMemory, OnUpdateVertexMemory)
    ON_COMMAND(kCommandFullScreen, OnToggleFullScreen)
    ON_UPDATE_COMMAND_UI(kCommandFullScreen, OnUpdateFullScreen)
    ON_COMMAND(kCommandCustomize, OnCustomize)
    ON_UPDATE_COMMAND_UI(kCommandCustomize, OnUpdateCustomize)
    ON_COMMAND(kCommandSettings, OnSettings)
    ON_UPDATE_COMMAND_UI(kCommandSettings, OnUpdateSettings)
    ON_COMMAND(kCommandObjectBrowser, OnObjectBrowser)
    ON_COMMAND(win::ID_NEXT_PANE, OnNextPane)
    ON_COMMAND(win::ID_PREV_PANE, OnPreviousPane)
    ON_UPDATE_COMMAND_UI(kCommandObjectBrowser, OnUpdateObjectBrowser)
    ON_MESSAGE(STKWM_CONTROLCREATE, OnCreateControl)
    ON_MESSAGE(STKWM_POPUPBARCREATE, OnCreatePopupBar)
    ON_MESSAGE(STK_WM_DOCKINGPANE_NOTIFY, OnDockingPaneNotify)
    ON_MESSAGE(STKWM_CONTROLNOTIFY, OnControlNotify)
    ON_MESSAGE(kOpenDroppedMessage, OnOpenDropped)
END_MESSAGE_MAP()

void CMainFrame::OnStartPage() { openStartPage(); }

void CMainFrame::OnOnlineHelp() { openHelpPopup(this); }

PlayModeFrame* mainPlayModeFrame() {
    win::CWinApp* app = win::AfxGetApp();
    return dynamic_cast<PlayModeFrame*>(app ? app->GetMainWnd() : nullptr);
}

CMainFrame::CMainFrame(bool playMode) : startInPlayMode(playMode) {
    lockOverrideFlag() = readLockOverride();
    // The HTML windows' "Show" reads its own copy of the switch.
    DHTMLWindowService::setLayoutOverride(lockOverrideFlag());
    const std::string folder = FileSystem::getUserDirectory(true);
    if (!folder.empty())
        layoutFile = folder + kLayoutFileName;
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::registerPaneWindow(int id, PaneWindowFactory factory) {
    if (factory)
        paneFactories()[id] = std::move(factory);
    else
        paneFactories().erase(id);
}

std::function<void(CMainFrame& frame)>& CMainFrame::customizeHook() {
    // The customise sheet over the frame's bars, its Commands page filled
    // from the studio's menu.
    static std::function<void(CMainFrame&)> hook = [](CMainFrame& frame) {
        STKRunCustomizeSheet(frame.GetCommandBars(), &frame, kMainMenu);
    };
    return hook;
}

int CMainFrame::OnCreate(win::LPCREATESTRUCT cs) {
    if (CSTKMDIFrameWnd::OnCreate(cs) == -1)
        return -1;
    registerToolkitCommon();
    registerToolkitCommandBars();
    // The toolkit's loaders look in the application's module first (the
    // menu the menu bar goes back to, the tool bars), then in its own.
    CSTKResourceManager& resources = CSTKResourceManager::Instance();
    if (!resources.GetResourceModule())
        resources.SetResourceModule(applicationModule());
    static const UINT kIndicators[] = {
        0, kFramePaneGameTime, kFramePaneFrameRate, kFramePaneLoad, kFramePaneTextureMemory, kFramePaneVertexMemory};
    if (!status.Create(this) || !status.SetIndicators(kIndicators, 6))
        return -1;
    bindThemeImageSet();
    CSTKPaintManager::SetTheme(readCommandBarTheme());
    m_pCommandBars = new MySTKCommandBars;
    m_pCommandBars->SetSite(this);
    m_pCommandBars->EnableDocking();
    status.SetCommandBars(m_pCommandBars);
    if (!panes.InstallDockingPanes(this))
        return -1;
    panes.SetTheme(kStudioPaneTheme);
    panes.m_bAlphaDockingContext = win::TRUE;
    panes.m_bShowDockingContextStickers = win::TRUE;
    if (tabs.Attach(this, win::FALSE)) {
        tabs.GetPaintManager()->m_bShowIcons = win::FALSE;
        tabs.EnableToolTips(1);
    }
    FillToolColor::instance().addListener(this);
    // A game window keeps play mode from the start: none of the studio's
    // furniture is made, and the builder's layout file is left alone.
    playMode = true;
    if (startInPlayMode) {
        status.ShowWindow(win::SW_HIDE);
        tabs.ShowWorkspace(win::FALSE);
    } else {
        EnterStudioMode(true);
        if (playMode)
            return -1;
    }
    // The studio's own icons replace the tool-bar bitmaps' where it has them.
    LoadToolbarIcons(CSTKImageManager::Instance());
    // Keeping the web login alive needs a web service to keep it with.
    if (!baseUrl().empty()) {
        std::string refused;
        std::shared_ptr<RenewerClock> clock =
            renewerClockFromSetting(std::getenv("VANTOR_RENEWER_MINUTE_MS"), &refused);
        if (!refused.empty())
            std::fprintf(stderr, "vantor: %s; the renewer keeps real minutes\n", refused.c_str());
        renewer = std::make_unique<LoginRenewer>(clock);
    }
    return 0;
}

win::LRESULT CMainFrame::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    const win::LRESULT result = CSTKMDIFrameWnd::WindowProc(message, wParam, lParam);
    // (Only these messages: the frame may be gone after others.)
    switch (message) {
    case win::WM_ACTIVATE: fullScreen.onActivate(win::LOWORD(wParam)); break;
    case win::WM_ACTIVATEAPP: fullScreen.onActivateApp(wParam ? win::TRUE : win::FALSE); break;
    case win::WM_WINDOWPOSCHANGING: fullScreen.onWindowPosChanging(reinterpret_cast<win::WINDOWPOS*>(lParam)); break;
    case win::WM_GETMINMAXINFO: fullScreen.onGetMinMaxInfo(reinterpret_cast<win::MINMAXINFO*>(lParam)); break;
    default: break;
    }
    return result;
}

void CMainFrame::OnUpdateFullScreen(win::CCmdUI* ui) { ui->SetCheck(fullScreen.isOn() ? 1 : 0); }

win::BOOL CMainFrame::PreCreateWindow(win::CREATESTRUCT& cs) {
    if (!CSTKMDIFrameWnd::PreCreateWindow(cs))
        return win::FALSE;
    // The frame's class carries the program's icon (128).
    const win::HINSTANCE module =
        win::resourceModuleFor(applicationModule(), win::MAKEINTRESOURCE(128), win::RT_GROUP_ICON);
    cs.lpszClass = win::AfxRegisterWndClass(0, nullptr, nullptr,
                                            module ? win::LoadIcon(module, win::MAKEINTRESOURCE(128)) : nullptr);
    return win::TRUE;
}

win::BOOL CMainFrame::LoadFrame(UINT resource, win::DWORD style, win::CWnd* parent, win::CCreateContext* context) {
    if (!CSTKMDIFrameWnd::LoadFrame(resource, style, parent, context))
        return win::FALSE;
    // The accelerator table becomes the command bars' shortcuts (which the
    // layout file keeps), unless the file gave them already. The frame
    // keeps a table too, the same as the shortcuts: the game's keyboard
    // reads the nearest frame's table for the keys it hands on.
    CSTKShortcutManager* shortcuts = m_pCommandBars ? m_pCommandBars->GetShortcutManager() : nullptr;
    if (!shortcuts)
        return win::TRUE;
    if (m_hAccelTable && !shortcuts->GetAcceleratorTable()) {
        std::vector<win::ACCEL> records(static_cast<std::size_t>(win::CopyAcceleratorTable(m_hAccelTable, nullptr, 0)));
        if (!records.empty() &&
            win::CopyAcceleratorTable(m_hAccelTable, records.data(), static_cast<int>(records.size())) > 0 &&
            shortcuts->SetAccelerators(records.data(), static_cast<int>(records.size())))
            shortcuts->KeepOriginalAccelerators();
    }
    if (!m_hAccelTable && shortcuts->GetAcceleratorTable())
        m_hAccelTable = CSTKShortcutManager::CopyAccelerators(shortcuts->GetAcceleratorTable());
    return win::TRUE;
}

bool CMainFrame::createToolBars(bool loadIcons) {
    auto* menu = dynamic_cast<CSTKMenuBar*>(STKMenuBarClass->CreateObject());
    if (!menu)
        return false;
    menu->SetCommandBars(m_pCommandBars);
    menu->SetTitle("Menu Bar");
    m_pCommandBars->SetMenuBar(menu);
    if (!m_pCommandBars->DockCommandBar(menu, kTop) || !menu->LoadMenuBar(kMainMenu))
        return false;
    const win::HINSTANCE module = applicationModule();
    for (const ToolBarResource& resource : kToolBars) {
        CSTKToolBar* bar = m_pCommandBars->AddToolBar(resource.title, static_cast<int>(resource.id));
        if (!bar || !bar->LoadToolBar(module, resource.id, loadIcons ? win::TRUE : win::FALSE))
            return false;
        if (resource.side != kTop && !m_pCommandBars->DockCommandBar(bar, resource.side))
            return false;
        if (resource.id == kCommandBarResource) {
            // Docks top or bottom, floats, and is stretched: alone in its
            // row at the frame's full width, so the command box (a
            // stretched control) takes the free length.
            bar->SetFlags(0x73);
        }
        if (!resource.shown)
            bar->SetVisible(win::FALSE);
    }
    m_pCommandBars->HideCommands(kRarelyUsed, static_cast<int>(sizeof kRarelyUsed / sizeof kRarelyUsed[0]));
    CSTKCommandBars::Options& options = m_pCommandBars->GetOptions();
    options.bAlwaysShowFullMenus = win::TRUE;
    options.bToolBarAccelTips = win::TRUE;
    arrangeToolBars();
    return true;
}

void CMainFrame::arrangeToolBars() {
    // "Test" right of "Standard", "Mouse" right of "Test": each bar docks
    // in its neighbour's row at the neighbour's right edge.
    static const unsigned kRow[][2] = {{137, 128}, {135, 137}};
    for (const auto& pair : kRow) {
        CSTKToolBar* bar = toolBar(pair[0]);
        CSTKToolBar* neighbour = toolBar(pair[1]);
        if (!bar || !neighbour)
            continue;
        RecalcLayout();
        win::RECT beside{}, own{};
        neighbour->GetWindowRect(&beside);
        bar->GetWindowRect(&own);
        const int position = neighbour->GetPosition();
        const bool vertical = position == stkBarLeft || position == stkBarRight || position == stkBarPopup;
        if (vertical) {
            beside.top = beside.bottom;
            beside.bottom = beside.top + (own.bottom - own.top);
            beside.right = beside.left + (own.right - own.left);
        } else {
            beside.left = beside.right;
            beside.right = beside.left + (own.right - own.left);
            beside.bottom = beside.top + (own.bottom - own.top);
        }
        m_pCommandBars->DockCommandBar(bar, &beside, neighbour->GetDockBar());
    }
    RecalcLayout();
}

win::LRESULT CMainFrame::OnCreateControl(win::WPARAM, win::LPARAM lParam) {
    auto* record = reinterpret_cast<STKCONTROLCREATE*>(lParam);
    if (!record || !dynamic_cast<CSTKToolBar*>(record->pCommandBar))
        return 0;
    switch (record->nId) {
    case kFrameCommandBox: {
        auto* box = new CPatchedControlComboBox;
        box->SetID(kFrameCommandBox);
        box->SetCaption("Command >");
        box->SetStyle(1);
        box->SetFlags(stkFlagControlStretched);
        record->pControl = box;
        return 1;
    }
    case kFrameScriptHeapLabel:
    case kFrameScriptThreadsLabel: {
        auto* label = new CSTKControlLabel;
        label->SetID(record->nId);
        // The document's update handlers write the label's text.
        label->SetFlags(label->GetFlags() & ~static_cast<win::DWORD>(stkFlagManualUpdate));
        label->SetStyle(1);
        record->pControl = label;
        return 1;
    }
    case kFillButton: {
        auto* fill = new CSTKControlPopupColor;
        fill->SetID(kFillButton);
        CSTKPopupToolBar* popup = CSTKPopupToolBar::CreatePopupToolBar(m_pCommandBars);
        auto* grid = new CVantorControlColorSelector;
        popup->GetControls()->Add(grid);
        grid->SetID(kPaletteControl);
        // The palette's id names no prompt of its own (its string is a file
        // filter): the status bar says what the fill button says.
        grid->SetDescription(fill->GetDescription());
        popup->SetTearOffPopup("Color", kColorBarId, 0);
        fill->SetCommandBar(popup);
        fill->SetColor(brickColorRef(FillToolColor::instance().get().number()));
        record->pControl = fill;
        return 1;
    }
    case 57643:
    case 57644: record->controlType = stkControlSplitButtonPopup; return 1;
    default: return 0;
    }
}

win::LRESULT CMainFrame::OnCreatePopupBar(win::WPARAM, win::LPARAM lParam) {
    auto* record = reinterpret_cast<STKPOPUPBARCREATE*>(lParam);
    if (!record || record->strCaption != "Camera Positioning")
        return 0;
    CSTKPopupBar* popup = CSTKPopupBar::CreatePopupBar(m_pCommandBars);
    popup->SetTearOffPopup("Camera Positioning", kCameraPositioningBarId, 400);
    record->pCommandBar = popup;
    return 1;
}

win::LRESULT CMainFrame::OnControlNotify(win::WPARAM id, win::LPARAM lParam) {
    auto* record = reinterpret_cast<STKNMHDR_CONTROL*>(lParam);
    if (!record || record->code != static_cast<UINT>(STKN_EXECUTE))
        return 0;
    if (id == kPaletteControl) {
        if (auto* grid = dynamic_cast<CVantorControlColorSelector*>(record->pControl))
            onFillColorSelected(grid->GetColor());
        return 1;
    }
    if (id == kFrameCommandBox) {
        // The line runs in the active studio document.
        win::CMDIChildWnd* child = MDIGetActive();
        auto* document = child ? dynamic_cast<CVantorDoc*>(child->GetActiveDocument()) : nullptr;
        auto* box = dynamic_cast<CSTKControlComboBox*>(record->pControl);
        if (document && box)
            document->OnCommandBoxExecute(box);
        return 1;
    }
    if (id == kMoreColors) {
        onMoreColors();
        return 1;
    }
    return 0;
}

CSTKMenuBar* CMainFrame::menuBar() const {
    return m_pCommandBars ? dynamic_cast<CSTKMenuBar*>(m_pCommandBars->GetMenuBar()) : nullptr;
}

CSTKToolBar* CMainFrame::toolBar(unsigned id) const {
    return m_pCommandBars ? dynamic_cast<CSTKToolBar*>(m_pCommandBars->GetToolBar(static_cast<int>(id))) : nullptr;
}

void CMainFrame::ShowFrame() {
    win::WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = win::SW_SHOW;
    if (!STKRestoreFramePlacement(placement, this, kPlacementEntry)) {
        // No placement yet: the frame takes the whole work area.
        win::RECT area{};
        if (win::SystemParametersInfo(win::SPI_GETWORKAREA, 0, &area, 0))
            MoveWindow(area);
    }
    ShowWindow(placement.showCmd);
    if (arrangePending) {
        arrangePending = false;
        arrangeToolBars();
    }
    // The bars and panes take their room once the frame shows.
    RecalcLayout();
    // Full screen as the last run left it (and the desktop mode back after a
    // run that crashed while it had changed it); after the placement, so
    // that leaving full screen gives the saved windowed place back.
    fullScreen.attach();
}

void CMainFrame::OnUpdateFrameTitle(win::BOOL addToTitle) {
    // The program's name first, then the active document's.
    win::CString text = m_strTitle;
    win::CDocument* document = GetActiveDocument();
    if (addToTitle && document && !document->GetTitle().IsEmpty()) {
        text += " - ";
        text += document->GetTitle();
    }
    char current[512] = {};
    win::GetWindowText(m_hWnd, current, sizeof current);
    if (text == current)
        return;
    SetWindowText(text);
    win::RedrawWindow(m_hWnd, nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE);
}

// Panes.

void CMainFrame::ShowPane(int id, bool focus) {
    const PaneEntry* entry = paneEntry(id);
    CSTKDockingPane* pane = panes.FindPane(id);
    if (!pane && entry) {
        CSTKDockingPaneBase* neighbour = nullptr;
        int side = entry->side;
        // Properties made while Explorer exists docks below it.
        if (id == kPropertiesPane)
            if (CSTKDockingPane* explorer = panes.FindPane(kExplorerPane)) {
                if (!explorer->IsClosed()) {
                    neighbour = explorer;
                    side = stkDockBottom;
                }
            }
        pane = panes.CreatePane(static_cast<UINT>(id), win::RECT{0, 0, entry->width, entry->height}, side, neighbour);
    }
    if (!pane)
        return;
    panes.ShowPane(pane, win::FALSE);
    const win::HWND current = win::GetFocus();
    const win::HWND own = pane->GetHwnd();
    if (focus && own && current != own && !win::IsChild(own, current))
        win::SetFocus(own);
}

void CMainFrame::onShowPane(unsigned command) {
    for (const PaneEntry& entry : kPanes)
        if (entry.command == command)
            ShowPane(entry.id);
}

void CMainFrame::OnShowProperties() { ShowPane(kPropertiesPane); }

win::LRESULT CMainFrame::OnDockingPaneNotify(win::WPARAM code, win::LPARAM lParam) {
    if (code != STK_DPN_SHOWWINDOW)
        return 0;
    auto* pane = reinterpret_cast<CSTKDockingPane*>(lParam);
    if (!pane)
        return 0;
    if (pane->IsValid())
        return 1;
    const auto factory = paneFactories().find(pane->GetID());
    win::HWND window = factory != paneFactories().end() ? factory->second(this) : nullptr;
    if (!window)
        window = makeEmptyPaneWindow(this);
    if (!window)
        return 0;
    pane->Attach(window);
    return 1;
}

void CMainFrame::removePaneWindows() {
    // The arrangement goes with every pane window in it.
    std::vector<win::HWND> windows;
    for (const STK_DOCKINGPANE_INFO& info : panes.GetPaneList())
        if (info.pane && info.pane->GetHwnd())
            windows.push_back(info.pane->GetHwnd());
    panes.DestroyAll();
    for (win::HWND window : windows)
        if (win::IsWindow(window))
            win::DestroyWindow(window);
}

// Play mode and the layout file.

void CMainFrame::saveLayout() {
    if (layoutFile.empty() || !m_pCommandBars)
        return;
    CSTKPropExchangeXMLNode root(win::FALSE, nullptr, "IDE");
    if (!root.PrepareExchange())
        return;
    STKExchangeLayout(m_pCommandBars, &root);
    {
        CSTKPropExchangeSection section(root.GetSection("DockingPane"));
        exchangeDockingLayout(section.get());
    }
    if (!win::SUCCEEDED(root.SaveToFile(layoutFile.c_str(), win::TRUE)))
        StandardOut::singleton()->print(MessageType::Warning, "The window layout could not be saved to %s",
                                        layoutFile.c_str());
}

CMainFrame::LayoutRead CMainFrame::loadLayout() {
    if (layoutFile.empty() || !m_pCommandBars)
        return LayoutRead::Nothing;
    // What the bars' load leaves out of a layout from elsewhere goes to
    // the output with the program's other warnings, once the layout is
    // read (sayWhatTheLayoutLeftOut).
    layoutLinesToSay().clear();
    STKSetLayoutLogHandler([](const char* line) { layoutLinesToSay().emplace_back(line); });
    const auto dropped = [this](const char* what) {
        layoutLinesToSay().push_back(std::string("layout: ") + what + " in " + layoutFile +
                                     " could not be read; the studio's own arrangement is used instead");
    };
    CSTKPropExchangeXMLNode root(win::TRUE, nullptr, "IDE");
    if (!root.LoadFromFile(layoutFile.c_str())) {
        // None on a first start; one that cannot be read is said.
        std::error_code error;
        if (std::filesystem::exists(layoutFile, error))
            dropped("the window layout");
        return LayoutRead::Nothing;
    }
    // A damaged bar, shortcut or option section changes nothing.
    if (!STKExchangeLayout(m_pCommandBars, &root)) {
        dropped("the tool bars' layout");
        return LayoutRead::Nothing;
    }
    try {
        CSTKPropExchangeSection section(root.GetSection("DockingPane"));
        if (exchangeDockingLayout(section.get()))
            return LayoutRead::BarsAndPanes;
    } catch (win::CException* e) {
        e->Delete();
    }
    dropped("the panes' layout");
    return LayoutRead::Bars;
}

void CMainFrame::sayWhatTheLayoutLeftOut() {
    // What the bars say later (a floating bar placed when the frame
    // shows) goes to the output at once.
    STKSetLayoutLogHandler([](const char* line) { StandardOut::singleton()->print(MessageType::Warning, "%s", line); });
    std::vector<std::string> lines;
    lines.swap(layoutLinesToSay());
    if (lines.empty())
        return;
    // The Output pane hears only what is printed while its view exists:
    // it opens first, so the user sees what the layout lost.
    ShowPane(kOutputPane, false);
    for (const std::string& line : lines)
        StandardOut::singleton()->print(MessageType::Warning, "%s", line.c_str());
}

bool CMainFrame::exchangeDockingLayout(CSTKPropExchange* section) {
    // The docking manager's whole arrangement: where each pane is docked,
    // floating or auto-hidden, and which are open. A load checks the whole
    // section before it changes anything; a bad one gives the default panes.
    if (!section)
        return false;
    if (!section->IsLoading())
        return panes.DoPropExchange(section) != win::FALSE;
    if (panes.DoPropExchange(section) == win::FALSE)
        return false;
    // Only the studio's own panes may come from the file.
    for (const STK_DOCKINGPANE_INFO& info : panes.GetPaneList())
        if (info.pane && !paneEntry(info.pane->GetID())) {
            removePaneWindows();
            return false;
        }
    RecalcLayout();
    return true;
}

void CMainFrame::EnterPlayMode() {
    if (playMode)
        return;
    saveLayout();
    status.ShowWindow(win::SW_HIDE);
    tabs.ShowWorkspace(win::FALSE);
    if (m_pCommandBars)
        m_pCommandBars->RemoveAll();
    removePaneWindows();
    RecalcLayout();
    playMode = true;
}

void CMainFrame::EnterStudioMode(bool loadIcons) {
    if (!playMode || playModeLocked)
        return;
    status.ShowWindow(win::SW_SHOW);
    if (!createToolBars(loadIcons))
        return;
    // Bars made before the frame has its size are placed again when it
    // shows, unless the layout file places them.
    arrangePending = !win::IsWindowVisible(m_hWnd);
    tabs.ShowWorkspace(win::TRUE);
    const LayoutRead read = loadLayout();
    if (read != LayoutRead::Nothing)
        arrangePending = false;
    // Panes shown with the layout leave the keyboard where it was (the
    // game view keeps its keys).
    if (read != LayoutRead::BarsAndPanes) {
        ShowPane(kExplorerPane, false);
        ShowPane(kPropertiesPane, false);
    }
    playMode = false;
    RecalcLayout();
    sayWhatTheLayoutLeftOut();
}

void CMainFrame::OnTogglePlayMode() {
    if (!playMode)
        EnterPlayMode();
    else
        EnterStudioMode(false);
}

void CMainFrame::OnUpdateTogglePlayMode(win::CCmdUI* ui) { ui->SetCheck(playMode ? 1 : 0); }

void CMainFrame::OnLockPlayMode() {
    if (lockOverridden())
        return;
    playModeLocked = true;
    EnterPlayMode();
}

void CMainFrame::OnDropFiles(win::HDROP drop) {
    win::SetActiveWindow(m_hWnd);
    std::size_t named = 0;
    const std::vector<std::string> files = win::droppedFiles(drop, &named);
    win::DragFinish(drop);
    const auto ask = [this](const std::string& question) {
        return win::AfxMessageBox(question.c_str(), win::MB_YESNO | kIconExclamation) == win::IDYES;
    };
    if (dropped.take(files, ask, named) && !droppedPosted)
        droppedPosted = win::PostMessage(m_hWnd, kOpenDroppedMessage, 0, 0) != win::FALSE;
}

win::LRESULT CMainFrame::OnOpenDropped(win::WPARAM, win::LPARAM) {
    droppedPosted = false;
    const std::string path = dropped.next();
    // The next one waits for its own turn of the loop, after whatever
    // this one's opening queued.
    if (!dropped.empty())
        droppedPosted = win::PostMessage(m_hWnd, kOpenDroppedMessage, 0, 0) != win::FALSE;
    if (auto* app = dynamic_cast<CVantorApp*>(win::AfxGetApp()); app && !path.empty())
        app->OpenDesktopFile(path);
    return 0;
}

void CMainFrame::OnClose() {
    // Files dropped and not yet opened are not opened once closing began.
    dropped.clear();
    // In play mode nothing is written: the file keeps the layout saved when
    // play mode began.
    if (!playMode)
        saveLayout();
    CSTKMDIFrameWnd::OnClose();
}

void CMainFrame::OnDestroy() {
    // The close goes ahead: the keep-alive ends, and full screen is stored
    // with the windowed placement before the placement is saved.
    renewer.reset();
    fullScreen.detach();
    FillToolColor::instance().removeListener(this);
    win::WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    STKSaveFramePlacement(placement, this, kPlacementEntry);
    removePaneWindows();
    tabs.Detach();
    Default();
}

void CMainFrame::OnSetPreviewMode(win::BOOL preview, win::CPrintPreviewState* state) {
    const bool changes = (preview != 0) != (IsInPreviewMode() != 0);
    if (preview || playMode)
        tabs.ShowWorkspace(win::FALSE);
    if (changes)
        panes.OnSetPreviewMode(preview);
    CSTKMDIFrameWnd::OnSetPreviewMode(preview, state);
    if (!preview && !playMode)
        tabs.ShowWorkspace(win::TRUE);
}

void CMainFrame::PostNcDestroy() {
    win::CWinApp* app = win::AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        win::PostQuitMessage(0);
    }
    CSTKMDIFrameWnd::PostNcDestroy();
}

// Command updates.

void CMainFrame::OnUpdateEnabled(win::CCmdUI* ui) { ui->Enable(win::TRUE); }

void CMainFrame::OnUpdateShowPane(win::CCmdUI* ui) {
    // The View menu ticks the panes that are open.
    ui->Enable(win::TRUE);
    bool open = false;
    for (const PaneEntry& entry : kPanes)
        if (entry.command == ui->m_nID)
            if (const CSTKDockingPane* pane = panes.FindPane(entry.id))
                open = !pane->IsClosed();
    ui->SetCheck(open ? 1 : 0);
}

void CMainFrame::OnUpdateEmptyPane(win::CCmdUI* ui) {
    // A studio document writes its figures before the frame is asked.
    ui->SetText("");
}

void CMainFrame::OnUpdateTextureMemory(win::CCmdUI* ui) {
    ui->SetText(("TEX " + formatMemorySize64(renderedTextureBytes())).c_str());
}

void CMainFrame::OnUpdateVertexMemory(win::CCmdUI* ui) {
    ui->SetText(("VAR " + formatMemorySize64(renderedVertexBytes())).c_str());
}

void CMainFrame::OnCustomize() {
    if (m_pCommandBars && customizeHook())
        customizeHook()(*this);
}

void CMainFrame::OnUpdateCustomize(win::CCmdUI* ui) {
    ui->Enable(m_pCommandBars && customizeHook() ? win::TRUE : win::FALSE);
}

std::function<void(CMainFrame& frame)>& CMainFrame::settingsHook() {
    static std::function<void(CMainFrame&)> hook;
    return hook;
}

void CMainFrame::OnSettings() {
    if (settingsHook())
        settingsHook()(*this);
}

void CMainFrame::OnUpdateSettings(win::CCmdUI* ui) { ui->Enable(settingsHook() ? win::TRUE : win::FALSE); }

std::function<void(CMainFrame& frame)>& CMainFrame::objectBrowserHook() {
    static std::function<void(CMainFrame&)> hook;
    return hook;
}

void CMainFrame::OnObjectBrowser() {
    if (objectBrowserHook())
        objectBrowserHook()(*this);
}

void CMainFrame::OnUpdateObjectBrowser(win::CCmdUI* ui) { ui->Enable(objectBrowserHook() ? win::TRUE : win::FALSE); }

// The fill colour.

BrickColor CMainFrame::fillColor() const { return FillToolColor::instance().get(); }

void CMainFrame::OnUpdateFillColor(win::CCmdUI* ui) {
    ui->Enable(win::TRUE);
    const win::COLORREF rgb = brickColorRef(fillColor().number());
    for (CVantorControlColorSelector* grid : CVantorControlColorSelector::instances())
        if (grid->GetID() == static_cast<int>(ui->m_nID))
            grid->SetColor(rgb);
}

void CMainFrame::onEvent(FillToolColor*, const FillColorChanged& event) {
    // The fill button's swatch follows the colour, wherever the button is.
    if (!m_pCommandBars)
        return;
    const win::COLORREF rgb = brickColorRef(event.color.number());
    for (int i = 0; i < m_pCommandBars->GetCount(); ++i) {
        CSTKCommandBar* bar = m_pCommandBars->GetAt(i);
        for (int c = 0; bar && c < bar->GetControlCount(); ++c)
            if (auto* fill = dynamic_cast<CSTKControlPopupColor*>(bar->GetControl(c)))
                if (fill->GetID() == kFillButton)
                    fill->SetColor(rgb);
    }
}

void CMainFrame::setFillColor(BrickColor color) { FillToolColor::instance().set(color); }

void CMainFrame::onFillColorSelected(win::COLORREF rgb) {
    const V3D::Color3uint8 bytes(static_cast<std::uint8_t>(rgb & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
                                 static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
    setFillColor(BrickColor::closest(bytes));
    // The fill tool becomes the mouse's tool, in the active document only.
    win::CMDIChildWnd* child = MDIGetActive();
    auto* document = child ? dynamic_cast<CVantorDoc*>(child->GetActiveDocument()) : nullptr;
    const std::shared_ptr<DataModel> dataModel = document ? document->GetDataModel() : nullptr;
    if (!dataModel)
        return;
    DataModel::Lock lock(dataModel);
    VerbContainer* verbs = document->GetVerbContainer();
    if (Verb* verb = verbs ? verbs->getVerb(std::string("FillTool")) : nullptr) {
        try {
            verb->doIt(dataModel.get());
        } catch (const std::exception& e) {
            StandardOut::singleton()->print(MessageType::Error, "%s", e.what());
        }
    }
}

void CMainFrame::onMoreColors() {
    // The colour dialog opens on the fill colour; its choice becomes the
    // nearest brick colour.
    constexpr win::DWORD kFramedSwatch = 0x40;
    const win::COLORREF current = brickColorRef(fillColor().number());
    CSTColorDialog dialog(current, current, kFramedSwatch, this);
    if (dialog.DoModal() != win::IDOK)
        return;
    const win::COLORREF rgb = dialog.GetNewColor();
    setFillColor(BrickColor::closest(V3D::Color3uint8(static_cast<std::uint8_t>(rgb & 0xFF),
                                                      static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
                                                      static_cast<std::uint8_t>((rgb >> 16) & 0xFF))));
}

// Descriptions for the diagnostics channel.

namespace {

// The bar's visible controls, rectangles on the screen, each enabled as
// the bar draws it (the control's own state).
void describeControls(CSTKCommandBar* bar, std::vector<std::string>& lines) {
    for (int c = 0; c < bar->GetControlCount(); ++c) {
        CSTKControl* control = bar->GetControl(c);
        if (!control || !control->IsVisible())
            continue;
        win::RECT at = control->GetRect();
        win::POINT corners[2] = {{at.left, at.top}, {at.right, at.bottom}};
        win::ClientToScreen(bar->GetSafeHwnd(), &corners[0]);
        win::ClientToScreen(bar->GetSafeHwnd(), &corners[1]);
        at = win::RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        lines.push_back("control " + std::to_string(control->GetID()) + " type=" + controlTypeName(control->GetType()) +
                        " rect=" + rectText(at) + " enabled=" + (control->GetEnabled() ? "1" : "0"));
    }
}

}  // namespace

std::vector<std::string> CMainFrame::describeBars(bool controls) const {
    std::vector<std::string> lines;
    if (!m_pCommandBars)
        return lines;
    for (int i = 0; i < m_pCommandBars->GetCount(); ++i) {
        CSTKCommandBar* bar = m_pCommandBars->GetAt(i);
        if (!bar || !bar->GetSafeHwnd() || bar->GetPosition() == stkBarPopup)
            continue;
        win::RECT rect{};
        bar->GetWindowRect(&rect);
        const bool visible = bar->IsVisible() && win::IsWindowVisible(bar->GetSafeHwnd());
        lines.push_back(std::string("bar \"") + bar->GetTitle().GetString() + "\" visible=" + (visible ? "1" : "0") +
                        " dock=" + dockName(bar->GetPosition()) + " rect=" + rectText(rect));
        if (controls)
            describeControls(bar, lines);
    }
    // The menus open now, outermost first.
    const CSTKMouseManager& mouse = CSTKMouseManager::Instance();
    for (int i = 0; i < mouse.GetTrackedCount(); ++i) {
        CSTKCommandBar* menu = mouse.GetTrackedAt(i);
        if (!menu || !menu->GetSafeHwnd() || menu->GetPosition() != stkBarPopup ||
            menu->GetCommandBars() != m_pCommandBars)
            continue;
        win::RECT rect{};
        menu->GetWindowRect(&rect);
        lines.push_back("bar \"\" visible=1 dock=menu rect=" + rectText(rect));
        if (controls)
            describeControls(menu, lines);
    }
    return lines;
}

std::vector<std::string> CMainFrame::describePanes() const {
    std::vector<std::string> lines;
    for (const STK_DOCKINGPANE_INFO& info : panes.GetPaneList()) {
        const CSTKDockingPane* pane = info.pane;
        if (!pane)
            continue;
        win::RECT rect{};
        const win::HWND window = pane->GetHwnd();
        if (window)
            win::GetWindowRect(window, &rect);
        const bool visible = !pane->IsClosed() && window && win::IsWindowVisible(window);
        lines.push_back("pane " + std::to_string(pane->GetID()) + " \"" + pane->GetTitle().GetString() +
                        "\" visible=" + (visible ? "1" : "0") + " rect=" + rectText(rect));
    }
    return lines;
}

}  // namespace VNT
