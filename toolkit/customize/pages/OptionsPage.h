// The Options page of the customise sheet: personalised menus, forgetting
// the used commands, large icons, screen tips (with shortcut keys) and the
// menu animation. Every change goes to the command bars' options at once.
#pragma once

#include "platform/mfc/controls/CStatic.h"
#include "platform/mfc/dialogs/CPropertySheet.h"

namespace VNT {

class CSTKCustomizeSheet;

// A static that draws its text followed by a horizontal line.
class CSTKGroupLine : public win::CStatic {
public:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
};

class CSTKCustomizeOptionsPage : public win::CPropertyPage {
    DECLARE_DYNAMIC(CSTKCustomizeOptionsPage)
public:
    explicit CSTKCustomizeOptionsPage(CSTKCustomizeSheet* sheet);

    win::BOOL OnInitDialog() override;
    win::BOOL OnCommand(win::WPARAM wParam, win::LPARAM lParam) override;

    // Asks before the used commands are forgotten (Yes forgets them).
    void OnResetUsageData();

private:
    void readBack();
    void enableDependents();

    CSTKCustomizeSheet* m_pSheet;
    CSTKGroupLine m_lines[2];
    win::BOOL m_bAlwaysShowFullMenus;
    win::BOOL m_bShowFullAfterDelay;
    win::BOOL m_bToolBarScreenTips;
    win::BOOL m_bToolBarAccelTips;
    win::BOOL m_bLargeIcons;
    int m_nAnimation;
};

}  // namespace VNT
