/*
 * Turns recent-file paths into numbered popup items and places the host's bottom buttons. The two
 * jobs share no state, so either may be repeated alone.
 */
#include "toolkit/ribbon/system/RibbonSystemPopup.h"

#include <algorithm>

namespace VNT {

namespace {

constexpr std::size_t kRibbonMaxFileTitle = 260;

// A path that ends in a slash gives an empty title.
std::string fileTitle(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    if (title.size() > kRibbonMaxFileTitle)
        title.resize(kRibbonMaxFileTitle);
    return title;
}

}  // namespace

std::string RibbonRecentFileCaption(int index, const std::string& path) {
    std::string escaped;
    for (char c : fileTitle(path)) {
        escaped += c;
        // A single ampersand would mark an access key; a doubled one shows as itself. "C:\R&D.txt"
        // at index 0 becomes "&1 R&&D.txt".
        if (c == '&')
            escaped += '&';
    }
    const int number = index + 1;
    if (number <= 9)
        return "&" + std::to_string(number) + " " + escaped;
    if (number == 10)
        return "1&0 " + escaped;
    return std::to_string(number) + " " + escaped;
}

void CSTKRibbonSystemPopup::RefreshRecentFiles(const std::vector<std::string>& paths, int capacity) {
    recentItems.clear();
    // A zero or negative capacity leaves the list empty.
    const int count = std::min(capacity, static_cast<int>(paths.size()));
    for (int i = 0; i < count && !paths[i].empty(); ++i) {
        auto item =
            std::make_shared<CSTKRibbonControl>(kRibbonIdFirstRecentFile + i, RibbonRecentFileCaption(i, paths[i]));
        item->flags = 72;
        item->tooltip = paths[i];
        item->width = 300;
        recentItems.push_back(item);
    }
}

void CSTKRibbonSystemPopup::Layout(int cx, int cy) {
    m_size = win::SIZE{cx, cy};
    int right = cx - kRibbonSystemPopupBorderRight + 1;
    for (auto it = bottomButtons.rbegin(); it != bottomButtons.rend(); ++it) {
        CSTKRibbonControl& button = **it;
        button.hide &= ~0x4u;
        // The width is estimated at 6 per caption byte. With cx 300 the right edge is 295, so
        // "Exit" spans 249 to 295 and the next button ends at 243.
        const int w = std::max(22, 22 + static_cast<int>(button.caption.size()) * 6);
        button.rect = win::RECT{right - w, cy - kRibbonSystemPopupBorderBottom + 4, right, cy - 3};
        right -= w + 6;
    }
}

}  // namespace VNT
