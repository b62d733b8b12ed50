// The system button's popup: menu items on the left, a right column headed
// by the recent-file list, and push buttons in its bottom band.
#pragma once

#include "toolkit/ribbon/bar/RibbonControl.h"

#include <string>
#include <vector>

namespace VNT {

// Borders of the system popup.
constexpr int kRibbonSystemPopupBorderLeft = 6;
constexpr int kRibbonSystemPopupBorderTop = 18;
constexpr int kRibbonSystemPopupBorderRight = 6;
constexpr int kRibbonSystemPopupBorderBottom = 29;

// The caption of the index-th recent file (0-based): the file's title with
// every ampersand doubled, numbered "&1 ".."&9 ", "1&0 ", then "11 "...
std::string RibbonRecentFileCaption(int index, const std::string& path);

class CSTKRibbonSystemPopup {
public:
    // Left column items and bottom buttons are the host's.
    std::vector<STKRibbonControlPtr> items;
    std::vector<STKRibbonControlPtr> bottomButtons;
    // The recent-file list: heading and the items made from the paths.
    std::string recentHeading = "Recent Documents";
    std::vector<STKRibbonControlPtr> recentItems;

    // Refills the recent items from `paths` (empty paths end the list; at
    // most `capacity`).
    void RefreshRecentFiles(const std::vector<std::string>& paths, int capacity);
    // Lays out the popup at the framework's size (cx, cy) with the bottom
    // buttons right-aligned in the bottom band.
    void Layout(int cx, int cy);
    win::SIZE GetSize() const { return m_size; }

private:
    win::SIZE m_size{0, 0};
};

}  // namespace VNT
