/*
 * Fits the groups of a ribbon tab into the width at hand by shrinking controls step by step,
 * collapsing groups and, as a last resort, scrolling. CSTKRibbonGroups::Reposition drives a pass:
 * BeginLayout on the visible groups, CalcWidth, then Reduce and CalcWidth until the row fits,
 * perhaps one Expand, and finally Place and EndLayout. Between BeginLayout and EndLayout a group
 * works on the entries of its m_layout record, while size states and gallery widths change on the
 * controls themselves. Outside a pass there is no record, and the layout steps do nothing.
 */
#include "toolkit/ribbon/bar/RibbonGroup.h"

#include <algorithm>

namespace VNT {

namespace {

constexpr int kGroupGap = 7;
// A bound on reduction steps: every step moves some state one way only, so
// this is never reached by a sound group; it keeps a broken one finite.
constexpr int kRibbonMaxReduceSteps = 100000;

}  // namespace

CSTKRibbonGroup::CSTKRibbonGroup(int id, std::string caption) : id(id), caption(std::move(caption)) {
    // The parameter has been moved from by now, so the member is read. Both buttons start hidden:
    // SetRect reveals the popup button when the group collapses and the option button when
    // showOptionButton is set.
    popupButton = std::make_shared<CSTKRibbonControl>(id, this->caption, stkRibbonPopup);
    popupButton->sizeState = kRibbonSizeLarge;
    popupButton->flags = kRibbonFlagNoUpdate;
    popupButton->hide = kRibbonHideWrap;
    popupButton->group = this;
    optionButton = std::make_shared<CSTKRibbonControl>(id, "", stkRibbonButton);
    optionButton->hide = kRibbonHideGeneric;
    optionButton->group = this;
}

CSTKRibbonGroup::~CSTKRibbonGroup() {
    // Controls are shared and may outlive the group. One that has since joined another group keeps
    // its pointer.
    for (auto& control : m_controls)
        if (control->group == this)
            control->group = nullptr;
}

CSTKRibbonControl* CSTKRibbonGroup::Add(int controlId, const std::string& text, int type) {
    auto control = std::make_shared<CSTKRibbonControl>(controlId, text, type);
    Add(control);
    return control.get();
}

void CSTKRibbonGroup::Add(const STKRibbonControlPtr& control) {
    control->group = this;
    m_controls.push_back(control);
}

void CSTKRibbonGroup::Insert(int index, const STKRibbonControlPtr& control) {
    control->group = this;
    // Out-of-range indices are accepted: -1 inserts at the front, and one past the end appends.
    const int at = std::clamp(index, 0, static_cast<int>(m_controls.size()));
    m_controls.insert(m_controls.begin() + at, control);
}

bool CSTKRibbonGroup::Remove(const CSTKRibbonControl* control) {
    const auto it = std::find_if(m_controls.begin(), m_controls.end(),
                                 [control](const STKRibbonControlPtr& c) { return c.get() == control; });
    if (it == m_controls.end())
        return false;
    // A group start passes to the control that follows.
    if ((*it)->beginGroup && it + 1 != m_controls.end())
        (*(it + 1))->beginGroup = true;
    (*it)->group = nullptr;
    m_controls.erase(it);
    return true;
}

void CSTKRibbonGroup::RemoveAll() {
    for (auto& control : m_controls)
        control->group = nullptr;
    m_controls.clear();
}

// Builds a fresh group, because the popup and option buttons point back to the group that made
// them. The clones lose the hide bits that describe the source's tab and last layout; other hide
// bits stay.
std::unique_ptr<CSTKRibbonGroup> CSTKRibbonGroup::Copy() const {
    auto copy = std::make_unique<CSTKRibbonGroup>(id, caption);
    copy->iconId = iconId;
    copy->visible = visible;
    copy->showOptionButton = showOptionButton;
    copy->controlsGrouping = controlsGrouping;
    copy->controlsCentering = controlsCentering;
    copy->tab = tab;
    for (const auto& control : m_controls) {
        auto clone = control->Clone();
        clone->hide &= ~(kRibbonHideOtherTab | kRibbonHideWrap);
        copy->Add(clone);
    }
    return copy;
}

int CSTKRibbonGroup::GetCaptionWidth(const STKRibbonMetrics& metrics) const {
    return metrics.TextWidth(caption) + (showOptionButton ? metrics.groupCaptionHeight : 0);
}

int CSTKRibbonGroup::PopupButtonWidth(const STKRibbonMetrics& metrics) const {
    // For "Clipboard" at the default metrics this is the largest of 42, 41 and 54 + 5, so 59.
    // CalcWidth reports 5 less, and Place adds the 5 back.
    return std::max({42, 2 * metrics.buttonHeight - 3, metrics.TextWidth(caption) + 5});
}

void CSTKRibbonGroup::measure(Entry& entry, int style) const {
    entry.style = style;
    entry.size = entry.control->Measure(m_metrics, style);
}

// Starts from the unreduced form: size states, inline gallery widths and the collapse left by the
// previous pass are reset, so a widened ribbon gets its large buttons back. Controls hidden just
// for lack of room take part again.
void CSTKRibbonGroup::BeginLayout(const STKRibbonMetrics& metrics, int groupsHeight) {
    m_metrics = metrics;
    m_groupsHeight = groupsHeight;
    m_layout = std::make_unique<Record>();
    m_layout->captionWidth = GetCaptionWidth(metrics);
    m_layout->fullCaptionWidth = m_layout->captionWidth;
    m_layout->collapsedAtStart = collapsed;
    for (const auto& control : m_controls) {
        if (!control->IsVisibleIgnoringWrap())
            continue;
        control->sizeState = 0;
        if (control->IsGallery() && control->itemWidth > 0)
            control->galleryWidth = std::min(control->itemCount, 3) * control->itemWidth + 4;
        // Relies on sizeState having been cleared above, or the old state would count as a style
        // here. In rows mode the state stays 0.
        if (!controlsGrouping && control->EffectiveStyle() == 0 && !control->IsGallery())
            control->sizeState = control->largeIcon ? kRibbonSizeLarge : kRibbonSizeMiddle;
        Entry entry;
        entry.control = control;
        entry.rect = control->rect;
        entry.beginGroup = control->beginGroup;
        entry.breaksChunk = control->beginGroup || (control->flags & kRibbonFlagBreakChunk);
        measure(entry, control->EffectiveStyle());
        m_layout->entries.push_back(entry);
    }
    collapsed = false;
    rowsStage = 2;
}

// Rectangles are relative to the group until Place shifts them. Reduce reads the widths and
// columns stored here, so this must run again after a successful Reduce and before the next one.
int CSTKRibbonGroup::CalcWidth() {
    if (!m_layout)
        return 0;
    if (collapsed)
        return PopupButtonWidth(m_metrics) - 5;
    if (controlsGrouping)
        return rowsWidth();
    Record& record = *m_layout;
    const int height = m_groupsHeight - m_metrics.groupCaptionHeight - 9;
    int x = 2;
    int columnWidth = 0;
    int y = 0;
    int right = 0;
    bool first = true;
    for (Entry& entry : record.entries) {
        if (entry.hidden)
            continue;
        const int style = entry.control->EffectiveStyle();
        if (style != entry.style)
            measure(entry, style);
        const int gap = entry.beginGroup && !first ? 6 : 0;
        // Columns fill downwards. With a usable height of 66, a large button 42 wide sits at x 2
        // to 44. Three middle buttons of 60 by 22 then stack at x 44 to 104, ending at exactly 66,
        // and a fourth would open a new column.
        const bool newColumn =
            first || entry.breaksChunk || entry.style == kRibbonSizeLarge || y + entry.size.cy > height;
        if (newColumn) {
            x += columnWidth + gap;
            y = 0;
            columnWidth = 0;
        }
        entry.rowStart = newColumn;
        entry.rect = win::RECT{x, y, x + entry.size.cx, y + entry.size.cy};
        columnWidth = std::max(columnWidth, entry.size.cx);
        y = entry.rect.bottom;
        right = std::max(right, static_cast<int>(entry.rect.right));
        first = false;
    }
    record.contentWidth = right + 2;
    return std::max(record.contentWidth, record.captionWidth);
}

// Marks the entries at which a row starts and returns the row count, using the chunk widths from
// rowsWidth. Rows break just at chunk starts, and old marks are cleared so that repeated trials do
// not mix. singleBreak stops at two rows.
int CSTKRibbonGroup::wrapRows(int limit, bool singleBreak) {
    int rows = 1;
    int x = 0;
    bool first = true;
    for (Entry& entry : m_layout->entries) {
        entry.rowStart = false;
        if (entry.hidden || !(first || entry.breaksChunk))
            continue;
        const int width = entry.chunkWidth + (entry.beginGroup && x > 0 ? 3 : 0);
        if (!first && x + width >= limit && (!singleBreak || rows == 1)) {
            entry.rowStart = true;
            ++rows;
            x = entry.chunkWidth;
        } else {
            x += width;
        }
        first = false;
    }
    return rows;
}

int CSTKRibbonGroup::placeRows(int rowCount) {
    const int height = m_groupsHeight - m_metrics.groupCaptionHeight - 9;
    const int c = m_metrics.controlHeight;
    // Spare height is spread above, between and below the rows. A height of 66 with two rows of 22
    // leaves 23: a gap of 7 with 2 over, so the rows start at 7 and 37, one of the extra pixels
    // going between them.
    const int spare = std::max(0, height - c * rowCount + 1);
    const int gap = spare / (rowCount + 1);
    int remainder = spare - gap * (rowCount + 1);
    int x = 2;
    int y = gap;
    int rowHeight = 0;
    int right = 0;
    bool first = true;
    for (Entry& entry : m_layout->entries) {
        if (entry.hidden)
            continue;
        if (entry.rowStart && !first) {
            y += std::max(rowHeight, c) + gap + (remainder > 0 ? 1 : 0);
            remainder = std::max(0, remainder - 1);
            x = 2;
            rowHeight = 0;
        } else if (entry.beginGroup && !first) {
            x += 3;
        }
        entry.rect = win::RECT{x, y, x + entry.size.cx, y + entry.size.cy};
        x = entry.rect.right;
        rowHeight = std::max(rowHeight, static_cast<int>(entry.size.cy));
        right = std::max(right, x);
        first = false;
    }
    m_layout->entries.empty() ? void() : void(m_layout->entries.front().rowStart = true);
    return right + 2;
}

int CSTKRibbonGroup::rowsWidth() {
    Record& record = *m_layout;
    // Chunk widths: the run from each chunk start to the next break.
    int oneRow = 0;
    int chunks = 0;
    for (std::size_t i = 0; i < record.entries.size(); ++i) {
        Entry& entry = record.entries[i];
        const int style = entry.control->EffectiveStyle();
        if (style != entry.style)
            measure(entry, style);
        entry.chunkWidth = 0;
        if (entry.hidden || !(i == 0 || entry.breaksChunk))
            continue;
        ++chunks;
        int width = 0;
        for (std::size_t j = i; j < record.entries.size(); ++j) {
            if (j > i && record.entries[j].breaksChunk)
                break;
            if (!record.entries[j].hidden)
                width += record.entries[j].size.cx;
        }
        entry.chunkWidth = width;
        oneRow += width + (oneRow > 0 && entry.beginGroup ? 3 : 0);
    }
    const int height = m_groupsHeight - m_metrics.groupCaptionHeight - 9;
    const int c = m_metrics.controlHeight;
    int rows = 1;
    // Less than two rows of height keeps everything in one row. The usual case is at most one
    // break near half the width: three chunks of 50 wrap at limit 75 into rows of 50 and 100.
    // Three rows need the stage that Reduce sets at level 1.
    if (height < 2 * c) {
        wrapRows(1 << 30, false);
    } else if (height >= 3 * c && rowsStage == 3 && chunks >= 3) {
        int low = 0;
        int high = oneRow;
        // Finds the smallest limit that gives at most three rows. Four chunks of 50 end at 101: at
        // 100 they still take four rows, at 101 they pair up into two.
        while (low < high) {
            const int mid = (low + high) / 2;
            if (wrapRows(mid, false) <= 3)
                high = mid;
            else
                low = mid + 1;
        }
        // Wrap once more, since the last trial may have left the breaks of a limit that was too
        // small.
        rows = wrapRows(high, false);
    } else {
        rows = wrapRows(oneRow / 2, true);
    }
    record.contentWidth = placeRows(rows);
    return std::max(record.contentWidth, record.captionWidth);
}

// Finds the rightmost run of neighbouring entries, as many as rows says, that may go to toState,
// and changes them together. largeOnly asks for fromState throughout; without it, a run of large
// controls may include middle ones. rows must be at least 1.
bool CSTKRibbonGroup::reduceRun(int rows, bool largeOnly, int fromState, int toState, bool sameColumn) {
    auto& entries = m_layout->entries;
    const int count = static_cast<int>(entries.size());
    for (int last = count - 1; last - rows + 1 >= 0; --last) {
        const int firstIndex = last - rows + 1;
        bool fits = true;
        bool anyLarge = false;
        for (int i = firstIndex; i <= last && fits; ++i) {
            const Entry& entry = entries[i];
            const CSTKRibbonControl& control = *entry.control;
            // An explicit style overrides sizeState, so changing such a control would count as
            // progress without saving any width.
            const bool free = control.customStyle == -1 && control.style == 0;
            if (entry.hidden || control.IsGallery() || !free || (i > firstIndex && entry.breaksChunk))
                fits = false;
            else if (largeOnly && control.sizeState != fromState)
                fits = false;
            else if (!largeOnly && fromState == kRibbonSizeMiddle && control.sizeState != kRibbonSizeMiddle)
                fits = false;
            else if (!largeOnly && fromState == kRibbonSizeLarge && control.sizeState != kRibbonSizeLarge &&
                     control.sizeState != kRibbonSizeMiddle)
                fits = false;
            else if (sameColumn && entry.rect.left != entries[firstIndex].rect.left)
                fits = false;
            anyLarge = anyLarge || control.sizeState == kRibbonSizeLarge;
        }
        // A run that is middle throughout would change nothing and yet report success, so
        // Reposition would keep repeating the step.
        if (!fits || (fromState == kRibbonSizeLarge && !anyLarge))
            continue;
        for (int i = firstIndex; i <= last; ++i)
            entries[i].control->sizeState = toState;
        return true;
    }
    return false;
}

bool CSTKRibbonGroup::Reduce(int level, int excess) {
    if (!m_layout || collapsed)
        return false;
    Record& record = *m_layout;
    // A group whose controls are narrower than its caption only ever
    // shrinks the caption.
    if (record.contentWidth < record.fullCaptionWidth) {
        if (level == 2 && record.contentWidth > 16) {
            // The test above uses the full caption width, so a group stays on this path after its
            // first cut. Content 40, caption 54 and excess 10 give 44; a further excess of 10
            // gives 40, and then nothing is left to take.
            const int shrunk = std::max(record.contentWidth, record.captionWidth - excess);
            if (shrunk != record.captionWidth) {
                record.captionWidth = shrunk;
                return true;
            }
        }
        return false;
    }
    // With groupsHeight 92 and the default metrics this is (92 - 17 - 2) / 22 = 3, so level 0
    // looks for runs of three large buttons, which can then stack in one column.
    const int rows = (m_groupsHeight - m_metrics.groupCaptionHeight - 2) / std::max(1, m_metrics.buttonHeight);
    switch (level) {
    case 0: return !controlsGrouping && rows > 1 && reduceRun(rows, true, kRibbonSizeLarge, kRibbonSizeMiddle, false);
    case 1:
        if (controlsGrouping) {
            if (rowsStage != 2)
                return false;
            rowsStage = 3;
            return true;
        }
        return reduceRun(std::max(rows, 1), false, kRibbonSizeLarge, kRibbonSizeMiddle, false);
    case 2: {
        if (!controlsGrouping && rows > 1 && static_cast<int>(record.entries.size()) > rows &&
            reduceRun(rows, false, kRibbonSizeMiddle, kRibbonSizeSmall, true))
            return true;
        for (auto it = record.entries.rbegin(); it != record.entries.rend(); ++it) {
            CSTKRibbonControl& control = *it->control;
            if (control.IsGallery() && control.sizeState != kRibbonSizeLarge && control.customStyle == -1 &&
                control.style == 0) {
                // In this state Measure ignores the inline items and gives the gallery a width
                // close to that of a large button.
                control.sizeState = kRibbonSizeLarge;
                return true;
            }
        }
        return false;
    }
    case 3:
        if (record.entries.size() > 1) {
            // SetRect will show the popup button over the group's whole area, and EndLayout turns
            // the hidden entries into wrap bits on the controls.
            collapsed = true;
            for (Entry& entry : record.entries)
                entry.hidden = true;
            return true;
        }
        return false;
    default: return false;
    }
}

bool CSTKRibbonGroup::Expand(int extra) {
    if (!m_layout || collapsed)
        return false;
    for (auto it = m_layout->entries.rbegin(); it != m_layout->entries.rend(); ++it) {
        CSTKRibbonControl& control = *it->control;
        if (!control.IsGallery() || it->hidden || control.EffectiveStyle() != 0 || control.itemWidth <= 0)
            continue;
        const int full = control.itemCount * control.itemWidth + 4;
        if (extra < control.itemWidth || control.galleryWidth >= full)
            return false;
        // Grows by whole items up to the full row. Ten items of 30 start at 94; 100 extra pixels
        // hold three more, which gives 184 of a possible 304.
        control.galleryWidth = std::min(full, control.galleryWidth + control.itemWidth * (extra / control.itemWidth));
        measure(*it, 0);
        return true;
    }
    return false;
}

// Shifts the group-relative rectangles to their final place by adding to them, so it must run once
// per pass, after the last CalcWidth.
void CSTKRibbonGroup::Place(int width, int x, int y) {
    if (!m_layout)
        return;
    Record& record = *m_layout;
    int h = 2;
    if (controlsCentering && record.captionWidth > record.contentWidth && width == record.captionWidth)
        h = (record.captionWidth - record.contentWidth) / 2 + 2;
    const int clientBottom = y + m_groupsHeight - 7 - m_metrics.groupCaptionHeight;
    for (Entry& entry : record.entries) {
        if (entry.hidden)
            continue;
        entry.rect.left += x + h;
        entry.rect.right += x + h;
        entry.rect.top += y + 2;
        entry.rect.bottom += y + 2;
    }
    if (controlsCentering && !controlsGrouping) {
        const int height = m_groupsHeight - 7 - m_metrics.groupCaptionHeight - 3;
        for (std::size_t start = 0; start < record.entries.size();) {
            std::size_t end = start + 1;
            while (end < record.entries.size() && !record.entries[end].rowStart)
                ++end;
            int sum = 0;
            int count = 0;
            for (std::size_t i = start; i < end; ++i)
                if (!record.entries[i].hidden) {
                    sum += record.entries[i].size.cy;
                    ++count;
                }
            if (count > 0 && sum < height) {
                // Space goes above, between and below the controls of a column: a height of 65
                // with two controls of 22 leaves 21, so dy is 7 and they move down by 7 and 14.
                const int dy = (height - sum) / (count + 1);
                int k = 1;
                for (std::size_t i = start; i < end; ++i)
                    if (!record.entries[i].hidden) {
                        record.entries[i].rect.top += dy * k;
                        record.entries[i].rect.bottom += dy * k;
                        ++k;
                    }
            }
            start = end;
        }
    }
    for (Entry& entry : record.entries)
        entry.control->clientRect = win::RECT{x, y, x + width, clientBottom};
    // The group's rectangle is 5 wider than the measured width; as Reposition steps by the width
    // plus 7, 2 pixels stay free between groups.
    SetRect(win::RECT{x, y, x + width + 5, y + m_groupsHeight - 7}, m_metrics);
}

void CSTKRibbonGroup::SetRect(const win::RECT& r, const STKRibbonMetrics& metrics) {
    rect = r;
    if (collapsed) {
        popupButton->hide &= ~kRibbonHideWrap;
        popupButton->rect = r;
        popupButton->rowStart = true;
    } else {
        popupButton->hide |= kRibbonHideWrap;
    }
    const int c = metrics.groupCaptionHeight;
    // The wrap bit hides the option button while the group is collapsed, the generic bit when it
    // is not wanted; both must be clear for it to show.
    if (showOptionButton && !collapsed) {
        optionButton->hide &= ~(kRibbonHideGeneric | kRibbonHideWrap);
        optionButton->rect = win::RECT{r.right - c - 1, r.bottom - c, r.right - 3, r.bottom - 3};
        optionButton->rowStart = true;
    } else if (showOptionButton) {
        optionButton->hide |= kRibbonHideWrap;
    } else {
        optionButton->hide |= kRibbonHideGeneric;
    }
}

// Hands places and wrap bits to the controls, frees the record and tells whether the group
// collapsed or reopened in this pass. A control without room keeps its old rectangle.
bool CSTKRibbonGroup::EndLayout() {
    if (!m_layout)
        return false;
    bool first = true;
    for (Entry& entry : m_layout->entries) {
        CSTKRibbonControl& control = *entry.control;
        if (entry.hidden) {
            control.hide |= kRibbonHideWrap;
        } else {
            control.hide &= ~kRibbonHideWrap;
            control.rect = entry.rect;
        }
        control.rowStart = first || entry.rowStart;
        first = false;
    }
    const bool changed = collapsed != m_layout->collapsedAtStart;
    m_layout.reset();
    return changed;
}

CSTKRibbonGroup* CSTKRibbonGroups::HitTest(int x, int y) const {
    for (const auto& group : m_groups)
        if (group->visible && RectContains(group->rect, x, y))
            return group.get();
    return nullptr;
}

CSTKRibbonGroups::Result CSTKRibbonGroups::Reposition(const win::RECT& area, int requestedOffset,
                                                      const STKRibbonMetrics& metrics, int groupsHeight) {
    Result result;
    const int left = area.left + 4;
    const int top = area.top + 3;
    std::vector<CSTKRibbonGroup*> shown;
    for (const auto& group : m_groups)
        if (group->visible)
            shown.push_back(group.get());
    if (shown.empty())
        return result;
    for (CSTKRibbonGroup* group : shown)
        group->BeginLayout(metrics, groupsHeight);
    std::vector<int> widths;
    for (CSTKRibbonGroup* group : shown)
        widths.push_back(group->CalcWidth());
    const auto totalOf = [&] {
        int sum = 0;
        int nonZero = 0;
        for (int w : widths)
            if (w > 0) {
                sum += w;
                ++nonZero;
            }
        return sum + kGroupGap * std::max(0, nonZero - 1);
    };
    const int available = area.right - 6 - left;
    int total = totalOf();
    // Mildest steps come first: level 0 is tried on the groups from right to left before level 1,
    // and a success starts over at level 0. When no group yields at any level, the row stays too
    // wide and has to scroll.
    for (int steps = 0; total > available && steps < kRibbonMaxReduceSteps; ++steps) {
        bool reduced = false;
        for (int level = 0; level < 4 && !reduced; ++level)
            for (int i = static_cast<int>(shown.size()) - 1; i >= 0 && !reduced; --i)
                if (shown[i]->Reduce(level, total - available)) {
                    widths[i] = shown[i]->CalcWidth();
                    total = totalOf();
                    reduced = true;
                }
        if (!reduced)
            break;
    }
    if (total < available)
        for (int i = static_cast<int>(shown.size()) - 1; i >= 0; --i)
            if (shown[i]->Expand(available - total)) {
                widths[i] = shown[i]->CalcWidth();
                break;
            }
    total = totalOf();
    // A request beyond the end is cut back: total 500, available 400 and a request of 150 give
    // 100, so scrollLeft is true and scrollRight false. A row that fits goes back to offset 0.
    int offset = 0;
    if (total > available)
        offset = std::max(0, std::min(requestedOffset, total - available));
    scrollOffset = offset;
    result.scrollLeft = offset > 0;
    result.scrollRight = total - offset - available > 0;
    result.total = total;
    result.available = available;
    int x = left - offset;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        shown[i]->Place(widths[i], x, top);
        x += widths[i] + kGroupGap;
    }
    // EndLayout stands to the left of the || because it must run for each group; the other way
    // round, the first true result would skip the rest.
    for (CSTKRibbonGroup* group : shown)
        result.collapseChanged = group->EndLayout() || result.collapseChanged;
    return result;
}

}  // namespace VNT
