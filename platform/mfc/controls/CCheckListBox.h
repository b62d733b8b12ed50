// CCheckListBox: an owner-drawn list box with a check box before each item.
// A click on the box, or Space, toggles the check of the item (Space: the
// focused item) and sends the parent CLBN_CHKCHANGE by WM_COMMAND, once per
// toggle. SetCheck does not notify. The checks follow the items as they are
// added, inserted (sorted lists included) and deleted; item data stays the
// caller's.
#pragma once

#include "platform/mfc/controls/CListBox.h"

#include <vector>

namespace win {

constexpr WORD CLBN_CHKCHANGE = 40;

class CCheckListBox : public CListBox {
    DECLARE_DYNAMIC(CCheckListBox)
public:
    CCheckListBox() = default;

    // The style must ask for owner drawing (fixed or variable); else it fails.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;

    // 0 unchecked, 1 checked; -1 for a bad index.
    int GetCheck(int index) const;
    void SetCheck(int index, int check);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawItem(DRAWITEMSTRUCT* item) override;
    void MeasureItem(MEASUREITEMSTRUCT* item) override;

private:
    void toggle(int index);
    int boxSize() const;

    std::vector<int> m_checks;
};

}  // namespace win
