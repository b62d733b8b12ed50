/*
 * Runs an MFC-style command update over a ribbon's controls. The quick-access controls and those
 * of every group in every tab are gathered into one list, and each eligible one is put to the
 * target through a small CCmdUI adapter that writes the handler's answers straight into the
 * control. The adapter notes whether an answer differed from what was there, and these notes are
 * merged into the return value and the text flag. A changed text also invalidates the bar's
 * layout.
 */
#include "toolkit/ribbon/window/RibbonCommandUpdate.h"

#include "platform/mfc/base/CCmdUI.h"
#include "toolkit/commandbars/bars/CommandBars.h"

namespace VNT {

namespace {

// Enable, SetCheck and SetText land on one ribbon control.
class RibbonControlCmdUI : public win::CCmdUI {
public:
    explicit RibbonControlCmdUI(CSTKRibbonControl& control) : m_control(control) {}
    void Enable(win::BOOL on) override {
        // Tells DoUpdate that a handler decided the state, so its disable-if-no-handler fallback
        // does not overwrite it.
        m_bEnableChanged = win::TRUE;
        // The old value is compared before it is replaced, so a handler that repeats the present
        // state causes no redraw.
        changed |= m_control.enabled != (on != 0);
        m_control.enabled = on != 0;
    }
    void SetCheck(int check) override {
        changed |= m_control.checked != check;
        m_control.checked = check;
    }
    void SetText(const char* text) override {
        const std::string caption = text ? text : "";
        if (caption != m_control.caption) {
            m_control.caption = caption;
            changed = true;
            textChanged = true;
        }
    }
    bool changed = false;
    bool textChanged = false;

private:
    CSTKRibbonControl& m_control;
};

}  // namespace

STKRibbonCommandUpdate RibbonCommandUpdateOptions(const CSTKCommandBars* commandBars) {
    STKRibbonCommandUpdate options;
    if (commandBars) {
        options.disableIfNoHandler = commandBars->GetOptions().bDisableIfNoHandler != 0;
        options.customize = commandBars->IsCustomizeMode() != 0;
    }
    return options;
}

bool RibbonUpdateCommandUI(CSTKRibbonBar& bar, win::CCmdTarget* target, const STKRibbonCommandUpdate& options,
                           bool* textChanged) {
    std::vector<CSTKRibbonControl*> controls;
    for (const auto& control : bar.GetQuickAccessControls())
        controls.push_back(control.get());
    for (int t = 0; t < bar.GetTabCount(); ++t)
        for (const auto& group : bar.GetTab(t)->Groups().Items())
            for (const auto& control : group->GetControls())
                controls.push_back(control.get());
    bool changed = false;
    bool texts = false;
    for (CSTKRibbonControl* control : controls) {
        if (control->id <= 0 || (control->flags & kRibbonFlagNoUpdate) || control->temporary)
            continue;
        // Customise mode comes before the target test, so controls are enabled even without a
        // target; checks and captions stay as they are.
        if (options.customize) {
            changed |= !control->enabled;
            control->enabled = true;
            continue;
        }
        if (!target)
            continue;
        RibbonControlCmdUI ui(*control);
        ui.m_nID = static_cast<win::UINT>(control->id);
        ui.DoUpdate(target, options.disableIfNoHandler ? win::TRUE : win::FALSE);
        changed |= ui.changed;
        texts |= ui.textChanged;
    }
    if (texts)
        bar.Invalidate();
    if (textChanged)
        *textChanged = texts;
    return changed;
}

}  // namespace VNT
