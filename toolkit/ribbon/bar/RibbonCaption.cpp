/*
 * Lays out the ribbon's share of a window caption and routes mouse presses over the caption, the
 * tab row and the controls. layoutCaption places the caption buttons and the title, then passes
 * the room left over to layoutContextHeaders through captionFreeRect, so it has to run first; the
 * headers may then push the title aside. Presses are tested against the rectangles stored by the
 * layout, and window moves, sizing and button commands go to the frame through PostSysCommand.
 * Without a frame there are no caption buttons, but tabs and context headers still work.
 */
#include "toolkit/ribbon/bar/RibbonBar.h"

#include <algorithm>

namespace VNT {

namespace {

constexpr int kRibbonMinHeaderWidth = 40;

struct CaptionButtonKind {
    int id;
    const char* caption;
};
// Right to left.
const CaptionButtonKind kRibbonCaptionButtons[] = {
    {kRibbonScClose, "Close"},
    {kRibbonScRestore, "Restore"},
    {kRibbonScMaximize, "Maximize"},
    {kRibbonScMinimize, "Minimize"},
};

}  // namespace

// Keeps the bare pointer, so the frame object must stay alive until it is replaced or detached
// with null. Detaching drops the buttons at once; after attaching, the next layoutCaption creates
// them.
void CSTKRibbonBar::SetFrameIntegration(CSTKFrameIntegration* integration) {
    frame = integration;
    if (!frame)
        m_captionButtons.clear();
    Invalidate();
}

// Expects captionFreeRect to be freshly computed: it is read, narrowed at both ends and stored
// back, so a second run on its own result would take off the margins and buttons twice.
void CSTKRibbonBar::layoutCaption(int width) {
    (void)width;
    if (!frame) {
        m_captionButtons.clear();
        return;
    }
    win::RECT free = captionFreeRect;
    const bool quickInCaption = quickAccessVisible && !m_quickAccessBelow;
    if (!quickInCaption)
        free.left += 70;
    else
        free.left =
            quickAccessRect.right + (m_customizeButton->IsVisible() ? RectWidth(m_customizeButton->rect) + 2 : 12);
    free.top += frame->borderWidth;
    free.bottom -= 3;

    const bool maximisedChild = frame->maximised && frame->childWindow;
    const bool boxes =
        frame->systemMenu && !frame->toolWindow && (frame->minimizeBox || frame->maximizeBox) && !maximisedChild;
    const bool close = frame->systemMenu && !maximisedChild;
    std::vector<STKRibbonControlPtr> buttons;
    for (const CaptionButtonKind& kind : kRibbonCaptionButtons) {
        bool needed = false;
        bool enabled = true;
        switch (kind.id) {
        case kRibbonScClose:
            needed = close;
            enabled = frame->closeEnabled;
            break;
        case kRibbonScRestore:
            needed = boxes && frame->maximised;
            enabled = frame->maximizeBox;
            break;
        case kRibbonScMaximize:
            needed = boxes && !frame->maximised;
            enabled = frame->maximizeBox;
            break;
        default:
            needed = boxes;
            enabled = frame->minimizeBox;
            break;
        }
        if (!needed)
            continue;
        // Reuse the button made by an earlier layout, found by id, so that its state and pointers
        // to it survive a relayout.
        STKRibbonControlPtr button;
        for (const auto& present : m_captionButtons)
            if (present->id == kind.id)
                button = present;
        if (!button) {
            button = std::make_shared<CSTKRibbonControl>(kind.id, kind.caption);
            button->flags = 26;
            button->temporary = true;
            button->tooltip = kind.caption;
        }
        button->enabled = enabled;
        buttons.push_back(button);
    }
    m_captionButtons = buttons;
    // Square buttons fill the strip from the right in table order. With free.right 800 and a
    // height of 20, Close takes 780 to 800 and the third button 740 to 760, which leaves
    // free.right at 740.
    const int size = std::max(0, RectHeight(free));
    for (const auto& button : m_captionButtons) {
        button->rect = win::RECT{free.right - size, free.top, free.right, free.bottom};
        free.right -= size;
    }
    captionFreeRect = free;

    // The title is first centred from x 70 on, even across the quick-access toolbar; the free
    // strip is the fallback when the two overlap. Six characters at 6 pixels make a title 56 wide
    // with its margin, which lands at 377 to 433 between 70 and 740.
    const win::RECT area{70, free.top, free.right, free.bottom};
    const int textWidth = metrics.TextWidth(frame->title) + 20;
    const auto centred = [&](const win::RECT& in) {
        const int w = std::max(0, std::min(textWidth, RectWidth(in)));
        const int left = in.left + (RectWidth(in) - w) / 2;
        return win::RECT{left, in.top, left + w, in.bottom};
    };
    titleRect = centred(area);
    if (quickInCaption && RectsMeet(titleRect, quickAccessRect))
        titleRect = centred(free);
}

void CSTKRibbonBar::layoutContextHeaders() {
    // Tabs point into m_headers, so these pointers are reset before the vector is emptied.
    for (const auto& tab : m_tabs)
        tab->contextHeader = nullptr;
    m_headers.clear();
    if (m_tabs.empty())
        return;
    win::RECT free = captionFreeRect;
    // With a frame, layoutCaption has already taken the quick-access toolbar off the free strip.
    if (quickAccessVisible && !m_quickAccessBelow && !frame)
        free.left =
            quickAccessRect.right + (m_customizeButton->IsVisible() ? RectWidth(m_customizeButton->rect) + 2 : 12);
    // Indices stand in for pointers while headers are collected, because push_back may move them.
    // Tabs get their pointers once the vector is final and the headers are known to fit.
    std::vector<std::size_t> owner(m_tabs.size(), static_cast<std::size_t>(-1));
    bool running = false;
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        CSTKRibbonTab& tab = *m_tabs[i];
        if (!tab.visible || !tab.IsContextTab()) {
            running = false;
            continue;
        }
        const std::string caption = tab.GetContextCaption();
        if (running && m_headers.back().color == tab.contextColor && m_headers.back().caption == caption) {
            m_headers.back().lastTab = &tab;
            m_headers.back().rect.right = tab.rect.right;
        } else {
            CSTKRibbonTabContextHeader header;
            header.firstTab = header.lastTab = &tab;
            header.caption = caption;
            header.color = tab.contextColor;
            header.rect = win::RECT{tab.rect.left, captionRect.top + 4, tab.rect.right, captionRect.bottom};
            m_headers.push_back(header);
            running = true;
        }
        owner[i] = m_headers.size() - 1;
    }
    if (m_headers.empty())
        return;
    int left = free.left;
    // Left to right, push overlapping headers apart and widen narrow ones: 100 to 120 and 120 to
    // 200 become 100 to 140 and 140 to 200.
    for (auto& header : m_headers) {
        if (header.rect.left < left)
            header.rect.left = left;
        if (RectWidth(header.rect) < kRibbonMinHeaderWidth)
            header.rect.right = header.rect.left + kRibbonMinHeaderWidth;
        left = header.rect.right;
    }
    int right = free.right;
    // Right to left, pull the headers back inside the strip. With free.right 180, the second
    // header above becomes 140 to 180 and the first stays. If a header would start before
    // free.left, all headers are dropped.
    for (auto it = m_headers.rbegin(); it != m_headers.rend(); ++it) {
        if (it->rect.right > right)
            it->rect.right = right;
        if (RectWidth(it->rect) < kRibbonMinHeaderWidth)
            it->rect.left = it->rect.right - kRibbonMinHeaderWidth;
        right = it->rect.left;
        if (it->rect.left < free.left) {
            m_headers.clear();
            return;
        }
    }
    for (std::size_t i = 0; i < m_tabs.size(); ++i)
        if (owner[i] != static_cast<std::size_t>(-1))
            m_tabs[i]->contextHeader = &m_headers[owner[i]];

    const win::RECT band{m_headers.front().rect.left, captionRect.top + 6, m_headers.back().rect.right,
                         captionRect.bottom};
    // The title moves to the side of the headers on which its middle lies and is cut at the end of
    // the free strip. A band of 300 to 420 (middle 360) sends a title at 377 to 433 (middle 405)
    // to 420 to 476.
    if (!RectEmpty(titleRect) && RectsMeet(band, titleRect)) {
        const int titleWidth = RectWidth(titleRect);
        if ((band.left + band.right) / 2 < (titleRect.left + titleRect.right) / 2) {
            titleRect.left = band.right;
            titleRect.right = std::min(static_cast<int>(free.right), static_cast<int>(band.right) + titleWidth);
        } else {
            titleRect.right = band.left;
            titleRect.left = std::max(static_cast<int>(free.left), static_cast<int>(band.left) - titleWidth);
        }
    }
}

// Gives 2 where a press moves the window, 12 on the top 5 pixel rows of a sizable window that is
// not maximised, and 0 where the press is left to other code or there is no frame.
int CSTKRibbonBar::CaptionHitTest(int x, int y) const {
    if (customizeMode || !frame || !RectContains(captionRect, x, y))
        return 0;
    for (const auto& button : m_captionButtons)
        if (RectContains(button->rect, x, y))
            return 0;
    if (CSTKRibbonControl* control = HitTestControl(x, y))
        return (void)control, 0;
    for (const auto& header : m_headers)
        if (RectContains(header.rect, x, y))
            return 0;
    if (y >= captionRect.top + 5 || !frame->sizingBorder || frame->maximised)
        return 2;
    return 12;
}

void CSTKRibbonBar::OnCaptionButton(const CSTKRibbonControl& button, win::POINT screen) {
    if (frame && button.enabled)
        frame->PostSysCommand(button.id, screen);
}

void CSTKRibbonBar::OnLButtonDown(int x, int y, win::POINT screen) {
    // Headers and buttons are tested first because CaptionHitTest answers 0 over both.
    for (const auto& header : m_headers)
        if (RectContains(header.rect, x, y)) {
            SelectTab(header.firstTab);
            return;
        }
    for (const auto& button : m_captionButtons)
        if (button->IsVisible() && RectContains(button->rect, x, y)) {
            OnCaptionButton(*button, screen);
            return;
        }
    const int code = CaptionHitTest(x, y);
    if (code != 0) {
        EndTracking();
        if (frame->maximised)
            return;
        // The frame is known to exist here, since the code is 0 without one. A sizing code is
        // added to the base: 12 gives 61431 + 12 = 61443.
        if (code == 2)
            frame->PostSysCommand(kRibbonScMove, screen);
        else if (code >= 10 && code <= 17 && !(frame->systemMenu && !frame->sizeEnabled))
            frame->PostSysCommand(kRibbonScSizeBase + code, screen);
        return;
    }
    // A press beside the tabs leaves index at -1: ClickTab still closes the tab popup, then the
    // press goes on to the controls in that row.
    if (RectContains(tabRowRect, x, y)) {
        int index = -1;
        for (int i = 0; i < GetTabCount() && index < 0; ++i)
            if (m_tabs[i]->visible && RectContains(m_tabs[i]->rect, x, y))
                index = i;
        if (ClickTab(index))
            return;
    }
    m_clickedSelectedTab = false;
    if (m_scrollLeft && RectContains(scrollLeftRect, x, y)) {
        ScrollGroups(true);
        return;
    }
    if (m_scrollRight && RectContains(scrollRightRect, x, y)) {
        ScrollGroups(false);
        return;
    }
    if (CSTKRibbonControl* control = HitTestControl(x, y))
        activate(control);
}

bool CSTKRibbonBar::ClickTab(int index) {
    CloseTabPopup();
    if (index < 0 || index >= GetTabCount())
        return false;
    // A press on the selected tab may be the first half of the double
    // click that minimises the ribbon.
    if (index == m_selected && !m_minimized) {
        m_clickedSelectedTab = true;
        return true;
    }
    m_clickedSelectedTab = false;
    SetSelectedTab(index);
    return true;
}

void CSTKRibbonBar::OnLButtonDblClk(int x, int y, win::POINT screen) {
    bool onHeader = false;
    for (const auto& header : m_headers)
        onHeader = onHeader || RectContains(header.rect, x, y);
    if (frame && (onHeader || CaptionHitTest(x, y) != 0)) {
        if (frame->maximised || frame->minimised)
            frame->PostSysCommand(kRibbonScRestore | 2, screen);
        else if (frame->maximizeBox && (!frame->systemMenu || frame->maximizeEnabled))
            frame->PostSysCommand(kRibbonScMaximize | 2, screen);
        return;
    }
    if (m_systemButton && RectContains(m_systemButton->rect, x, y)) {
        EndTracking();
        if (frame)
            frame->PostSysCommand(kRibbonScClose | 3, screen);
        return;
    }
    const CSTKRibbonTab* selected = GetSelectedTab();
    if (!allowMinimize || !RectContains(tabRowRect, x, y))
        return;
    for (const auto& tab : m_tabs)
        if (tab->visible && RectContains(tab->rect, x, y)) {
            // Minimising needs a first press that found the tab already selected. Double-clicking
            // another tab selects it with the first press and leaves the flag false, so the ribbon
            // stays open. A minimised ribbon opens on a double click on any visible tab.
            if (m_minimized)
                SetMinimized(false);
            else if (tab.get() == selected && m_clickedSelectedTab)
                SetMinimized(true);
            m_clickedSelectedTab = false;
            return;
        }
}

}  // namespace VNT
