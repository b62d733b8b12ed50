/*
 * Gives a splitter its face and shadow colours and makes its theme object by number, rereading the
 * system colours on every refresh and laying the Office 2003 palette over them where it has one.
 */
#include "toolkit/controls/splitter/SplitterWndTheme.h"

#include "toolkit/common/color/ColorManager.h"

#include "platform/window/SystemTables.h"

namespace VNT {

using win::CObject;
IMPLEMENT_DYNCREATE(CSTSplitterWndThemeFactory, CSTThemeManagerStyleFactory)

void CSTSplitterWndTheme::RefreshMetrics() {
    m_clrSplitterFace = win::GetSysColor(win::COLOR_BTNFACE);
    m_clrSplitterShadow = win::GetSysColor(win::COLOR_BTNSHADOW);
}

void CSTSplitterWndThemeOffice2003::RefreshMetrics() {
    // The system colours go in first, so the early return and the default case below still leave
    // usable values.
    CSTSplitterWndTheme::RefreshMetrics();
    const CSTKColorManager& colors = CSTKColorManager::Instance();
    if (colors.m_bDisableLunaColors)
        return;
    switch (colors.GetCurrentSystemTheme()) {
    case stkSystemThemeOlive:
        m_clrSplitterFace = win::RGB(226, 231, 191);
        m_clrSplitterShadow = win::RGB(171, 192, 138);
        break;
    case stkSystemThemeSilver:
        m_clrSplitterFace = win::RGB(223, 223, 234);
        m_clrSplitterShadow = win::RGB(177, 176, 195);
        break;
    case stkSystemThemeBlue:
    case stkSystemThemeRoyale:
    case stkSystemThemeAero:
        m_clrSplitterFace = win::RGB(216, 231, 252);
        m_clrSplitterShadow = win::RGB(158, 190, 245);
        break;
    default: break;
    }
}

// Numbers other than 1 and 2 give the default look, yet m_nThemeKind keeps the number asked for:
// theme 7 makes a plain CSTSplitterWndTheme whose kind is 7.
CSTThemeManagerStyle* CSTSplitterWndThemeFactory::CreateTheme(int theme) {
    CSTSplitterWndTheme* style = theme == 1   ? new CSTSplitterWndThemeOfficeXP
                                 : theme == 2 ? new CSTSplitterWndThemeOffice2003
                                              : new CSTSplitterWndTheme;
    style->m_nThemeKind = theme;
    return style;
}

}  // namespace VNT
