// A ribbon tab: its caption, the groups it shows while selected, and its
// context (a colour 1..7 and a caption); adjacent visible context tabs of
// the same colour and caption share one header in the caption row.
#pragma once

#include "toolkit/ribbon/bar/RibbonGroup.h"

#include <string>

namespace VNT {

class CSTKRibbonBar;
struct CSTKRibbonTabContextHeader;

// Context colours; the theme names them (see CSTKRibbonTheme).
constexpr int kRibbonContextColorMax = 7;

class CSTKRibbonTab {
public:
    CSTKRibbonTab(int id, std::string caption);

    int id;
    std::string caption;
    std::string tooltip;
    bool visible = true;
    bool enabled = true;
    int contextColor = 0;
    win::RECT rect{0, 0, 0, 0};
    CSTKRibbonBar* ribbonBar = nullptr;
    CSTKRibbonTabContextHeader* contextHeader = nullptr;

    // A copy of the context caption (empty when the tab has none).
    std::string GetContextCaption() const { return m_contextCaption; }
    void SetContextCaption(const std::string& caption) { m_contextCaption = caption; }
    bool IsContextTab() const { return contextColor != 0 && !m_contextCaption.empty(); }

    CSTKRibbonGroups& Groups() { return m_groups; }
    const CSTKRibbonGroups& Groups() const { return m_groups; }
    CSTKRibbonGroup* AddGroup(int id, const std::string& caption);
    // Selectable: visible and enabled.
    bool IsSelectable() const { return visible && enabled; }

private:
    std::string m_contextCaption;
    CSTKRibbonGroups m_groups;
};

struct CSTKRibbonTabContextHeader {
    CSTKRibbonTab* firstTab = nullptr;
    CSTKRibbonTab* lastTab = nullptr;
    std::string caption;
    int color = 0;
    win::RECT rect{0, 0, 0, 0};
};

}  // namespace VNT
