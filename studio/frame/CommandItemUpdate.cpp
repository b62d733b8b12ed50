/*
 * Probes a command by routing its update to a stand-alone item that records into the caller's
 * state whatever the handlers set.
 */
#include "studio/frame/CommandItemUpdate.h"

#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/CWnd.h"

namespace VNT {

namespace {

class RecordingItem : public win::CCmdUI {
public:
    explicit RecordingItem(CommandItemState* state) : state(state) {}
    void Enable(win::BOOL on) override {
        // The base call notes that a handler set the state, which DoUpdate checks afterwards.
        CCmdUI::Enable(on);
        state->enabled = on != win::FALSE;
    }
    void SetCheck(int check) override { state->checked = check != 0; }
    void SetText(const char* text) override { state->text = text ? text : ""; }

private:
    CommandItemState* state;
};

}  // namespace

bool updateCommandItem(win::CWnd* mainWindow, unsigned id, CommandItemState* state) {
    if (!mainWindow || !mainWindow->m_hWnd || !state)
        return false;
    *state = CommandItemState{};
    RecordingItem item(state);
    item.m_nID = id;
    // TRUE makes DoUpdate disable the item when no target handles the command.
    item.DoUpdate(mainWindow, win::TRUE);
    return true;
}

}  // namespace VNT
