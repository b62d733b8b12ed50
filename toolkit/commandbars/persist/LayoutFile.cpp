/*
 * Saves and loads the command bar layout as three sections under one root, with a single function
 * serving both directions. Saving writes each section straight from the live objects. Loading
 * gathers the sections into a reader, a vector and an options state, and applies them only once
 * all three have passed. The file functions wrap this in an XML root whose direction is fixed when
 * it is constructed.
 */
#include "toolkit/commandbars/persist/LayoutFile.h"

#include "platform/mfc/base/CException.h"
#include "platform/window/Input.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"
#include "toolkit/commandbars/persist/CommandBarsExchange.h"
#include "toolkit/commandbars/persist/OptionsExchange.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"

#include <vector>

namespace VNT {

namespace {

// The switches of the layout file's "CommandBars" section.
STK_COMMANDBARS_EXCHANGE_OPTIONS layoutOptions() {
    STK_COMMANDBARS_EXCHANGE_OPTIONS options;
    options.bSerializeControls = win::TRUE;
    options.bSaveOnlyCustomized = win::TRUE;
    options.bLoadSilent = win::TRUE;
    options.bSaveOriginalControls = win::TRUE;
    options.bSerializeLayout = win::TRUE;
    return options;
}

}  // namespace

win::BOOL STKExchangeLayout(CSTKCommandBars* commandBars, CSTKPropExchange* root) {
    const STK_COMMANDBARS_EXCHANGE_OPTIONS options = layoutOptions();
    // The inner braces end each section object before the next section is opened.
    if (!root->IsLoading()) {
        {
            CSTKPropExchangeSection bars(root->GetSection("CommandBars"));
            STKCommandBarsDoPropExchange(commandBars, bars.get(), &options);
        }
        {
            CSTKPropExchangeSection shortcuts(root->GetSection("Shortcuts"));
            STKExchangeShortcuts(shortcuts.get(), commandBars->GetShortcutManager());
        }
        CSTKPropExchangeSection section(root->GetSection("Options"));
        STKExchangeCommandBarsOptions(section.get(), commandBars, win::TRUE);
        return win::TRUE;
    }
    // Every section is read (in the order written, which the archive form
    // needs) and checked before any of them changes the bars.
    STKCommandBarsReader bars(commandBars, &options);
    std::vector<win::ACCEL> accelerators;
    STKCommandBarsOptionsState state;
    // Starts from the current options because applying replaces the whole set; values the
    // user-only exchange skips, such as the icon sizes, thus keep their present setting.
    STKGetOptionsState(commandBars, state);
    try {
        {
            CSTKPropExchangeSection section(root->GetSection("CommandBars"));
            if (!bars.Read(section.get()))
                return win::FALSE;
        }
        {
            CSTKPropExchangeSection shortcuts(root->GetSection("Shortcuts"));
            if (!STKExchangeAccelerators(shortcuts.get(), accelerators))
                return win::FALSE;
        }
        CSTKPropExchangeSection section(root->GetSection("Options"));
        if (!STKExchangeOptionsState(section.get(), state, win::TRUE))
            return win::FALSE;
    } catch (win::CException* e) {
        // Deletes the MFC exception, which is caught by pointer. What was read so far is held in
        // locals and goes away with them.
        e->Delete();
        return win::FALSE;
    }
    // Applying stands outside the try block, so an exception from here on reaches the caller
    // instead of becoming FALSE.
    bars.Apply();
    // The accelerators are read even without a shortcut manager, and then dropped.
    if (CSTKShortcutManager* shortcuts = commandBars->GetShortcutManager())
        shortcuts->SetAccelerators(accelerators.empty() ? nullptr : accelerators.data(),
                                   static_cast<int>(accelerators.size()));
    STKApplyOptionsState(commandBars, state, win::TRUE);
    return win::TRUE;
}

win::BOOL STKSaveLayoutFile(CSTKCommandBars* commandBars, const char* fileName) {
    CSTKPropExchangeXMLNode root(win::FALSE, nullptr, "IDE");
    if (!root.PrepareExchange())
        return win::FALSE;
    // The saving branch has one return, TRUE, so the outcome here rests on SaveToFile.
    STKExchangeLayout(commandBars, &root);
    return win::SUCCEEDED(root.SaveToFile(fileName, win::TRUE)) ? win::TRUE : win::FALSE;
}

win::BOOL STKLoadLayoutFile(CSTKCommandBars* commandBars, const char* fileName) {
    CSTKPropExchangeXMLNode root(win::TRUE, nullptr, "IDE");
    if (!root.LoadFromFile(fileName))
        return win::FALSE;
    return STKExchangeLayout(commandBars, &root);
}

}  // namespace VNT
