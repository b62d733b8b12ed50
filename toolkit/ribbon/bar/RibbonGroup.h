// A ribbon group: a captioned block of controls on a tab, and the layout
// that fits a tab's groups into the groups row. Each control takes a size
// state (large, middle, small); groups shrink step by step from the last
// one backwards when the row is too narrow and finally collapse into a
// popup button; a gallery may grow into space that is left.
#pragma once

#include "toolkit/ribbon/bar/RibbonControl.h"

#include <memory>
#include <string>
#include <vector>

namespace VNT {

class CSTKRibbonTab;

class CSTKRibbonGroup {
public:
    CSTKRibbonGroup(int id, std::string caption);
    ~CSTKRibbonGroup();

    int id;
    std::string caption;
    int iconId = -1;
    bool visible = true;
    bool showOptionButton = false;
    bool controlsGrouping = false;
    bool controlsCentering = false;
    bool collapsed = false;
    int rowsStage = 2;
    win::RECT rect{0, 0, 0, 0};
    CSTKRibbonTab* tab = nullptr;

    // The collapsed group's popup button (large) and the option button.
    STKRibbonControlPtr popupButton;
    STKRibbonControlPtr optionButton;

    const std::vector<STKRibbonControlPtr>& GetControls() const { return m_controls; }
    CSTKRibbonControl* Add(int id, const std::string& caption, int type = stkRibbonButton);
    void Add(const STKRibbonControlPtr& control);
    // Inserts at `index` (clamped to the end).
    void Insert(int index, const STKRibbonControlPtr& control);
    // Takes the control out of the group (its group start passing to the
    // next control); false when the group does not hold it.
    bool Remove(const CSTKRibbonControl* control);
    void RemoveAll();

    // A deep copy (controls cloned and tied to the copy), for group popups.
    std::unique_ptr<CSTKRibbonGroup> Copy() const;

    // The layout passes, in the order the row runs them.
    void BeginLayout(const STKRibbonMetrics& metrics, int groupsHeight);
    int CalcWidth();
    bool Reduce(int level, int excess);
    bool Expand(int extra);
    void Place(int width, int x, int y);
    // Hands the computed places to the controls; true when the collapsed
    // state changed in this pass.
    bool EndLayout();

    int GetCaptionWidth(const STKRibbonMetrics& metrics) const;
    // The popup button's width (its caption decides beyond the minimum).
    int PopupButtonWidth(const STKRibbonMetrics& metrics) const;
    void SetRect(const win::RECT& rect, const STKRibbonMetrics& metrics);

private:
    struct Entry {
        STKRibbonControlPtr control;
        win::RECT rect{0, 0, 0, 0};
        win::SIZE size{0, 0};
        int style = 0;
        bool hidden = false;
        bool rowStart = false;
        bool beginGroup = false;
        bool breaksChunk = false;
        int chunkWidth = 0;
    };
    struct Record {
        std::vector<Entry> entries;
        int captionWidth = 0;
        // The caption's width before any shrinking.
        int fullCaptionWidth = 0;
        int contentWidth = 0;
        bool collapsedAtStart = false;
    };

    void measure(Entry& entry, int style) const;
    int rowsWidth();
    int wrapRows(int limit, bool singleBreak);
    int placeRows(int rowCount);
    bool reduceRun(int rows, bool largeOnly, int fromStyle, int toStyle, bool sameColumn);

    std::vector<STKRibbonControlPtr> m_controls;
    std::unique_ptr<Record> m_layout;
    STKRibbonMetrics m_metrics;
    int m_groupsHeight = 93;
};

using STKRibbonGroupPtr = std::shared_ptr<CSTKRibbonGroup>;

// The groups of one tab and their horizontal scroll offset.
class CSTKRibbonGroups {
public:
    std::vector<STKRibbonGroupPtr>& Items() { return m_groups; }
    const std::vector<STKRibbonGroupPtr>& Items() const { return m_groups; }
    CSTKRibbonGroup* HitTest(int x, int y) const;

    int scrollOffset = 0;

    // Lays the visible groups out in `rect` (insets 4, 3, 6, 3). Answers
    // whether the scroll buttons are wanted (left, right) and whether a
    // group collapsed or expanded. `requestedOffset` is the wanted scroll.
    struct Result {
        bool scrollLeft = false;
        bool scrollRight = false;
        bool collapseChanged = false;
        int total = 0;
        int available = 0;
    };
    Result Reposition(const win::RECT& rect, int requestedOffset, const STKRibbonMetrics& metrics, int groupsHeight);

private:
    std::vector<STKRibbonGroupPtr> m_groups;
};

}  // namespace VNT
