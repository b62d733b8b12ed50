// Splitter themes: the face and shadow colours a CSTSplitterWnd draws its
// bars and borders with (default, Office XP, Office 2003).
#pragma once

#include "toolkit/controls/theme/ThemeManager.h"

namespace VNT {

class CSTSplitterWndTheme : public CSTThemeManagerStyle {
public:
    void RefreshMetrics() override;

    win::COLORREF m_clrSplitterFace = 0;
    win::COLORREF m_clrSplitterShadow = 0;
};

class CSTSplitterWndThemeOfficeXP : public CSTSplitterWndTheme {};

class CSTSplitterWndThemeOffice2003 : public CSTSplitterWndThemeOfficeXP {
public:
    // The system style's colours unless the colour manager switched them off.
    void RefreshMetrics() override;
};

class CSTSplitterWndThemeFactory : public CSTThemeManagerStyleFactory {
    DECLARE_DYNCREATE(CSTSplitterWndThemeFactory)
public:
    CSTThemeManagerStyle* CreateTheme(int theme) override;
};

}  // namespace VNT
