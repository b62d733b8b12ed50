#include "toolkit/commandbars/persist/CommandBarsExchange.h"

#include "platform/mfc/base/CException.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/SystemTables.h"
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
constexpr int kHighestOwnPopupId = 0xFFFFFF;
constexpr int kHighestTheme = 255;

STKLayoutLogHandler g_logHandler = nullptr;

void logLine(const std::string& line)
{
    if (g_logHandler)
        g_logHandler(line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// The controls of a list and of its chain of original copies.
template <typename Visit>
void forEachControl(CSTKControls* controls, BOOL originals, Visit visit)
{
    for (CSTKControls* list = controls; list; list = originals ? list->GetOriginalControls() : nullptr)
        for (int i = 0; i < list->GetCount(); ++i)
            if (CSTKControl* control = list->GetAt(i); control && !control->IsTemporary())
                visit(control);
}

void addBar(CSTKCommandBar* bar, std::vector<CSTKCommandBar*>& list, int& counter,
            const STK_COMMANDBARS_EXCHANGE_OPTIONS& options)
{
    for (CSTKCommandBar* listed : list)
        if (listed == bar)
            return;
    bar->InternalAddRef();
    list.push_back(bar);
    if (!dynamic_cast<CSTKToolBar*>(bar) && (bar->GetBarID() == 0 || bar->GetBarID() > kHighestOwnPopupId))
        bar->SetBarID(counter++);
    forEachControl(bar->GetControls(), options.bSaveOriginalControls, [&](CSTKControl* control) {
        if (CSTKCommandBar* popup = control->GetCommandBar())
            addBar(popup, list, counter, options);
    });
}

BOOL saveCommandBars(CSTKPropExchange* px, const std::vector<CSTKCommandBar*>& list,
                     const STK_COMMANDBARS_EXCHANGE_OPTIONS& options)
{
    try {
        CSTKPropExchangeSection section(px->GetSection("CommandBars"));
        std::unique_ptr<CSTKPropExchangeEnumerator> items(section->GetEnumerator("CommandBar"));
        std::uintptr_t position = items->GetPosition(static_cast<win::DWORD>(list.size()));
        for (CSTKCommandBar* bar : list) {
            if (!position)
                break;
            CSTKPropExchangeSection item(items->GetNext(position));
            win::CObject* object = bar;
            item->ExchangeObjectInstance(object, RUNTIME_CLASS(CSTKCommandBar));
            STKExchangeBar(item.get(), bar, options, nullptr);
        }
    } catch (win::CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

BOOL loadCommandBars(CSTKPropExchange* px, std::vector<CSTKCommandBar*>& list,
                     const STK_COMMANDBARS_EXCHANGE_OPTIONS& options, STKLayoutLoadState& state)
{
    CSTKPropExchangeSection section(px->GetSection("CommandBars"));
    std::unique_ptr<CSTKPropExchangeEnumerator> items(section->GetEnumerator("CommandBar"));
    std::uintptr_t position = items->GetPosition();
    if (items->GetCount() > static_cast<win::DWORD>(kMaxStoredBars))
        return FALSE;
    while (position) {
        CSTKPropExchangeSection item(items->GetNext(position));
        win::CObject* object = nullptr;
        if (!item->ExchangeObjectInstance(object, RUNTIME_CLASS(CSTKCommandBar)))
            return FALSE;
        auto* bar = static_cast<CSTKCommandBar*>(object);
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
BOOL resolvePopups(const std::vector<CSTKCommandBar*>& list, STKLayoutLoadState& state)
{
    std::map<int, CSTKCommandBar*> popups;
    for (CSTKCommandBar* bar : list)
        if (dynamic_cast<CSTKPopupBar*>(bar) && bar->GetBarID() != 0)
            popups.emplace(bar->GetBarID(), bar);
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
    std::function<bool(CSTKCommandBar*)> acyclic = [&](CSTKCommandBar* bar) {
        int& m = mark[bar];
        if (m == 1)
            return false;
        if (m == 2)
            return true;
        m = 1;
        bool ok = true;
        forEachControl(bar->GetControls(), TRUE, [&](CSTKControl* control) {
            if (CSTKCommandBar* next = target(control); ok && next)
                ok = acyclic(next);
        });
        mark[bar] = 2;
        return ok;
    };
    for (CSTKCommandBar* bar : list)
        if (!acyclic(bar))
            return FALSE;
    for (CSTKCommandBar* bar : list)
        forEachControl(bar->GetControls(), TRUE, [&](CSTKControl* control) {
            if (CSTKCommandBar* next = target(control)) {
                next->InternalAddRef();
                static_cast<CSTKControlPopup*>(control)->SetCommandBar(next);
            }
        });
    state.pendingBarIds.clear();
    return TRUE;
}

// Two saved tool bars with one id would both claim the same bar.
BOOL validateBars(const std::vector<CSTKCommandBar*>& list)
{
    std::set<int> ids;
    for (CSTKCommandBar* bar : list)
        if (dynamic_cast<CSTKToolBar*>(bar) && bar->GetBarID() != 0 && !ids.insert(bar->GetBarID()).second)
            return FALSE;
    return TRUE;
}

// The loaded controls replace the bar's; with keepOriginal its own
// original copy stays.
void takeControls(CSTKToolBar* existing, CSTKToolBar* loaded, bool keepOriginal)
{
    CSTKControls* controls = existing->GetControls();
    CSTKControls* original = keepOriginal ? controls->GetOriginalControls() : nullptr;
    if (original)
        original->InternalAddRef();
    controls->Copy(loaded->GetControls(), TRUE);
    if (keepOriginal)
        controls->SetOriginalControls(original);
    existing->DelayLayout();
}

void takeSettings(CSTKToolBar* existing, CSTKToolBar* loaded)
{
    existing->SetTitle(loaded->GetTitle());
    existing->SetFlags(loaded->GetFlags());
    existing->SetCustomizable(loaded->IsCustomizable());
    existing->SetMRUWidth(loaded->GetMRUWidth());
    existing->SetCloseable(loaded->IsCloseable());
    STKCopyBarSizes(existing, loaded);
}

void restoreCommandBarList(CSTKCommandBars* commandBars, const std::vector<CSTKCommandBar*>& list, BOOL silent)
{
    for (CSTKCommandBar* bar : list) {
        auto* loaded = dynamic_cast<CSTKToolBar*>(bar);
        if (!loaded)
            continue;
        if (auto* existing = dynamic_cast<CSTKToolBar*>(commandBars->GetToolBar(loaded->GetBarID()))) {
            STKMergeToolBar(existing, loaded, silent);
            continue;
        }
        CSTKToolBar* added = commandBars->AddToolBar(loaded->GetTitle(), loaded->GetBarID(), loaded->IsTearOff());
        if (!added)
            continue;
        takeSettings(added, loaded);
        takeControls(added, loaded, false);
        added->SetBuiltIn(loaded->IsBuiltIn());
    }
}

}  // namespace

void STKSetLayoutLogHandler(STKLayoutLogHandler handler) { g_logHandler = handler; }

void STKGenerateCommandBarList(CSTKCommandBars* commandBars, std::vector<CSTKCommandBar*>& list,
                               const STK_COMMANDBARS_EXCHANGE_OPTIONS& options)
{
    int counter = kFirstGeneratedPopupId;
    for (int i = 0; i < commandBars->GetCount(); ++i) {
        auto* bar = dynamic_cast<CSTKToolBar*>(commandBars->GetAt(i));
        if (!bar)
            continue;
        CSTKControls* controls = bar->GetControls();
        const BOOL changed = bar->IsCustomizable() && (!controls->GetOriginalControls() || controls->IsChanged());
        if (!options.bSaveOnlyCustomized || !bar->IsBuiltIn() || changed)
            addBar(bar, list, counter, options);
    }
}

void STKReleaseCommandBarList(std::vector<CSTKCommandBar*>& list)
{
    for (CSTKCommandBar* bar : list)
        bar->InternalRelease();
    list.clear();
}

void STKMergeToolBar(CSTKToolBar* existing, CSTKToolBar* loaded, BOOL silent)
{
    CSTKControls* loadedOriginal = loaded->GetControls()->GetOriginalControls();
    CSTKControls* ownOriginal = existing->GetControls()->GetOriginalControls();
    if (loadedOriginal && ownOriginal && !loadedOriginal->IsEqual(ownOriginal)) {
        if (!loaded->GetControls()->IsChanged())
            return;
        bool keepUsers = true;
        if (silent) {
            logLine("layout: the tool bar '" + std::string(existing->GetTitle().GetString()) +
                    "' has changed; the customised controls saved for it are kept");
        } else {
            std::string question = CSTKResourceManager::Instance().LoadString(kIdToolBarChanged).GetString();
            const std::size_t at = question.find("%s");
            if (at != std::string::npos)
                question.replace(at, 2, existing->GetTitle().GetString());
            keepUsers = win::MessageBox(existing->GetSafeHwnd(), question.c_str(), "", win::MB_YESNO | kQuestionIcon) ==
                        win::IDNO;
        }
        if (keepUsers)
            takeControls(existing, loaded, true);
        return;
    }
    takeSettings(existing, loaded);
    takeControls(existing, loaded, loadedOriginal == nullptr);
}

BOOL STKCommandBarsDoPropExchange(CSTKCommandBars* commandBars, CSTKPropExchange* px,
                                  const STK_COMMANDBARS_EXCHANGE_OPTIONS* given)
{
    STK_COMMANDBARS_EXCHANGE_OPTIONS options = given ? *given : STK_COMMANDBARS_EXCHANGE_OPTIONS{};
    options.pCommandBars = commandBars;
    void* previousOptions = px->GetOptions();
    px->SetOptions(&options);
    struct RestoreOptions {
        CSTKPropExchange* px;
        void* previous;
        ~RestoreOptions() { px->SetOptions(previous); }
    } restoreOptions{px, previousOptions};

    STKDockState dock;
    dock.screenSize = win::SIZE{win::GetSystemMetrics(win::SM_CXSCREEN), win::GetSystemMetrics(win::SM_CYSCREEN)};
    STKCommandBarsOptionsState optionsState;
    STKGetOptionsState(commandBars, optionsState);
    std::vector<win::ACCEL> accelerators;
    CSTKPaintManager* paint = commandBars->GetPaintManager();
    int theme = paint ? paint->GetCurrentTheme() : 0;
    BOOL customizable = commandBars->IsCustomizable();

    if (!px->IsLoading()) {
        px->ExchangeSchema();
        if (options.bSerializeControls) {
            std::vector<CSTKCommandBar*> list;
            STKGenerateCommandBarList(commandBars, list, options);
            saveCommandBars(px, list, options);
            STKReleaseCommandBarList(list);
        }
        if (options.bSerializeLayout) {
            STKGetDockState(commandBars, dock);
            CSTKPropExchangeSection layout(px->GetSection("Layout"));
            STKExchangeDockState(layout.get(), dock, commandBars);
        }
        if (options.bSerializeOptions) {
            {
                CSTKPropExchangeSection shortcuts(px->GetSection("Shortcuts"));
                STKExchangeShortcuts(shortcuts.get(), commandBars->GetShortcutManager());
            }
            CSTKPropExchangeSection section(px->GetSection("Options"));
            PX_Int(section.get(), "Theme", theme, 0);
            STKExchangeOptionsState(section.get(), optionsState, FALSE);
            PX_Bool(section.get(), "Customizable", customizable, TRUE);
        }
        commandBars->GetOptions().bDirtyState = FALSE;
        return TRUE;
    }

    // Reading: everything is read and checked before anything changes.
    std::vector<CSTKCommandBar*> list;
    struct ReleaseList {
        std::vector<CSTKCommandBar*>& list;
        ~ReleaseList() { STKReleaseCommandBarList(list); }
    } releaseList{list};
    try {
        px->ExchangeSchema();
        if (options.bSerializeControls) {
            STKLayoutLoadState state;
            if (!loadCommandBars(px, list, options, state) || !resolvePopups(list, state) || !validateBars(list))
                return FALSE;
        }
        if (options.bSerializeLayout) {
            CSTKPropExchangeSection layout(px->GetSection("Layout"));
            if (!STKExchangeDockState(layout.get(), dock, commandBars) || !STKValidateDockState(dock, commandBars))
                return FALSE;
        }
        if (options.bSerializeOptions) {
            {
                CSTKPropExchangeSection shortcuts(px->GetSection("Shortcuts"));
                if (!STKExchangeAccelerators(shortcuts.get(), accelerators))
                    return FALSE;
            }
            CSTKPropExchangeSection section(px->GetSection("Options"));
            PX_Int(section.get(), "Theme", theme, 0);
            if (theme < 0 || theme > kHighestTheme || !STKExchangeOptionsState(section.get(), optionsState, FALSE))
                return FALSE;
            PX_Bool(section.get(), "Customizable", customizable, TRUE);
        }
    } catch (win::CException* e) {
        e->Delete();
        return FALSE;
    }

    if (options.bSerializeControls)
        restoreCommandBarList(commandBars, list, options.bLoadSilent);
    if (options.bSerializeLayout)
        STKApplyDockState(commandBars, dock);
    if (options.bSerializeOptions) {
        if (CSTKShortcutManager* shortcuts = commandBars->GetShortcutManager())
            shortcuts->SetAccelerators(accelerators.empty() ? nullptr : accelerators.data(),
                                       static_cast<int>(accelerators.size()));
        if (!paint || theme != paint->GetCurrentTheme())
            commandBars->SetPaintManager(CSTKPaintManager::CreateTheme(theme));
        STKApplyOptionsState(commandBars, optionsState, FALSE);
        commandBars->SetCustomizable(customizable);
    }
    commandBars->RecalcFrameLayout(TRUE);
    commandBars->GetOptions().bDirtyState = FALSE;
    return TRUE;
}

}  // namespace VNT
