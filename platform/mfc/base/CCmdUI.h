// CCmdUI: the state of one user-interface item (a menu entry, a button)
// that its command's update handler sets. The window classes derive the
// kinds that change real items; this one records what was set.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"

namespace win {

class CCmdUI {
public:
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE) { SetCheck(on ? 1 : 0); }
    virtual void SetText(const char* text);
    // Lets the next command target in the route update the item as well.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks the target to update the item; with disableIfNoHandler, an item
    // whose update handler set nothing is enabled exactly when the target
    // has a handler for its command.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
};

}  // namespace win
