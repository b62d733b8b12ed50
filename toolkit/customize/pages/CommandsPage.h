// The Commands page of the customise sheet: categories of commands (made
// from menus, all commands together, the menu bar's menus and an empty
// menu), the commands of the selected one in an owner-drawn list, and the
// drag of a command from the list onto a bar, which drops a copy.
#pragma once

#include "platform/mfc/controls/CListBox.h"
#include "platform/mfc/dialogs/CPropertySheet.h"
#include "platform/mfc/strings/CString.h"

#include <vector>

namespace VNT {

class CSTKCommandBar;
class CSTKCommandBars;
class CSTKControl;
class CSTKControls;
class CSTKCustomizeSheet;

// Drags a control onto the bars of the command bars with the mouse held by
// the capture window (the sheet while it runs). Answers 1 copied, 2
// moved, 0 released off every bar after moving, 5 cancelled (Escape, the
// right button, a lost capture, or the target bar destroyed meanwhile).
class CSTKCustomizeDragSource {
public:
    CSTKCustomizeDragSource(CSTKCommandBars* commandBars, win::CWnd* captureWindow)
        : m_pCommandBars(commandBars), m_pCapture(captureWindow) {}
    int RunDrag(CSTKControl* control, win::BOOL copyOnly);

private:
    // The bar under the screen point that takes drops, or null.
    CSTKCommandBar* targetAt(win::POINT screen) const;
    void track(win::POINT screen);
    void leave();

    CSTKCommandBars* m_pCommandBars;
    win::CWnd* m_pCapture;
    CSTKControl* m_pControl = nullptr;
    CSTKCommandBar* m_pTarget = nullptr;
    win::BOOL m_bMove = win::FALSE;
    win::BOOL m_bCopyOnly = win::FALSE;
};

class CSTKCustomizeCommandsListBox : public win::CListBox {
public:
    CSTKCustomizeCommandsListBox() = default;
    void SetCommandBars(CSTKCommandBars* commandBars) { m_pCommandBars = commandBars; }
    void EnableDrag(win::BOOL enable) { m_bDragEnabled = enable; }
    void SetSheet(CSTKCustomizeSheet* sheet) { m_pSheet = sheet; }
    // The result of the last drag out of the list (-1 before any).
    int GetLastDragResult() const { return m_nLastDrag; }

    void DrawItem(win::DRAWITEMSTRUCT* item) override;
    void MeasureItem(win::MEASUREITEMSTRUCT* item) override;
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    CSTKCommandBars* m_pCommandBars = nullptr;
    CSTKCustomizeSheet* m_pSheet = nullptr;
    win::BOOL m_bDragEnabled = win::FALSE;
    int m_nLastDrag = -1;
};

class CSTKCustomizeCommandsPage : public win::CPropertyPage {
    DECLARE_DYNAMIC(CSTKCustomizeCommandsPage)
public:
    struct Category {
        win::CString name;
        CSTKControls* controls = nullptr;
    };

    explicit CSTKCustomizeCommandsPage(CSTKCustomizeSheet* sheet);
    ~CSTKCustomizeCommandsPage() override;
    CSTKCustomizeCommandsPage(const CSTKCustomizeCommandsPage&) = delete;
    CSTKCustomizeCommandsPage& operator=(const CSTKCustomizeCommandsPage&) = delete;

    // The category of that name (exact case), else a new empty one inserted
    // at index (-1: at the end).
    CSTKControls* FindOrAddCategory(const win::CString& name, int index = -1);
    // One category per top-level entry of the menu with a submenu, named by
    // its text without mnemonics and the part after a tab, holding the
    // submenu's items with ids (and with listSubItems the items of popups'
    // bars). FALSE when the menu cannot be loaded.
    win::BOOL AddMenuCategories(win::UINT menuId, win::BOOL listSubItems = win::FALSE);
    win::BOOL AddMenuCategories(win::HMENU menu, win::BOOL listSubItems = win::FALSE);
    // A new category (named by the string) with copies of every command of
    // every category so far.
    void InsertCombinedCategory(win::UINT nameId, int index = -1);
    // A new category (named by the string) with one entry per top-level
    // entry of the menu. FALSE when the menu cannot be loaded.
    win::BOOL InsertMenuBarCategory(win::UINT menuId, win::UINT nameId, int index = -1);
    win::BOOL InsertMenuBarCategory(win::HMENU menu, win::UINT nameId, int index = -1);
    // A new category (named by the string) with one empty menu of that name.
    void InsertEmptyMenuCategory(win::UINT nameId, int index = -1);

    int GetCategoryCount() const { return static_cast<int>(m_categories.size()); }
    const Category* GetCategory(int index) const;
    int GetCategoryCommandCount() const;

    // Shows the commands of the category.
    void SelectCategory(int index);
    // Drags the command at the list index as the list does (copy only);
    // answers the drag's result (-1 for a bad index).
    int DragCommand(int index);
    CSTKCustomizeCommandsListBox& GetCommandsList() { return m_commands; }

    win::BOOL OnInitDialog() override;
    win::BOOL OnCommand(win::WPARAM wParam, win::LPARAM lParam) override;

private:
    CSTKControls* newCategory(const win::CString& name, int index);

    CSTKCustomizeSheet* m_pSheet;
    std::vector<Category> m_categories;
    CSTKCustomizeCommandsListBox m_commands;
};

}  // namespace VNT
