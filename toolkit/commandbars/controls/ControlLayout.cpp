// The two layouts of a controls collection: rows of tool bars (wrapping,
// right alignment, stretching, hiding what does not fit) and the columns
// of menus.
#include "platform/gdi/text/Text.h"
#include "platform/window/SystemTables.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/images/ImageManager.h"

#include <algorithm>
#include <vector>

namespace VNT {

namespace {

// Bars with this flag shrink by changing button styles instead of wrapping.
constexpr win::DWORD kBarFlagShrink = 0x200000;

// The working state of one control during a layout. The passes try out wraps and positions here,
// and the control gets its rectangles and hide flag only at the end of a committing CalcLayout.
// Button styles are the exception: they are set on the control at once.
struct LayoutItem {
    win::RECT rc{0, 0, 0, 0};
    // The whole band of the item's row or column, filled in by commitItems for shown items only.
    win::RECT rcRow{0, 0, 0, 0};
    int cx = 0;
    int cy = 0;
    // Whether the control takes part in the layout at all; hidden below is the layout's own
    // decision that it does not fit.
    bool visible = false;
    // The item starts a new row. The first shown item starts the first row without this mark, so
    // code that looks for rows must treat it separately.
    bool wrap = false;
    bool hidden = false;
    bool beginGroup = false;
    // The style that cx and cy were measured with; groupLayout measures again when the control's
    // style differs from it.
    int style = 0;
    CSTKControl* control = nullptr;
};

using Items = std::vector<LayoutItem>;

bool shown(const LayoutItem& item) { return item.visible && !item.hidden; }

// Wraps the visible items into rows of the length; answers the row count
// and sets *wrapped when a row had to be cut or items were hidden.
int wrapItems(Items& items, int length, win::DWORD mode, win::SIZE sep, bool* wrapped) {
    const bool vert = (mode & stkLayoutVertDock) != 0;
    const int sepLen = vert ? sep.cy : sep.cx;
    // The searches below run this many times over the same items, so the marks of the last trial
    // must go first.
    for (LayoutItem& item : items) {
        item.wrap = false;
        item.hidden = false;
    }
    int rows = 1;
    int x = 0;
    int rowFirst = -1;
    const int n = static_cast<int>(items.size());
    for (int i = 0; i < n; ++i) {
        LayoutItem& item = items[static_cast<std::size_t>(i)];
        if (!item.visible)
            continue;
        const int along = vert ? item.cy : item.cx;
        // The first visible item is taken without a length check, so an item longer than the row
        // still gets a place.
        if (rowFirst < 0) {
            rowFirst = i;
            x = along;
            continue;
        }
        // A break the control asks for itself does not count as a cut and leaves *wrapped alone.
        if (item.control->GetFlags() & stkFlagWrapRow) {
            item.wrap = true;
            ++rows;
            rowFirst = i;
            x = along;
            continue;
        }
        const int add = along + (item.beginGroup ? sepLen : 0);
        // The separator counts only in front of an item that stays in the row. With a length of
        // 100 and 70 used, a group item of 25 with a separator of 6 needs 101 and wraps. Balanced
        // mode breaks before every group, whatever room is left.
        const bool exceeds = x + add > length || ((mode & stkLayoutBalanced) && item.beginGroup);
        if (!exceeds) {
            x += add;
            continue;
        }
        if (wrapped)
            *wrapped = true;
        // Instead of wrapping, hides everything from here up to the next control that asks for its
        // own row.
        if (mode & stkLayoutHideWrap) {
            int j = i;
            for (; j < n; ++j) {
                LayoutItem& next = items[static_cast<std::size_t>(j)];
                if (j > i && next.visible && (next.control->GetFlags() & stkFlagWrapRow))
                    break;
                next.hidden = next.visible;
            }
            if (j >= n)
                break;
            // The loop's own increment then lands on the control that asked for the break, and it
            // opens its row in the normal way.
            i = j - 1;
            continue;
        }
        // Moves the cut back to the last group start in the row, so that a group moves down whole.
        // With a length of 100 and a separator of 6, take items of 40, 30 (group start) and 40:
        // the third would reach 116, and the second row starts at the 30. The row's first item is
        // never the cut, so each row keeps at least one item and the loop gets on.
        int cut = i;
        for (int j = i; j > rowFirst; --j) {
            const LayoutItem& back = items[static_cast<std::size_t>(j)];
            if (back.visible && back.beginGroup) {
                cut = j;
                break;
            }
        }
        items[static_cast<std::size_t>(cut)].wrap = true;
        ++rows;
        rowFirst = cut;
        x = vert ? items[static_cast<std::size_t>(cut)].cy : items[static_cast<std::size_t>(cut)].cx;
        // Goes back to the cut; the items between it and the one that did not fit are counted
        // again as part of the new row.
        i = cut;
    }
    return rows;
}

// Places the shown items in rows (or columns from right to left).
win::SIZE arrangeItems(Items& items, win::SIZE sep, bool columns) {
    // Along runs in the direction of a row or column, across from one to the next. Rows go down
    // from 0, while columns go left from 0 and so get negative positions until commitItems moves
    // them.
    int along = 0, across = 0, thickness = 0;
    int maxAlong = 0, minAcross = 0, maxAcross = 0;
    bool firstInRow = true;
    for (LayoutItem& item : items) {
        if (!shown(item))
            continue;
        const int a = columns ? item.cy : item.cx;
        const int t = columns ? item.cx : item.cy;
        if (item.wrap) {
            // A group that starts a row has its separator between the two rows; inside a row the
            // separator comes in front of the item instead.
            across += (columns ? -1 : 1) * (thickness + (item.beginGroup ? sep.cy : 0));
            along = 0;
            thickness = 0;
            firstInRow = true;
        } else if (item.beginGroup && !firstInRow) {
            along += columns ? sep.cy : sep.cx;
        }
        if (columns)
            item.rc = win::RECT{across - t, along, across, along + a};
        else
            item.rc = win::RECT{along, across, along + a, across + t};
        along += a;
        thickness = std::max(thickness, t);
        maxAlong = std::max(maxAlong, along);
        if (columns)
            minAcross = std::min(minAcross, across - t);
        else
            maxAcross = std::max(maxAcross, across + t);
        firstInRow = false;
    }
    // Columns 20 and 30 wide lie at -20..0 and -50..-20, so the lowest position of -50 gives a
    // width of 50.
    return columns ? win::SIZE{-minAcross, maxAlong} : win::SIZE{maxAlong, maxAcross};
}

// Overwrites the wrap marks and rectangles of the items even when the caller wants only the size,
// so every search must end with a wrap at the length it chose.
win::SIZE wrapAndArrange(Items& items, int length, win::DWORD mode, win::SIZE sep, bool* wrapped) {
    wrapItems(items, length, mode, sep, wrapped);
    return arrangeItems(items, sep, (mode & stkLayoutVertDock) != 0);
}

// Looks for a nearly square arrangement by halving the range between the narrowest and the widest
// width: taller than wide asks for more width, anything else for less. The balanced bit is taken
// out for the trials, as it would break at every group whatever the width.
void wrapBalanced(Items& items, win::DWORD mode, win::SIZE sep, bool* wrapped) {
    bool dummy = false;
    const win::SIZE narrow = wrapAndArrange(items, 0, mode, sep, &dummy);
    const win::SIZE wide = wrapAndArrange(items, 32767, mode & ~stkLayoutBalanced, sep, &dummy);
    int lo = narrow.cx, hi = wide.cx;
    win::SIZE last{-1, -1};
    int length = hi;
    while (lo < hi) {
        length = (lo + hi) / 2;
        const win::SIZE s = wrapAndArrange(items, length, mode & ~stkLayoutBalanced, sep, &dummy);
        // Two trials of the same size in a row end the search early.
        if (s.cx == last.cx && s.cy == last.cy)
            break;
        last = s;
        if (s.cy > s.cx)
            lo = length + 1;
        else
            hi = length;
    }
    // Wraps at the last length tried and only now reports to the caller. The rectangles are still
    // those of a trial; CalcLayout arranges again.
    wrapItems(items, length, mode & ~stkLayoutBalanced, sep, wrapped);
}

void wrapToLength(Items& items, int length, win::DWORD mode, win::SIZE sep, bool* wrapped) {
    bool dummy = false;
    // Here the length is a height, and the search is for a width.
    if (mode & stkLayoutLengthY) {
        // The narrowest width whose arrangement fits the height.
        int lo = wrapAndArrange(items, 0, mode, sep, &dummy).cx;
        int hi = wrapAndArrange(items, 32767, mode, sep, &dummy).cx;
        win::SIZE last{-1, -1};
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            const win::SIZE s = wrapAndArrange(items, mid, mode, sep, &dummy);
            if (s.cx == last.cx && s.cy == last.cy)
                break;
            last = s;
            if (s.cy <= length)
                hi = mid;
            else
                lo = mid + 1;
        }
        // The upper bound is lowered only to widths that were found to fit, so it is used rather
        // than the last one tried.
        wrapItems(items, hi, mode, sep, wrapped);
        return;
    }
    const int rows = wrapItems(items, length, mode, sep, &dummy);
    // Narrows the rows as far as their number allows, which evens them out. Four items of 40 at a
    // length of 130 make rows of three and one; 80 is the smallest length that still gives two
    // rows, now of two each. Nothing is searched when a length of 0 gives the same row count.
    if (length > 0 && wrapItems(items, 0, mode, sep, &dummy) != rows) {
        int lo = 0, hi = length;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (wrapItems(items, mid, mode, sep, &dummy) == rows)
                hi = mid;
            else
                lo = mid + 1;
        }
        length = hi;
    }
    // Only this pass reports a wrap. The trials used shorter lengths and would report cuts that
    // are not part of the result.
    wrapItems(items, length, mode, sep, wrapped);
    const win::SIZE arranged = arrangeItems(items, sep, false);
    wrapItems(items, arranged.cx, mode, sep, &dummy);
}

// Moves the shown items inside the borders and gives each its row.
void commitItems(Items& items, win::SIZE& size, win::DWORD mode, const win::RECT& borders, bool centre) {
    // Takes the inner size and turns it into the outer one in the last two lines. Without
    // stkLayoutCommit that is all it does.
    const bool columns = (mode & stkLayoutVertDock) != 0;
    if (mode & stkLayoutCommit) {
        int rowsCount = 0;
        for (const LayoutItem& item : items)
            if (shown(item) && (item.wrap || rowsCount == 0))
                ++rowsCount;
        for (LayoutItem& item : items)
            if (shown(item)) {
                // Columns were placed left of 0, so they move right by the whole width as well as
                // by the border.
                const int dx = borders.left + (columns ? size.cx : 0);
                item.rc = win::RECT{item.rc.left + dx, item.rc.top + borders.top, item.rc.right + dx,
                                    item.rc.bottom + borders.top};
            }
        std::size_t i = 0;
        while (i < items.size()) {
            if (!shown(items[i])) {
                ++i;
                continue;
            }
            std::size_t end = i + 1;
            // A row runs up to the next shown item that wraps; hidden items in between do not end
            // it.
            while (end < items.size() && !(shown(items[end]) && items[end].wrap))
                ++end;
            int thickness = 0;
            for (std::size_t k = i; k < end; ++k)
                if (shown(items[k]))
                    thickness = std::max(thickness, columns ? items[k].cx : items[k].cy);
            // A single row takes the full thickness, including what a minimum thickness or a
            // stretch added. With several rows each keeps the thickness of its largest item.
            if (rowsCount == 1)
                thickness = columns ? size.cx : size.cy;
            // Must be a copy: centring below moves the first item's rectangle, and the row must
            // not move with it.
            const win::RECT first = items[i].rc;
            for (std::size_t k = i; k < end; ++k) {
                LayoutItem& item = items[k];
                if (!shown(item))
                    continue;
                if (columns) {
                    item.rcRow = win::RECT{first.right - thickness, borders.top, first.right, borders.top + size.cy};
                    // An item 20 high in a row 30 high moves down by 5. Columns are placed by
                    // their right edge, so there the item moves left.
                    if (centre) {
                        const int d = (thickness - item.cx) / 2;
                        item.rc.left -= d;
                        item.rc.right -= d;
                    }
                } else {
                    item.rcRow = win::RECT{borders.left, first.top, borders.left + size.cx, first.top + thickness};
                    if (centre) {
                        const int d = (thickness - item.cy) / 2;
                        item.rc.top += d;
                        item.rc.bottom += d;
                    }
                }
            }
            i = end;
        }
    }
    size.cx += borders.left + borders.right;
    size.cy += borders.top + borders.bottom;
}

// Runs after commitItems, so the size includes the borders and the rectangles are already in their
// final coordinates. The helpers below read and move a rectangle along the row or column, so that
// one code path serves both directions.
void alignAndStretch(Items& items, win::SIZE size, const win::RECT& borders, win::DWORD mode) {
    const bool columns = (mode & stkLayoutVertDock) != 0;
    auto lo = [&](const win::RECT& r) -> int { return columns ? r.top : r.left; };
    auto hi = [&](const win::RECT& r) -> int { return columns ? r.bottom : r.right; };
    auto shift = [&](LayoutItem& item, int d) {
        if (columns) {
            item.rc.top += d;
            item.rc.bottom += d;
        } else {
            item.rc.left += d;
            item.rc.right += d;
        }
    };
    const int farEdge = columns ? size.cy - borders.bottom : size.cx - borders.right;
    const int nearEdge = columns ? borders.top : borders.left;

    // Positions in this list, not in items, are used from here on; hidden items would otherwise
    // disturb the search for neighbours.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (shown(items[i]))
            order.push_back(i);
    if (order.empty())
        return;

    // Right-aligned controls at the end of the last row.
    int far = farEdge;
    std::size_t alignedFrom = order.size();
    // Goes backwards from the last item and packs the flagged ones against the far edge. With the
    // edge at 200, items of 30 and 20 end up at 150..180 and 180..200. It stops at the first
    // control without the flag, at one that would pass the near edge, and at the start of the row.
    for (std::size_t k = order.size(); k-- > 0;) {
        LayoutItem& item = items[order[k]];
        if (!(item.control->GetFlags() & stkFlagRightAlign))
            break;
        const int width = hi(item.rc) - lo(item.rc);
        if (far - width < nearEdge)
            break;
        shift(item, far - width - lo(item.rc));
        far -= width;
        alignedFrom = k;
        if (k == 0 || item.wrap)
            break;
    }

    // Stretched controls, row by row from the last.
    std::size_t rowEnd = order.size();
    bool lastRow = true;
    while (rowEnd > 0) {
        std::size_t rowStart = rowEnd - 1;
        while (rowStart > 0 && !items[order[rowStart]].wrap)
            --rowStart;
        std::size_t remainingEnd = rowEnd;
        int edge = farEdge;
        // In the last row the other items may stretch only as far as the right-aligned ones. If
        // one of the aligned items stretches itself, the row is treated as a whole up to the far
        // edge.
        if (lastRow && alignedFrom < rowEnd && alignedFrom >= rowStart) {
            bool stretchedBefore = false;
            for (std::size_t k = alignedFrom; k < rowEnd; ++k)
                stretchedBefore |= (items[order[k]].control->GetFlags() & stkFlagControlStretched) != 0;
            if (!stretchedBefore) {
                edge = far;
                remainingEnd = alignedFrom;
            }
        }
        int stretched = 0;
        for (std::size_t k = rowStart; k < remainingEnd; ++k)
            stretched += (items[order[k]].control->GetFlags() & stkFlagControlStretched) ? 1 : 0;
        if (stretched > 0 && remainingEnd > rowStart) {
            const int free = edge - hi(items[order[remainingEnd - 1]].rc);
            if (free > 0) {
                int handed = 0;
                for (std::size_t k = rowStart; k < remainingEnd; ++k) {
                    LayoutItem& item = items[order[k]];
                    // Each item first moves by what the stretched ones before it have gained.
                    shift(item, handed);
                    if (item.control->GetFlags() & stkFlagControlStretched) {
                        // Divides what is left by the stretched items still to come, so that
                        // rounding loses no pixel: 10 among three gives 3, 3 and 4.
                        const int grow = (free - handed) / stretched--;
                        if (columns)
                            item.rc.bottom += grow;
                        else
                            item.rc.right += grow;
                        handed += grow;
                    }
                }
            }
        }
        lastRow = false;
        rowEnd = rowStart;
    }
}

// The stacks of a bar that shrinks by changing button styles: large
// buttons stand alone, small ones stack up to the band's height.
win::SIZE groupLayout(Items& items, win::CDC* dc, CSTKCommandBar* bar, bool columns) {
    CSTKPaintManager* pm = bar ? bar->GetPaintManager() : CSTKPaintManager::Instance();
    // The band has a fixed height made from the text, the large icon and 7 more. Text of 16 and an
    // icon of 32 give 55, which holds three stacked buttons of 18 (54) but not a fourth.
    const int band = pm->GetTextHeight() + (bar ? bar->GetLargeIconSize().cy : 32) + 7;
    int along = 0, used = 0, widest = 0, extent = 0;
    bool first = true;
    for (LayoutItem& item : items) {
        if (!shown(item))
            continue;
        // The style may have changed since the last measurement, and the stacks must be built from
        // the new size.
        if (item.style != item.control->GetStyle()) {
            const win::SIZE s = item.control->GetSize(dc);
            item.cx = s.cx;
            item.cy = s.cy;
            item.style = item.control->GetStyle();
        }
        const int w = columns ? item.cy : item.cx;
        const int h = columns ? item.cx : item.cy;
        // An item joins the current stack only if it starts no group, does not have its caption
        // below, and still fits the band.
        const bool join = !first && !item.beginGroup && item.style != stkButtonIconAndCaptionBelow && used + h <= band;
        if (!join) {
            // The next stack starts after the widest item of the last one, with 6 more in front of
            // a group.
            if (!first)
                along += widest + (item.beginGroup ? 6 : 0);
            used = 0;
            widest = 0;
        }
        item.rc = columns ? win::RECT{used, along, used + h, along + w} : win::RECT{along, used, along + w, used + h};
        used += h;
        widest = std::max(widest, w);
        extent = std::max(extent, along + w);
        first = false;
    }
    return columns ? win::SIZE{band, extent} : win::SIZE{extent, band};
}

// Three visible items in a row (from the end) that match; answers the
// index of the first in `order` or -1.
int findTriple(const Items& items, const std::vector<std::size_t>& order, bool (*match)(const LayoutItem* const*)) {
    // Fewer than three items never enter the loop. The triple nearest the end wins, so a bar
    // shrinks from its far end.
    for (std::size_t k = order.size(); k >= 3; --k) {
        const LayoutItem* triple[3] = {&items[order[k - 3]], &items[order[k - 2]], &items[order[k - 1]]};
        // A group may start at the first of the three but not inside, as items of different groups
        // do not stack together.
        if (triple[1]->beginGroup || triple[2]->beginGroup)
            continue;
        if (match(triple))
            return static_cast<int>(k - 3);
    }
    return -1;
}

void setStyle(LayoutItem& item, int style) { item.control->SetStyle(style); }

// Takes three buttons at a time down one style, lays out again, and repeats until the bar fits or
// no triple is left. The styles are set on the controls even when the layout is not committed.
void reduceStyles(Items& items, win::CDC* dc, CSTKCommandBar* bar, bool columns, int length, win::DWORD mode) {
    auto along = [&](const win::SIZE& s) { return columns ? s.cy : s.cx; };
    win::SIZE size = groupLayout(items, dc, bar, columns);
    while (along(size) > length) {
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (shown(items[i]))
                order.push_back(i);
        // A triple made up wholly of style 4 is preferred; only without one is a triple with at
        // least one such button taken. All three then get icon and caption.
        int at = findTriple(items, order, [](const LayoutItem* const* t) {
            return t[0]->style == 4 && t[1]->style == 4 && t[2]->style == 4;
        });
        if (at < 0)
            at = findTriple(items, order, [](const LayoutItem* const* t) {
                return t[0]->style == 4 || t[1]->style == 4 || t[2]->style == 4;
            });
        int to = stkButtonIconAndCaption;
        if (at < 0) {
            // The second stage takes only three buttons of one stack: the same left edge, and the
            // second directly below the first. They lose their captions.
            at = findTriple(items, order, [](const LayoutItem* const* t) {
                return t[0]->style == 3 && t[1]->style == 3 && t[2]->style == 3 && t[0]->rc.left == t[1]->rc.left &&
                       t[1]->rc.left == t[2]->rc.left &&
                       t[0]->rc.top == t[1]->rc.top - (t[0]->rc.bottom - t[0]->rc.top);
            });
            to = stkButtonIcon;
        }
        if (at < 0)
            break;
        for (int k = 0; k < 3; ++k)
            setStyle(items[order[static_cast<std::size_t>(at + k)]], to);
        // Setting a style changes only the control. This call refreshes the sizes, styles and
        // rectangles in the items, which the next search and the loop condition read.
        size = groupLayout(items, dc, bar, columns);
    }
    if (mode & stkLayoutHideWrap) {
        bool first = true;
        for (LayoutItem& item : items) {
            if (!shown(item))
                continue;
            // Hides what still ends beyond the length, but never the first shown item, so the bar
            // does not become empty.
            if (!first && (columns ? item.rc.bottom : item.rc.right) > length) {
                setStyle(item, stkButtonIcon);
                item.hidden = true;
            }
            first = false;
        }
        // Places the remaining items again without the hidden ones.
        groupLayout(items, dc, bar, columns);
    }
}

win::SIZE separatorSize(CSTKCommandBar* bar) {
    if (!bar)
        return win::SIZE{6, 6};
    // Called without a device context; only the size it answers is used here.
    return bar->GetPaintManager()->DrawCommandBarSeparator(nullptr, bar, nullptr, win::FALSE);
}

}  // namespace

// Measures the controls, wraps and arranges them, raises the size to the minimum or stretched one,
// and then commits. The length and the answered size include the borders, while the steps between
// work on the inner size. Without stkLayoutCommit the controls keep their rectangles and hide
// flags, so a caller can ask for a size first.
win::SIZE CSTKControls::CalcLayout(win::CDC* dc, int length, win::DWORD* modeInOut, const win::RECT& borders,
                                   int minThickness) {
    const win::DWORD mode = modeInOut ? *modeInOut : 0;
    const win::SIZE sep = separatorSize(m_parent);
    // Runs before anything is measured, so that a control can adapt to the mode and the sizes read
    // below take it into account.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (CSTKControl* control = GetAt(i))
            control->OnCalcDynamicSize(mode);

    // A bar with nothing to show still gets an area of 23 by 22 inside its borders, and the call
    // ends before anything is committed.
    if (GetVisibleCount(win::FALSE) == 0) {
        win::SIZE size{borders.left + borders.right + 23, borders.top + borders.bottom + 22};
        if (mode & stkLayoutHorzDock)
            size.cy = std::max(size.cy, minThickness);
        else
            size.cx = std::max(size.cx, minThickness);
        return size;
    }

    Items items(m_arrControls.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        LayoutItem& item = items[i];
        item.control = m_arrControls[i];
        item.visible = item.control->IsVisible(stkHideWrap) != 0;
        item.beginGroup = item.control->GetBeginGroup() != 0;
        item.style = item.control->GetStyle();
        // Controls that take no part are not measured and keep a size of 0.
        if (item.visible) {
            const win::SIZE s = item.control->GetSize(dc);
            item.cx = s.cx;
            item.cy = s.cy;
        }
    }
    // With stkLayoutMRUWidth the width stored in the bar replaces the caller's length, for the
    // stretching further down too.
    const int length0 = (mode & stkLayoutMRUWidth) && m_parent ? m_parent->GetMRUWidth() : length;
    bool wrapped = false;
    win::SIZE size{0, 0};
    const bool columns = (mode & stkLayoutVertDock) != 0;
    const bool shrinking = m_parent && (m_parent->GetFlags() & kBarFlagShrink);
    if (shrinking) {
        const int inner = columns ? length0 - borders.top - borders.bottom : length0 - borders.left - borders.right;
        for (LayoutItem& item : items) {
            if (!item.visible)
                continue;
            item.wrap = false;
            item.hidden = false;
            const int largeWidth = m_parent->GetLargeIconSize().cx;
            const int icon = item.control->GetIconId();
            // Every layout starts again from the largest style, so a bar that has grown gets its
            // large buttons back. The caption goes below only when there is an image of the large
            // size.
            item.control->SetStyle(
                icon > 0 && m_parent->GetImageManager()->HasIcon(static_cast<win::UINT>(icon), largeWidth)
                    ? stkButtonIconAndCaptionBelow
                    : stkButtonIconAndCaption);
        }
        const win::SIZE grouped = groupLayout(items, dc, m_parent, columns);
        if ((columns ? grouped.cy : grouped.cx) > inner) {
            reduceStyles(items, dc, m_parent, columns, inner, mode);
            wrapped = true;
        }
    } else if (mode & stkLayoutBalanced) {
        const int mru = m_parent ? m_parent->GetMRUWidth() : 0;
        wrapItems(items, mru, mode, sep, &wrapped);
        const win::SIZE arranged = arrangeItems(items, sep, columns);
        // Without a stored width, an arrangement more than three times as tall as wide is balanced
        // anew: 40 by 130 is (120 < 130), 50 by 130 is not. Otherwise the items wrap again at the
        // width of the widest row.
        if (arranged.cx * 3 < arranged.cy && mru <= 0)
            wrapBalanced(items, mode, sep, &wrapped);
        else
            wrapItems(items, arranged.cx, mode, sep, &wrapped);
    } else if (mode & stkLayoutHorzDock) {
        wrapItems(items, length0 - borders.left - borders.right, mode, sep, &wrapped);
    } else if (mode & stkLayoutVertDock) {
        wrapItems(items, length0 - borders.top - borders.bottom, mode, sep, &wrapped);
    } else {
        const int inner =
            (mode & stkLayoutLengthY) ? length0 - borders.top - borders.bottom : length0 - borders.left - borders.right;
        wrapToLength(items, inner, mode, sep, &wrapped);
    }
    // The wrapping steps may leave the rectangles of a trial behind, so the positions are always
    // worked out again from the final marks.
    size = shrinking ? groupLayout(items, dc, m_parent, columns) : arrangeItems(items, sep, columns);

    // The minimum includes the borders and the size here does not: 40 with borders of 3 and 3 asks
    // for at least 34.
    if (minThickness > 0) {
        if (mode & stkLayoutHorzDock)
            size.cy = std::max<int>(size.cy, minThickness - borders.top - borders.bottom);
        else
            size.cx = std::max<int>(size.cx, minThickness - borders.left - borders.right);
    }
    // Gives the bar its full length, which is the free space that alignAndStretch hands out.
    if (mode & stkLayoutStretch) {
        if (columns)
            size.cy = std::max<int>(size.cy, length0 - borders.top - borders.bottom);
        else
            size.cx = std::max<int>(size.cx, length0 - borders.left - borders.right);
    }
    // Stacked buttons must not be centred, as that would pull the items of a stack on top of each
    // other.
    commitItems(items, size, mode, borders, !shrinking);
    if (mode & stkLayoutCommit) {
        if (!shrinking)
            alignAndStretch(items, size, borders, mode);
        for (LayoutItem& item : items) {
            // Set for every control, so a mark left by an earlier, shorter layout is also cleared.
            item.control->SetHideFlag(stkHideWrap, item.hidden);
            if (!item.visible)
                continue;
            item.control->SetRowRect(item.rcRow);
            // A hidden control keeps its last rectangle.
            if (!item.hidden)
                item.control->SetRect(item.rc);
            item.control->SetWrap(item.wrap);
        }
    }
    // Tells the caller that a row was cut or a control was hidden or reduced. The bit is only
    // added, never cleared here.
    if (wrapped && modeInOut)
        *modeInOut |= 0x01;
    return size;
}

// Places the controls one below the other and starts a new column when the height runs out. Unlike
// CalcLayout it has no trial mode: each call moves the controls. A maxHeight of 0 sets no limit.
win::SIZE CSTKControls::CalcPopupLayout(win::CDC* dc, int maxHeight, const win::RECT& borders) {
    win::RECT work{0, 0, 0, 0};
    win::SystemParametersInfo(win::SPI_GETWORKAREA, 0, &work, 0);
    const win::SIZE sep = separatorSize(m_parent);
    if (m_parent)
        m_parent->SetMultiColumn(win::FALSE);
    const bool capWidth = !m_parent || m_parent->GetResizeMode() == 0;

    int x = borders.left, y = borders.top;
    int columnWidth = 0, tallest = 0;
    bool first = true;
    std::vector<CSTKControl*> column;
    std::vector<CSTKControl*> placed;
    // Gives all controls of a column the width of the widest, which is known only once the column
    // is full. It must therefore run before columnWidth is reset.
    auto finishColumn = [&] {
        for (CSTKControl* c : column) {
            win::RECT r = c->GetRect();
            r.right = r.left + columnWidth;
            c->SetRect(r);
        }
        column.clear();
    };
    for (CSTKControl* control : m_arrControls) {
        // Cleared before the visibility test, so that a control scrolled out of view is laid out
        // again.
        control->SetHideFlag(stkHideScroll, win::FALSE);
        if (!control->IsVisible())
            continue;
        win::SIZE size = control->GetSize(dc);
        control->SetWrap(win::FALSE);
        // Limits one control to a third of the work area's right edge, 640 for 1920. The limit is
        // left out when that edge is 0, as it stays if the call above fails.
        if (capWidth && work.right > 0)
            size.cx = std::min<int>(size.cx, static_cast<int>(work.right / 3.0));
        const int gap = control->GetBeginGroup() && !first ? sep.cy : 0;
        // With a maxHeight of 300 and a bottom border of 3, a control of 20 at 280 would end at
        // 300, beyond 297, and opens a column. The very first control never does, so no empty
        // column comes before it.
        const bool newColumn = !first && ((control->GetFlags() & stkFlagWrapRow) ||
                                          (maxHeight > 0 && maxHeight - borders.bottom < y + gap + size.cy));
        if (newColumn) {
            finishColumn();
            tallest = std::max(tallest, y - borders.top);
            // A group that starts a column has its separator beside it, between the columns, and
            // no gap above.
            x += columnWidth + (control->GetBeginGroup() ? sep.cx : 0);
            y = borders.top;
            columnWidth = 0;
            control->SetWrap(win::TRUE);
            if (m_parent)
                m_parent->SetMultiColumn(win::TRUE);
        } else {
            y += gap;
        }
        control->SetRect(win::RECT{x, y, x + size.cx, y + size.cy});
        column.push_back(control);
        placed.push_back(control);
        columnWidth = std::max<int>(columnWidth, size.cx);
        y += size.cy;
        first = false;
    }
    finishColumn();
    int width = 0, height = 22;
    if (!placed.empty()) {
        // The last column is not followed by another, so its height is counted here.
        tallest = std::max(tallest, y - borders.top);
        height = tallest;
        width = x + columnWidth - borders.left;
    }
    // A second pass, because the height of the tallest column is known only now; every row
    // rectangle covers that full height.
    for (CSTKControl* control : placed) {
        const win::RECT& r = control->GetRect();
        control->SetRowRect(win::RECT{r.left, borders.top, r.right, borders.top + height});
    }
    // An empty popup still gets 24 by 22 inside its borders.
    return win::SIZE{borders.left + borders.right + std::max(width, 24), borders.top + borders.bottom + height};
}

}  // namespace VNT
