// The state shared by every control of one command id (enabled, checked,
// visible, texts, icon and help ids), and the sorted store of the actions
// of one command bars object. A change to an action reaches every bound
// control.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"

#include <vector>

namespace VNT {

class CSTKControl;
class CSTKControlActions;

// The parts of a prompt between line feeds: description, tooltip,
// caption, keyboard tip.
std::vector<win::CString> STKSplitPrompt(const win::CString& text);
class CSTKCommandBars;

// The properties named in change notifications.
enum STKActionProperty {
    stkActionEnabled = 0,
    stkActionChecked = 1,
    stkActionVisible = 2,
    stkActionCaption = 3,
    stkActionTooltip = 4,
    stkActionDescription = 5,
    stkActionIconId = 6,
};

class CSTKControlAction : public win::CCmdTarget {
public:
    explicit CSTKControlAction(CSTKControlActions* owner = nullptr);
    ~CSTKControlAction() override;

    int GetID() const { return m_nId; }
    void SetID(int id) { m_nId = id; }
    int GetIconId() const { return m_nIconId; }
    void SetIconId(int id);
    int GetHelpId() const { return m_nHelpId; }
    void SetHelpId(int id) { m_nHelpId = id; }
    // TRUE while the owning command bars are in customise mode.
    win::BOOL GetEnabled() const;
    void SetEnabled(win::BOOL enabled);
    win::BOOL GetChecked() const { return m_bChecked; }
    void SetChecked(win::BOOL checked);
    win::BOOL IsVisible() const { return m_bVisible; }
    void SetVisible(win::BOOL visible);
    win::CString GetCaption() const { return m_strCaption; }
    // Cut at the first tab.
    void SetCaption(const win::CString& caption);
    win::CString GetTooltip() const { return m_strTooltipText; }
    void SetTooltip(const win::CString& text);
    win::CString GetDescription() const { return m_strDescriptionText; }
    void SetDescription(const win::CString& text);
    win::CString GetCategory() const { return m_strCategory; }
    void SetCategory(const win::CString& text) { m_strCategory = text; }
    win::CString GetShortcutText() const { return m_strShortcutText; }
    void SetShortcutText(const win::CString& text) { m_strShortcutText = text; }
    win::CString GetKeyboardTip() const { return m_strKeyboardTip; }
    void SetKeyboardTip(const win::CString& text) { m_strKeyboardTip = text; }
    // Description and tooltip (and keyboard tip) from a prompt.
    void SetPrompt(const win::CString& prompt);

    // Binding; AddControl leaves a listed control as it is.
    void AddControl(CSTKControl* control);
    void RemoveControl(CSTKControl* control);
    void RemoveAllControls();
    int GetCount() const { return static_cast<int>(m_arrControls.size()); }
    CSTKControl* GetAt(int index) const { return m_arrControls[static_cast<std::size_t>(index)]; }
    int IndexOf(const CSTKControl* control) const;

    void NotifyChanging(int property);
    void NotifyChanged(int property);
    void RedrawControls();

    CSTKCommandBars* GetCommandBars() const;

    // The gallery items of the command, shared by its galleries (the
    // action holds a reference; null: none).
    class CSTKGalleryItemCollection* GetGalleryItems() const {
        return m_pGalleryItems;
    }
    void SetGalleryItems(class CSTKGalleryItemCollection* items);

private:
    CSTKControlActions* m_pOwner;
    int m_nId = 0;
    int m_nIconId = 0;
    int m_nHelpId = 0;
    win::BOOL m_bEnabled = win::TRUE;
    win::BOOL m_bChecked = win::FALSE;
    win::BOOL m_bVisible = win::TRUE;
    win::CString m_strCaption;
    win::CString m_strTooltipText;
    win::CString m_strDescriptionText;
    win::CString m_strCategory;
    win::CString m_strShortcutText;
    win::CString m_strKeyboardTip;
    std::vector<CSTKControl*> m_arrControls;
    class CSTKGalleryItemCollection* m_pGalleryItems = nullptr;
};

class CSTKControlActions : public win::CCmdTarget {
public:
    explicit CSTKControlActions(CSTKCommandBars* commandBars = nullptr) : m_pCommandBars(commandBars) {}
    ~CSTKControlActions() override;
    CSTKControlActions(const CSTKControlActions&) = delete;
    CSTKControlActions& operator=(const CSTKControlActions&) = delete;

    // The action of the id, made (with its string resource as prompt)
    // when missing.
    CSTKControlAction* Add(int id);
    // Null for ids outside 1 to 0xFFFFFFE and for missing ones.
    CSTKControlAction* FindAction(int id) const;
    // Keeps the order by id; takes over the caller's reference.
    void Insert(CSTKControlAction* action);
    // Unbinds every control, releases every action.
    void RemoveAll();
    int GetCount() const { return static_cast<int>(m_arrActions.size()); }
    CSTKCommandBars* GetCommandBars() const { return m_pCommandBars; }

private:
    CSTKCommandBars* m_pCommandBars;
    std::vector<CSTKControlAction*> m_arrActions;
};

}  // namespace VNT
