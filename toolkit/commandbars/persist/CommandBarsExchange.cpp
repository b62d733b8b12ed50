/*
 * Saves or restores the tool bars, context menus, popups, dock layout, shortcuts and options of a
 * set of command bars through one property exchange. Saving gathers the bars into a referenced
 * list, writes each one, then writes the other sections straight from the live objects. Loading
 * runs the same sections in the same order, but into the members of a reader: bars are created,
 * popup ids are turned into pointers, and ids, dock state and theme are checked. Only then does
 * the apply step merge the loaded bars into the live ones and set the rest. Both directions hold
 * bars through reference counts, so a list that has been filled must also be released.
 */
#include "toolkit/commandbars/persist/CommandBarsExchange.h"

#include "platform/mfc/base/CException.h"
#include "platform/window/Input.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/persist/BarExchange.h"
#include "toolkit/commandbars/persist/DockStateExchange.h"
#include "toolkit/commandbars/persist/LayoutLoadState.h"
#include "toolkit/commandbars/persist/OptionsExchange.h"
#include "toolkit/common/persist/PropExchange.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/common/resources/ResourceManager.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace VNT {

namespace {

using win::BOOL;
using win::FALSE;
using win::TRUE;

// The question of a changed program bar the user had customised.
constexpr int kIdToolBarChanged = 9177;
constexpr win::UINT kQuestionIcon = 0x20;
// The highest id a popup keeps when it is saved. Anything above it counts as a generated number
// and is replaced at the next save, so 0xFFFFFF stays while 0x1000000 is numbered anew.
constexpr int kHighestOwnPopupId = 0xFFFFFF;
// Upper end of the theme numbers that Read accepts; the lower end is 0.
constexpr int kHighestTheme = 255;

STKLayoutLogHandler g_logHandler = nullptr;

void logLine(const std::string& line) {
    if (g_logHandler)
        g_logHandler(line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// The controls of a list and of its chain of original copies.
template <typename Visit>
void forEachControl(CSTKControls* controls, BOOL originals, Visit visit) {
    // A null list ends the loop at once. Without originals only the first list is walked; with
    // them the walk goes on until a list has no original copy. Temporary controls are passed over
    // in each list.
    for (CSTKControls* list = controls; list; list = originals ? list->GetOriginalControls() : nullptr)
        for (int i = 0; i < list->GetCount(); ++i)
            if (CSTKControl* control = list->GetAt(i); control && !control->IsTemporary())
                visit(control);
}

// The control lists of a bar: its own and, for the menu bar, those of its
// document menus.
template <typename Visit>
void forEachBarList(CSTKCommandBar* bar, Visit visit) {
    visit(bar->GetControls());
    if (auto* menuBar = dynamic_cast<CSTKMenuBar*>(bar))
        for (const auto& entry : menuBar->GetMDIMenus()->GetMap())
            visit(entry.second->GetControls());
}

// Adds the bar and, depth first, the popups its controls open. The counter is shared through the
// whole recursion, so two popups without an id get 16777216 and 16777217 in the order they are
// reached.
void addBar(CSTKCommandBar* bar, std::vector<CSTKCommandBar*>& list, int& counter,
            const STK_COMMANDBARS_EXCHANGE_OPTIONS& options) {
    // A popup opened by several controls is listed once. Because the bar is pushed before its
    // controls are visited, this test also ends the recursion when a popup leads back to a bar
    // already listed.
    for (CSTKCommandBar* listed : list)
        if (listed == bar)
            return;
    // This reference belongs to the list and is dropped by STKReleaseCommandBarList.
    bar->InternalAddRef();
    list.push_back(bar);
    // Tool bars keep their id, even 0. The number has to be in place before the bars are written,
    // since a popup control is joined to its bar by that id on loading.
    if (!dynamic_cast<CSTKToolBar*>(bar) && (bar->GetBarID() == 0 || bar->GetBarID() > kHighestOwnPopupId))
        bar->SetBarID(counter++);
    forEachBarList(bar, [&](CSTKControls* controls) {
        forEachControl(controls, options.bSaveOriginalControls, [&](CSTKControl* control) {
            // A combo box's list is stored with the box.
            CSTKCommandBar* popup = control->GetCommandBar();
            if (popup && control->GetType() != stkControlComboBox)
                addBar(popup, list, counter, options);
        });
    });
}

BOOL saveCommandBars(CSTKPropExchange* px, const std::vector<CSTKCommandBar*>& list,
                     const STK_COMMANDBARS_EXCHANGE_OPTIONS& options) {
    try {
        CSTKPropExchangeSection section(px->GetSection("CommandBars"));
        std::unique_ptr<CSTKPropExchangeEnumerator> items(section->GetEnumerator("CommandBar"));
        // The number of records is handed over up front when saving; the loading side calls
        // GetPosition without a count.
        std::uintptr_t position = items->GetPosition(static_cast<win::DWORD>(list.size()));
        for (CSTKCommandBar* bar : list) {
            if (!position)
                break;
            CSTKPropExchangeSection item(items->GetNext(position));
            win::CObject* object = bar;
            // Writes the class of the bar, from which loading makes an object of the same type.
            // The call takes a reference to a CObject pointer, hence the separate variable.
            item->ExchangeObjectInstance(object, RUNTIME_CLASS(CSTKCommandBar));
            STKExchangeBar(item.get(), bar, options, nullptr);
        }
    } catch (win::CException* e) {
        // MFC exceptions are caught by pointer, and the handler that ends them has to call Delete.
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// Reads the bars in stored order. On failure the bars read so far stay in the list, and the owner
// of the list releases them.
BOOL loadCommandBars(CSTKPropExchange* px, std::vector<CSTKCommandBar*>& list,
                     const STK_COMMANDBARS_EXCHANGE_OPTIONS& options, STKLayoutLoadState& state) {
    CSTKPropExchangeSection section(px->GetSection("CommandBars"));
    std::unique_ptr<CSTKPropExchangeEnumerator> items(section->GetEnumerator("CommandBar"));
    std::uintptr_t position = items->GetPosition();
    // Checked before the first bar is created, so an excessive count in the file costs no objects.
    if (items->GetCount() > static_cast<win::DWORD>(kMaxStoredBars))
        return FALSE;
    while (position) {
        CSTKPropExchangeSection item(items->GetNext(position));
        // Null asks the exchange to create the object from the stored class.
        win::CObject* object = nullptr;
        if (!item->ExchangeObjectInstance(object, RUNTIME_CLASS(CSTKCommandBar))) {
            if (!STKSkipUnknownKind(item.get(), "bar"))
                return FALSE;
            continue;
        }
        auto* bar = static_cast<CSTKCommandBar*>(object);
        // Listed before its contents are read, so a bar that fails halfway is still released with
        // the list. Unlike addBar there is no InternalAddRef: the list takes over the reference
        // the new object came with.
        list.push_back(bar);
        if (!STKExchangeBar(item.get(), bar, options, &state))
            return FALSE;
        bar->GetControls()->RefreshIndexes();
    }
    return TRUE;
}

// Gives every loaded popup control the loaded popup bar its stored id
// names. A chain of popups leading back to a bar of its own would own
// itself: such a layout fails.
BOOL resolvePopups(const std::vector<CSTKCommandBar*>& list, STKLayoutLoadState& state) {
    // Only popup bars with an id other than 0 can be named by a control. If two share an id,
    // emplace keeps the first one in the list.
    std::map<int, CSTKCommandBar*> popups;
    for (CSTKCommandBar* bar : list)
        if (dynamic_cast<CSTKPopupBar*>(bar) && bar->GetBarID() != 0)
            popups.emplace(bar->GetBarID(), bar);
    // The popup bar a control is to open, or null when the control is no popup, has no stored id,
    // or names an id that no loaded popup bar has. In the last case the control is simply left
    // without a bar.
    auto target = [&](CSTKControl* control) -> CSTKCommandBar* {
        auto* popup = dynamic_cast<CSTKControlPopup*>(control);
        const auto pending = popup ? state.pendingBarIds.find(popup) : state.pendingBarIds.end();
        if (pending == state.pendingBarIds.end())
            return nullptr;
        const auto found = popups.find(pending->second);
        return found == popups.end() ? nullptr : found->second;
    };
    // Depth-first over the bars each bar's popups open: 1 on the path, 2 done.
    std::map<CSTKCommandBar*, int> mark;
    // Example: bar A opens B and B opens A. A and B are both marked 1 when A is reached again, so
    // the answer is false and passes back up through B. If A and B both open C, C is already 2 the
    // second time, so sharing a popup is allowed.
    std::function<bool(CSTKCommandBar*)> acyclic = [&](CSTKCommandBar* bar) {
        int& m = mark[bar];
        if (m == 1)
            return false;
        if (m == 2)
            return true;
        m = 1;
        bool ok = true;
        forEachBarList(bar, [&](CSTKControls* controls) {
            // Original copies are followed as well, because the linking below gives their popup
            // controls bars too.
            forEachControl(controls, TRUE, [&](CSTKControl* control) {
                if (CSTKCommandBar* next = target(control); ok && next)
                    ok = acyclic(next);
            });
        });
        mark[bar] = 2;
        return ok;
    };
    // The whole list is checked before the first popup is linked, so a cycle is found while no
    // reference between bars exists yet. Starting from every bar also covers popups that no tool
    // bar reaches.
    for (CSTKCommandBar* bar : list)
        if (!acyclic(bar))
            return FALSE;
    for (CSTKCommandBar* bar : list)
        forEachBarList(bar, [&](CSTKControls* controls) {
            forEachControl(controls, TRUE, [&](CSTKControl* control) {
                if (CSTKCommandBar* next = target(control)) {
                    // The list's own reference goes away when the list is released, so each
                    // control that opens the bar needs one of its own.
                    next->InternalAddRef();
                    // The cast holds because target returns a bar only for a CSTKControlPopup.
                    static_cast<CSTKControlPopup*>(control)->SetCommandBar(next);
                }
            });
        });
    state.pendingBarIds.clear();
    return TRUE;
}

// Two saved tool bars (or context menus) with one id would both claim the
// same bar.
BOOL validateBars(const std::vector<CSTKCommandBar*>& list) {
    // Tool bars and context menus are counted apart: a tool bar 5 and a context menu 5 may
    // coexist, two tool bars 5 may not. Tool bars with id 0 are exempt, whereas a second context
    // menu with id 0 fails.
    std::set<int> ids;
    std::set<int> contextMenus;
    for (CSTKCommandBar* bar : list) {
        if (dynamic_cast<CSTKToolBar*>(bar) && bar->GetBarID() != 0 && !ids.insert(bar->GetBarID()).second)
            return FALSE;
        if (auto* popup = dynamic_cast<CSTKPopupBar*>(bar);
            popup && popup->IsContextMenu() && !contextMenus.insert(bar->GetBarID()).second)
            return FALSE;
    }
    return TRUE;
}

// The loaded controls replace the bar's; with keepOriginal its own
// original copy stays.
void takeControls(CSTKCommandBar* existing, CSTKCommandBar* loaded, bool keepOriginal) {
    CSTKControls* controls = existing->GetControls();
    CSTKControls* original = keepOriginal ? controls->GetOriginalControls() : nullptr;
    // Keeps the bar's original copy alive while Copy replaces the controls around it. If the bar
    // had none, null is what is set back afterwards.
    if (original)
        original->InternalAddRef();
    controls->Copy(loaded->GetControls(), TRUE);
    if (keepOriginal)
        controls->SetOriginalControls(original);
    existing->DelayLayout();
}

// The id is not copied, because both callers already have a bar with the loaded one's id. The
// built-in mark is left alone too; only a newly added bar gets it, from restoreCommandBarList.
void takeSettings(CSTKToolBar* existing, CSTKToolBar* loaded) {
    existing->SetTitle(loaded->GetTitle());
    existing->SetFlags(loaded->GetFlags());
    existing->SetCustomizable(loaded->IsCustomizable());
    existing->SetMRUWidth(loaded->GetMRUWidth());
    existing->SetCloseable(loaded->IsCloseable());
    existing->SetContextMenuPresent(loaded->IsContextMenuPresent());
    existing->SetCustomizeDialogPresent(loaded->IsCustomizeDialogPresent());
    STKCopyBarSizes(existing, loaded);
}

// The document menus the program's menu bar does not know yet come from
// the loaded one.
void takeDocumentMenus(CSTKToolBar* existing, CSTKToolBar* loaded) {
    auto* to = dynamic_cast<CSTKMenuBar*>(existing);
    auto* from = dynamic_cast<CSTKMenuBar*>(loaded);
    // Does nothing unless both bars are menu bars.
    if (!to || !from)
        return;
    for (const auto& entry : from->GetMDIMenus()->GetMap()) {
        // A document menu the program already has under this key stays as it is; the loaded one is
        // not merged into it.
        if (to->GetMDIMenus()->Lookup(entry.first))
            continue;
        // The loaded menu bar goes away with the list, so the entry needs a reference of its own
        // to outlive it.
        entry.second->InternalAddRef();
        to->GetMDIMenus()->SetAt(entry.first, entry.second);
    }
}

// A saved context menu: the program's menu of that id takes its controls
// (keeping its own original copy); one the program has not made joins the
// context menus.
void restoreContextMenu(CSTKCommandBars* commandBars, CSTKPopupBar* loaded) {
    CSTKCommandBarsContextMenus* menus = commandBars->GetContextMenus();
    if (CSTKPopupBar* existing = menus->FindCommandBar(loaded->GetBarID())) {
        takeControls(existing, loaded, true);
        return;
    }
    // The menu object itself moves into the live collection here, rather than being copied, and
    // this reference lets it survive the release of the list.
    loaded->InternalAddRef();
    menus->Add(loaded);
    // An original copy that came with the file is kept; one is made only when the file had none.
    if (!loaded->GetControls()->GetOriginalControls())
        loaded->GetControls()->CreateOriginalControls();
}

// Context menus and tool bars are restored directly. Other popup bars are skipped, because they
// come along with the controls that open them.
void restoreCommandBarList(CSTKCommandBars* commandBars, const std::vector<CSTKCommandBar*>& list, BOOL silent) {
    for (CSTKCommandBar* bar : list) {
        if (auto* popup = dynamic_cast<CSTKPopupBar*>(bar); popup && popup->IsContextMenu()) {
            restoreContextMenu(commandBars, popup);
            continue;
        }
        auto* loaded = dynamic_cast<CSTKToolBar*>(bar);
        if (!loaded)
            continue;
        if (auto* existing = dynamic_cast<CSTKToolBar*>(commandBars->GetToolBar(loaded->GetBarID()))) {
            STKMergeToolBar(existing, loaded, silent);
            takeDocumentMenus(existing, loaded);
            continue;
        }
        CSTKToolBar* added = commandBars->AddToolBar(loaded->GetTitle(), loaded->GetBarID(), loaded->IsTearOff());
        if (!added)
            continue;
        // A bar the program did not have has no settings or originals worth keeping, so it takes
        // everything from the loaded one, including the saved original copy.
        takeSettings(added, loaded);
        takeControls(added, loaded, false);
        added->SetBuiltIn(loaded->IsBuiltIn());
    }
}

}  // namespace

void STKSetLayoutLogHandler(STKLayoutLogHandler handler) { g_logHandler = handler; }

void STKLogLayoutLine(const std::string& line) { logLine(line); }

// TRUE lets the loader go on with the next record, while FALSE makes it give up the whole layout.
BOOL STKSkipUnknownKind(CSTKPropExchange* item, const char* what) {
    // An archive cannot step over a record it cannot read.
    if (!dynamic_cast<CSTKPropExchangeXMLNode*>(item))
        return FALSE;
    win::CString kind;
    PX_String(item, "Class", kind, "");
    // A class this program has, of the wrong kind, is a damaged record.
    if (kind.IsEmpty() || kind.GetLength() > 64 || win::CRuntimeClass::FromName(kind))
        return FALSE;
    logLine(std::string("layout: a ") + what + " of the unknown kind '" + kind.GetString() + "' was left out");
    return TRUE;
}

void STKGenerateCommandBarList(CSTKCommandBars* commandBars, std::vector<CSTKCommandBar*>& list,
                               const STK_COMMANDBARS_EXCHANGE_OPTIONS& options) {
    // Numbering starts over with each call. Generated ids left on popups by an earlier save are
    // above the limit in addBar, so they are replaced rather than clashing with the new ones.
    int counter = kFirstGeneratedPopupId;
    for (int i = 0; i < commandBars->GetCount(); ++i) {
        auto* bar = dynamic_cast<CSTKToolBar*>(commandBars->GetAt(i));
        if (!bar || bar->IsLeftOutOfSaving())
            continue;
        CSTKControls* controls = bar->GetControls();
        // A customizable bar without an original copy counts as changed, since there is nothing to
        // compare it with. For a menu bar, CheckMDIMenusChanged stands first in the condition
        // below so that it runs even when the bar is not customizable.
        BOOL changed = bar->IsCustomizable() && (!controls->GetOriginalControls() || controls->IsChanged());
        // The menu bar shows its default set while it is written and marks
        // the document sets the user changed.
        if (auto* menuBar = dynamic_cast<CSTKMenuBar*>(bar))
            changed = menuBar->CheckMDIMenusChanged() && bar->IsCustomizable() ? TRUE : changed;
        // With the switch on, only a built-in bar without changes is left out. A bar that is not
        // built in is written even if unchanged, because the program would not create it by
        // itself.
        if (!options.bSaveOnlyCustomized || !bar->IsBuiltIn() || changed)
            addBar(bar, list, counter, options);
    }
    // Context menus come after the tool bars; one already reached through a control is not listed
    // again.
    CSTKCommandBarsContextMenus* menus = commandBars->GetContextMenus();
    for (int i = 0; i < menus->GetCount(); ++i)
        if (CSTKPopupBar* menu = menus->GetAt(i); !options.bSaveOnlyCustomized || menu->GetControls()->IsChanged())
            addBar(menu, list, counter, options);
}

void STKReleaseCommandBarList(std::vector<CSTKCommandBar*>& list) {
    for (CSTKCommandBar* bar : list)
        bar->InternalRelease();
    // Emptying the list makes a second call harmless, as when the reader is destroyed after Apply
    // has released the bars.
    list.clear();
}

// When the originals differ, only controls can change hands and the program's settings stay.
// Otherwise both settings and controls come from the file.
void STKMergeToolBar(CSTKToolBar* existing, CSTKToolBar* loaded, BOOL silent) {
    CSTKControls* loadedOriginal = loaded->GetControls()->GetOriginalControls();
    CSTKControls* ownOriginal = existing->GetControls()->GetOriginalControls();
    if (loadedOriginal && ownOriginal && !loadedOriginal->IsEqual(ownOriginal)) {
        // The user had not customised the saved bar, so the program's newer version simply stays
        // and no question is needed.
        if (!loaded->GetControls()->IsChanged())
            return;
        bool keepUsers = true;
        if (silent) {
            logLine("layout: the tool bar '" + std::string(existing->GetTitle().GetString()) +
                    "' has changed; the customised controls saved for it are kept");
        } else {
            std::string question = CSTKResourceManager::Instance().LoadString(kIdToolBarChanged).GetString();
            const std::size_t at = question.find("%s");
            // Puts the bar's title in place of the first %s; a text without one is shown
            // unchanged.
            if (at != std::string::npos)
                question.replace(at, 2, existing->GetTitle().GetString());
            // Only No keeps the user's controls. Any other result, including the 0 that MessageBox
            // returns on failure, leaves the program's bar as it is.
            keepUsers = win::MessageBox(existing->GetSafeHwnd(), question.c_str(), "", win::MB_YESNO | kQuestionIcon) ==
                        win::IDNO;
        }
        if (keepUsers)
            takeControls(existing, loaded, true);
        return;
    }
    takeSettings(existing, loaded);
    // If the file carried no original copy the bar keeps its own; otherwise the saved one comes
    // along with the controls.
    takeControls(existing, loaded, loadedOriginal == nullptr);
}

namespace {

// Gives the exchange (and the sections made from it) the record while it
// lives.
class ExchangeOptionsScope {
public:
    // Remembers the record that was set before and puts it back in the destructor, so early
    // returns and exceptions restore it too. The exchange has to outlive this object.
    ExchangeOptionsScope(CSTKPropExchange* px, STK_COMMANDBARS_EXCHANGE_OPTIONS* options)
        : m_px(px), m_previous(px->GetOptions()) {
        px->SetOptions(options);
    }
    ~ExchangeOptionsScope() { m_px->SetOptions(m_previous); }
    ExchangeOptionsScope(const ExchangeOptionsScope&) = delete;
    ExchangeOptionsScope& operator=(const ExchangeOptionsScope&) = delete;

private:
    CSTKPropExchange* m_px;
    void* m_previous;
};

// Size of the primary monitor in pixels, used as the dock state's starting screen size before a
// layout is read.
win::SIZE currentScreen() {
    return win::SIZE{win::GetSystemMetrics(win::SM_CXSCREEN), win::GetSystemMetrics(win::SM_CYSCREEN)};
}

void saveCommandBarsState(CSTKCommandBars* commandBars, CSTKPropExchange* px,
                          STK_COMMANDBARS_EXCHANGE_OPTIONS& options) {
    // A print preview ends first: the bars it hid are saved as the user
    // left them.
    commandBars->OnSetPreviewMode(FALSE);
    const ExchangeOptionsScope scope(px, &options);
    // The schema goes first, as in Read, because the way later records are understood can depend
    // on it.
    px->ExchangeSchema();
    if (options.bSerializeControls) {
        std::vector<CSTKCommandBar*> list;
        STKGenerateCommandBarList(commandBars, list, options);
        saveCommandBars(px, list, options);
        STKReleaseCommandBarList(list);
    }
    if (options.bSerializeLayout) {
        STKDockState dock;
        STKGetDockState(commandBars, dock);
        CSTKPropExchangeSection layout(px->GetSection("Layout"));
        STKExchangeDockState(layout.get(), dock, commandBars);
    }
    // Undoes the switch to the default menu set made while the list was generated. It has to wait
    // until the bars and the dock layout have been taken.
    if (auto* menuBar = dynamic_cast<CSTKMenuBar*>(commandBars->GetMenuBar()); menuBar && menuBar->IsSwitchedForSave())
        menuBar->RestoreMDIMenu();
    if (options.bSerializeOptions) {
        {
            // The inner block closes the Shortcuts section before Options is opened. Sections and
            // the values in them follow the same order as in Read, which an archive needs because
            // it is read in sequence.
            CSTKPropExchangeSection shortcuts(px->GetSection("Shortcuts"));
            STKExchangeShortcuts(shortcuts.get(), commandBars->GetShortcutManager());
        }
        CSTKPropExchangeSection section(px->GetSection("Options"));
        CSTKPaintManager* paint = commandBars->GetPaintManager();
        int theme = paint ? paint->GetCurrentTheme() : 0;
        STKCommandBarsOptionsState state;
        STKGetOptionsState(commandBars, state);
        BOOL customizable = commandBars->IsCustomizable();
        PX_Int(section.get(), "Theme", theme, 0);
        STKExchangeOptionsState(section.get(), state, FALSE);
        PX_Bool(section.get(), "Customizable", customizable, TRUE);
    }
    commandBars->GetOptions().bDirtyState = FALSE;
}

}  // namespace

// Copies the options record, so the caller's need not outlive the constructor, and points it at
// these command bars whatever the caller had set. The remaining members start from the current
// state of the bars.
STKCommandBarsReader::STKCommandBarsReader(CSTKCommandBars* commandBars,
                                           const STK_COMMANDBARS_EXCHANGE_OPTIONS* options)
    : m_pCommandBars(commandBars), m_options(options ? *options : STK_COMMANDBARS_EXCHANGE_OPTIONS{}) {
    m_options.pCommandBars = commandBars;
    m_dock.screenSize = currentScreen();
    STKGetOptionsState(commandBars, m_optionsState);
    CSTKPaintManager* paint = commandBars->GetPaintManager();
    m_nTheme = paint ? paint->GetCurrentTheme() : 0;
    m_bCustomizable = commandBars->IsCustomizable();
}

STKCommandBarsReader::~STKCommandBarsReader() { STKReleaseCommandBarList(m_list); }

// Fills only the reader's members and leaves the live bars alone. Any FALSE leaves m_bRead unset,
// which turns a following Apply into a no-op.
BOOL STKCommandBarsReader::Read(CSTKPropExchange* px) {
    if (m_bRead)
        return FALSE;
    const ExchangeOptionsScope scope(px, &m_options);
    try {
        px->ExchangeSchema();
        if (m_options.bSerializeControls) {
            // Holds the popup ids that controls refer to until resolvePopups replaces them with
            // pointers, so it has to span both calls.
            STKLayoutLoadState state;
            if (!loadCommandBars(px, m_list, m_options, state) || !resolvePopups(m_list, state) ||
                !validateBars(m_list))
                return FALSE;
        }
        if (m_options.bSerializeLayout) {
            CSTKPropExchangeSection layout(px->GetSection("Layout"));
            if (!STKExchangeDockState(layout.get(), m_dock, m_pCommandBars) ||
                !STKValidateDockState(m_dock, m_pCommandBars))
                return FALSE;
        }
        if (m_options.bSerializeOptions) {
            {
                CSTKPropExchangeSection shortcuts(px->GetSection("Shortcuts"));
                if (!STKExchangeAccelerators(shortcuts.get(), m_accelerators))
                    return FALSE;
            }
            CSTKPropExchangeSection section(px->GetSection("Options"));
            PX_Int(section.get(), "Theme", m_nTheme, 0);
            // The number is checked here because Apply passes it straight to CreateTheme.
            if (m_nTheme < 0 || m_nTheme > kHighestTheme ||
                !STKExchangeOptionsState(section.get(), m_optionsState, FALSE))
                return FALSE;
            PX_Bool(section.get(), "Customizable", m_bCustomizable, TRUE);
        }
    } catch (win::CException* e) {
        e->Delete();
        return FALSE;
    }
    m_bRead = TRUE;
    return TRUE;
}

void STKCommandBarsReader::Apply() {
    if (!m_bRead)
        return;
    // Cleared at once, so a second call does nothing.
    m_bRead = FALSE;
    CSTKCommandBars* commandBars = m_pCommandBars;
    // Bars come before the dock state, since the layout may place bars that are only added here.
    if (m_options.bSerializeControls)
        restoreCommandBarList(commandBars, m_list, m_options.bLoadSilent);
    // The live bars have taken what they need by now, with their own references where objects are
    // shared.
    STKReleaseCommandBarList(m_list);
    if (m_options.bSerializeLayout)
        STKApplyDockState(commandBars, m_dock);
    if (m_options.bSerializeOptions) {
        // An empty table is passed as null with a count of 0.
        if (CSTKShortcutManager* shortcuts = commandBars->GetShortcutManager())
            shortcuts->SetAccelerators(m_accelerators.empty() ? nullptr : m_accelerators.data(),
                                       static_cast<int>(m_accelerators.size()));
        CSTKPaintManager* paint = commandBars->GetPaintManager();
        // The paint manager is replaced only when there is none or the theme differs.
        if (!paint || m_nTheme != paint->GetCurrentTheme())
            commandBars->SetPaintManager(CSTKPaintManager::CreateTheme(m_nTheme));
        STKApplyOptionsState(commandBars, m_optionsState, FALSE);
        commandBars->SetCustomizable(m_bCustomizable);
    }
    // One layout pass after all the changes. The dirty mark is cleared last, so that nothing set
    // by the steps above makes a fresh load look like a user's change.
    commandBars->RecalcFrameLayout(TRUE);
    commandBars->GetOptions().bDirtyState = FALSE;
}

BOOL STKCommandBarsDoPropExchange(CSTKCommandBars* commandBars, CSTKPropExchange* px,
                                  const STK_COMMANDBARS_EXCHANGE_OPTIONS* given) {
    if (!px->IsLoading()) {
        STK_COMMANDBARS_EXCHANGE_OPTIONS options = given ? *given : STK_COMMANDBARS_EXCHANGE_OPTIONS{};
        options.pCommandBars = commandBars;
        saveCommandBarsState(commandBars, px, options);
        return TRUE;
    }
    STKCommandBarsReader reader(commandBars, given);
    // On failure the reader's destructor releases whatever bars had been created, and the live
    // ones were never touched.
    if (!reader.Read(px))
        return FALSE;
    reader.Apply();
    return TRUE;
}

}  // namespace VNT
