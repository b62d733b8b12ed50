/*
 * Keeps the rows of a report in step with its records. Populate turns the records into a tree of
 * rows, filtered, sorted and grouped, and flattens the expanded part of it into the visible rows,
 * to which the focus indices and the selection refer. The in-place methods make such changes for a
 * single record and then renumber the visible rows. An update lock holds back repainting and
 * renumbering until the outermost EndUpdate. Settings are exchanged section by section, and a load
 * ends by populating again.
 */
#include "toolkit/reportcontrol/control/ReportControl.h"

#include "platform/com/CaseMapping.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/archive/CArchiveException.h"
#include "platform/window/Painting.h"
#include "toolkit/common/persist/PropExchange.h"
#include "toolkit/common/persist/PropExchangeArchive.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/columns/ReportFieldChooserList.h"
#include "toolkit/reportcontrol/control/ReportInplaceEdit.h"
#include "toolkit/reportcontrol/control/ReportNavigator.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"
#include "toolkit/reportcontrol/paint/ReportPaintManager.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"
#include "toolkit/reportcontrol/rows/ReportRowBatch.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"
#include "platform/window/SystemTables.h"

#include <algorithm>
#include <string>
#include <vector>

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::TRUE;

// Members are initialised in the order the class declares them, not in the order of this list, so
// m_pColumns has to be declared ahead of m_pHeader, which is built from it.
CSTKReportControl::CSTKReportControl()
    : m_pVisibleRows(new CSTKReportRows),
      m_pTreeRows(new CSTKReportRows),
      m_pRecords(new CSTKReportRecords),
      m_pColumns(new CSTKReportColumns(this)),
      m_pHeaderRecords(new CSTKReportRecords),
      m_pFooterRecords(new CSTKReportRecords),
      m_pHeaderRows(new CSTKReportRows),
      m_pFooterRows(new CSTKReportRows),
      m_pPaintManager(new CSTKReportPaintManager),
      m_pHeader(new CSTKReportHeader(this, m_pColumns)),
      m_pSelectedRows(new CSTKReportSelectedRows(this)),
      m_pCellTip(new CSTKReportTip),
      m_pNavigator(new CSTKReportNavigator(this)),
      m_pInplaceEdit(new CSTKReportInplaceEdit(this)),
      m_pInplaceList(new CSTKReportInplaceList(this)) {
    win::UINT lines = 3;
    if (win::SystemParametersInfo(win::SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        m_nWheelScrollLines = static_cast<int>(lines);
}

CSTKReportControl::~CSTKReportControl() {
    releaseDropTarget();
    if (m_hbmpBackdrop)
        win::DeleteObject(m_hbmpBackdrop);
    // The in-place helpers give up their item arguments while the rows and records still exist.
    // Each window goes before its object is deleted, since DestroyWindow still sends messages to
    // it.
    m_pEditedItem = nullptr;
    for (CSTKReportInplaceButton* button : m_inplaceButtons) {
        button->SetItemArgs(nullptr);
        if (button->GetSafeHwnd())
            button->DestroyWindow();
        delete button;
    }
    m_pInplaceList->SetItemArgs(nullptr);
    if (m_pInplaceList->GetSafeHwnd())
        m_pInplaceList->DestroyWindow();
    delete m_pInplaceList;
    m_pInplaceEdit->SetItemArgs(nullptr);
    if (m_pInplaceEdit->GetSafeHwnd())
        m_pInplaceEdit->DestroyWindow();
    delete m_pInplaceEdit;
    m_pNavigator->InternalRelease();
    setPendingRow(nullptr);
    if (m_pCellTip->GetSafeHwnd())
        m_pCellTip->DestroyWindow();
    delete m_pCellTip;
    m_drawnRows.Clear(FALSE);
    // Rows first (they hold references to records), then the rest.
    m_pSelectedRows->InternalRelease();
    m_pVisibleRows->InternalRelease();
    m_pTreeRows->InternalRelease();
    m_pHeaderRows->InternalRelease();
    m_pFooterRows->InternalRelease();
    m_pRecords->InternalRelease();
    m_pHeaderRecords->InternalRelease();
    m_pFooterRecords->InternalRelease();
    m_pHeader->InternalRelease();
    m_pColumns->InternalRelease();
    m_pPaintManager->InternalRelease();
}

CSTKReportRow* CSTKReportControl::CreateRow() { return new CSTKReportRow_Batch; }
// groupTree and makeGroupRow cast the result to CSTKReportGroupRow without a check, so what is
// made here must derive from that class.
CSTKReportRow* CSTKReportControl::CreateGroupRow() { return new CSTKReportGroupRow_Batch; }
CSTKReportRow* CSTKReportControl::CreateHeaderFooterRow() { return new CSTKReportHeaderFooterRow; }

CSTKReportRecord* CSTKReportControl::AppendRecord(CSTKReportRecord* record) { return m_pRecords->Add(record); }

CSTKReportColumn* CSTKReportControl::AddColumnObject(CSTKReportColumn* column) {
    m_pColumns->Add(column);
    return column;
}

// A call without a matching BeginUpdate is ignored. Only the outermost call carries out a
// renumbering that was put off and asks for the repaint.
void CSTKReportControl::EndUpdate() {
    if (m_nLockUpdateCount <= 0)
        return;
    m_bImageOutdated = TRUE;
    if (--m_nLockUpdateCount > 0)
        return;
    if (m_bRenumberPending) {
        m_bRenumberPending = FALSE;
        // The lock count is zero by now, so RenumberRows does the work instead of putting it off
        // again.
        RenumberRows(TRUE, FALSE);
    }
    RequestRedraw();
}

void CSTKReportControl::RequestRedraw() {
    // Set even while updates are locked or there is no window, so that the change is not
    // forgotten. EndUpdate calls this method again when the lock is gone.
    m_bImageOutdated = TRUE;
    if (m_hWnd && m_nLockUpdateCount == 0)
        win::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CSTKReportControl::SetFieldChooser(CSTKReportFieldChooserList* list) {
    m_pFieldChooser = list;
    // The list needs its control first, since UpdateList returns at once without one.
    if (list)
        list->SetReportCtrl(this);
    UpdateFieldChooser();
}

void CSTKReportControl::UpdateFieldChooser() {
    if (m_pFieldChooser)
        m_pFieldChooser->UpdateList();
}

int CSTKReportControl::GetIndent(int levels) const {
    // The first level is not indented. With a tree indent of 10, three levels give 20, while one
    // level gives 0 and none is raised from -10 to 0.
    return std::max(0, m_pPaintManager->m_nTreeIndent * (levels - 1));
}

int CSTKReportControl::GetGroupIndent() const { return GetIndent(m_nGroupCount); }

void CSTKReportControl::SetVirtualMode(CSTKReportRecord* record, int count) {
    m_pRecords->SetVirtualMode(record, count);
}

BOOL CSTKReportControl::IsVirtualMode() const { return m_pRecords->IsVirtualMode(); }

// Section 1 is the header, 2 the footer, and any other number the body.
CSTKReportRows* CSTKReportControl::GetSectionRows(int section) const {
    return section == 1 ? m_pHeaderRows : section == 2 ? m_pFooterRows : m_pVisibleRows;
}

// The focus is kept as an index per section and not as a row, and -1 means none. Code that inserts
// or removes visible rows therefore has to move m_nFocusIndexBody along, as ExpandRow and
// CollapseRow do.
CSTKReportRow* CSTKReportControl::GetFocusedRow() const {
    if (m_nFocusIndexBody != -1)
        return m_pVisibleRows->GetAt(m_nFocusIndexBody);
    if (m_nFocusIndexHeaderRecords != -1)
        return m_pHeaderRows->GetAt(m_nFocusIndexHeaderRecords);
    if (m_nFocusIndexFooterRecords != -1)
        return m_pFooterRows->GetAt(m_nFocusIndexFooterRecords);
    return nullptr;
}

void CSTKReportControl::SetFocusedRow(CSTKReportRow* row) {
    placeFocus(row);
    if (row && m_bRowSelection)
        m_pSelectedRows->Select(row);
    EnsureVisible(row);
}

void CSTKReportControl::placeFocus(CSTKReportRow* row) {
    if (!row)
        return;
    // Taken before the indices are cleared, so that a focus event goes out only when the focus
    // really moves to another row.
    const CSTKReportRow* before = GetFocusedRow();
    m_nFocusIndexBody = m_nFocusIndexHeaderRecords = m_nFocusIndexFooterRecords = -1;
    // Refers to the one index of the row's section. The other two stay at -1, which keeps at most
    // one section focused.
    int& index = row->GetSection() == 1   ? m_nFocusIndexHeaderRecords
                 : row->GetSection() == 2 ? m_nFocusIndexFooterRecords
                                          : m_nFocusIndexBody;
    index = row->GetIndex();
    m_pNavigator->SetFocusSection(row->GetSection());
    if (row != before && m_hWnd && HasFocus())
        notifyAccessibleRow(EVENT_OBJECT_FOCUS, row);
}

void CSTKReportControl::SetTopRow(int index) {
    // Without rows the upper bound is -1, which the outer max turns into 0.
    m_nTopRow = std::max(0, std::min(index, m_pVisibleRows->GetCount() - 1));
}

// Populate and its steps.

namespace {

bool isAscii(const char* text) {
    for (; *text; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80)
            return false;
    return true;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the text holds the lower-case word, ignoring the case of the
// text: ASCII text in place, any other through its lower-case form.
bool holdsWord(const char* text, const std::string& word) {
    if (!isAscii(text))
        return win::Utf8ToLower(text).find(word) != std::string::npos;
    const std::size_t n = word.size();
    for (const char* start = text; *start; ++start) {
        std::size_t i = 0;
        // The test for the end of the text stops a match that would run past it, as when "abc" is
        // looked for at the "b" of "ab".
        while (i < n && start[i] && asciiLower(start[i]) == word[i])
            ++i;
        if (i == n)
            return true;
    }
    return n == 0;
}

}  // namespace

// Splits the filter text once and keeps the words, because BuildTree asks with the same text for
// one record after another. The reference holds the words of this text only until a call with a
// different one.
const std::vector<std::string>& CSTKReportControl::filterWords(const char* filterText) {
    if (m_strFilterWordsOf.Compare(filterText) == 0 && m_bFilterWordsMade)
        return m_filterWords;
    m_filterWords.clear();
    std::string word;
    // The end of the text closes a word as a blank does, so the last word is stored before the
    // loop ends. "Foo", two blanks and "Bar" give "foo" and "bar", since the empty stretch between
    // the blanks is skipped.
    for (const char* p = filterText;; ++p) {
        if (*p == ' ' || *p == '\t' || !*p) {
            if (!word.empty())
                m_filterWords.push_back(win::Utf8ToLower(word));
            word.clear();
            if (!*p)
                break;
        } else {
            word += *p;
        }
    }
    m_strFilterWordsOf = filterText;
    m_bFilterWordsMade = TRUE;
    return m_filterWords;
}

// TRUE means that the record is to be left out. Its own filter mark counts even without a filter
// text. The words may be found in different columns: for "red car" it is enough that one column
// holds "Red" and another "car".
BOOL CSTKReportControl::IsRecordFiltered(CSTKReportRecord* record, const char* filterText, BOOL includePreview) {
    if (!record)
        return FALSE;
    if (record->IsFiltered())
        return TRUE;
    if (!filterText || !*filterText)
        return FALSE;
    // Words separated by spaces and tabs, lower-cased; every word must occur
    // in some searched column (or the preview).
    for (const std::string& word : filterWords(filterText)) {
        bool found = false;
        for (int i = 0; i < m_pColumns->GetCount() && !found; ++i) {
            CSTKReportColumn* column = m_pColumns->GetAt(i);
            if (!(column->IsVisible() || m_bFilterSearchesHidden) || !column->IsFilterable())
                continue;
            CSTKReportRecordItem* item = record->GetItem(column);
            if (!item)
                continue;
            // The plain text saves making a caption for each record and word. Null means that the
            // item has none and the caption has to be made.
            const char* plain = item->GetPlainCaption();
            found = plain ? holdsWord(plain, word) : holdsWord(item->GetCaption(column), word);
        }
        if (!found && includePreview && record->GetItemPreview())
            found = holdsWord(record->GetItemPreview()->GetCaption(nullptr), word);
        if (!found)
            return TRUE;
    }
    return FALSE;
}

// Makes a row for each record that is shown and goes down into its children. A record left out
// takes its whole subtree with it, because its child records are then not looked at.
void CSTKReportControl::BuildTree(CSTKReportRows* treeRows, CSTKReportRow* parentRow, CSTKReportRecords* records) {
    treeRows->ReserveSize(records->GetCount());
    for (int i = 0; i < records->GetCount(); ++i) {
        CSTKReportRecord* record = records->GetAt(i);
        // A locked record is shown whatever its visibility or the filter says.
        const bool shown =
            record->IsLocked() ||
            (record->IsVisible() && !IsRecordFiltered(record, m_strFilter, m_pPaintManager->m_bPreviewMode));
        if (!shown)
            continue;
        CSTKReportRow* row = CreateRow();
        row->InitRow(this, record);
        row->SetParentRow(parentRow);
        treeRows->Add(row);
        if (record->HasChildren()) {
            BuildTree(row->GetChildRows(), row, record->GetChildRecords());
            // Only child rows are sorted here. Populate sorts the top level itself before it forms
            // the groups.
            if (m_bSortChildRecords)
                SortRows(row->GetChildRows());
        }
    }
}

namespace {

int standardCompare(const void* a, const void* b) {
    return CSTKReportRows::CompareRows(*static_cast<CSTKReportRow* const*>(a), *static_cast<CSTKReportRow* const*>(b));
}

}  // namespace

// The standard comparison is stored as null, so that SortRows takes its default way, which leaves
// the rows alone when there is neither a sort nor a group order.
void CSTKReportControl::SetRowComparison(STKReportRowsCompareFunc compare) {
    m_pfnCompareRows = compare == standardCompare ? nullptr : compare;
}

// FALSE means that the rows were left in the order they had.
BOOL CSTKReportControl::SortRows(CSTKReportRows* rows) {
    if (!rows || rows->GetCount() == 0)
        return FALSE;
    if (m_pfnCompareRows) {
        rows->SortEx(m_pfnCompareRows);
        return TRUE;
    }
    // Group columns count as well as sort columns: groupTree joins only neighbouring rows, so rows
    // of one group have to be brought together first.
    if (m_pColumns->GetSortOrder()->GetCount() == 0 && m_pColumns->GetGroupsOrder()->GetCount() == 0)
        return FALSE;
    rows->Sort();
    return TRUE;
}

// Sorts each level of an existing tree in place. Rows below a group are always sorted, while the
// children of a record keep their order unless m_bSortChildRecords is set.
void CSTKReportControl::SortTree(CSTKReportRows* rows) {
    if (!rows)
        return;
    SortRows(rows);
    for (int i = 0; i < rows->GetCount(); ++i) {
        CSTKReportRow* row = rows->GetAt(i);
        if (!row->HasChildren())
            continue;
        // The test for a group row has to come first, because group rows are made without a
        // record.
        if (row->IsGroupRow() || !row->GetRecord()->HasChildren() || m_bSortChildRecords)
            SortTree(row->GetChildRows());
    }
    // Sorting has moved the rows, so their child indices are renewed. The in-place methods compute
    // insertion points from them.
    rows->RefreshChildIndices(FALSE);
}

// Puts the sorted tree rows under new group rows in one pass. Each row is compared, level by
// level, with the newest group and joins it while the captions agree; from the first difference
// on, new groups are made down to the innermost level. Grouped by country and city, a row "France,
// Lyon" after "France, Paris" joins the France group and gets a new Lyon group. The number of
// groups must be at least 1, since a row would otherwise have no parent to go to.
void CSTKReportControl::groupTree(int groups) {
    CSTKReportColumnOrder* order = m_pColumns->GetGroupsOrder();
    auto* grouped = new CSTKReportRows;
    grouped->ReserveSize(std::max(300, m_pRecords->GetCount() / (groups + 1)));
    CSTKReportRow* last = nullptr;
    // The plain item text each level's last group was made from (null when
    // it was no plain text): equal plain texts make equal captions, so the
    // caption need not be made for every row.
    std::vector<const char*> lastKeys(static_cast<std::size_t>(groups), nullptr);
    for (int r = 0; r < m_pTreeRows->GetCount(); ++r) {
        CSTKReportRow* row = m_pTreeRows->GetAt(r);
        CSTKReportRow* parent = nullptr;
        CSTKReportRow* candidate = last;
        for (int j = 0; j < groups; ++j) {
            CSTKReportColumn* column = order->GetAt(j);
            CSTKReportRecordItem* item = row->GetRecord()->GetItem(column);
            const char* key = item ? item->GetPlainGroupKey() : nullptr;
            const char*& lastKey = lastKeys[static_cast<std::size_t>(j)];
            auto* group = static_cast<CSTKReportGroupRow*>(candidate);
            bool same = false;
            win::CString caption;
            if (group && key && lastKey) {
                same = m_pRecords->Compare(lastKey, key) == 0;
            } else {
                caption = item ? item->GetGroupCaption(column) : win::CString();
                same = group && m_pRecords->Compare(group->GetCaption(), caption) == 0;
            }
            if (same) {
                parent = candidate;
                // The candidate for the next level is the newest group inside this one, which is
                // its last child.
                candidate = candidate->HasChildren()
                                ? candidate->GetChildRows()->GetAt(candidate->GetChildRows()->GetCount() - 1)
                                : nullptr;
                if (candidate && !candidate->IsGroupRow())
                    candidate = nullptr;
                continue;
            }
            // When the plain keys were compared, no caption was made, but the new group needs one.
            if (key && caption.IsEmpty())
                caption = item->GetGroupCaption(column);
            auto* made = static_cast<CSTKReportGroupRow*>(CreateGroupRow());
            made->InitRow(this, nullptr);
            made->SetCaption(caption);
            made->SetGroupLevel(j);
            // Keys of deeper levels may now belong to an older group. This does no harm, because
            // without a candidate those levels make new groups too and store their own keys.
            lastKey = key;
            if (parent)
                parent->AddChild(made);
            else
                grouped->Add(made);
            parent = made;
            candidate = nullptr;
        }
        // The old tree collection gives up its references when it is released below, so the row
        // needs one for its new group.
        row->InternalAddRef();
        parent->AddChild(row);
        last = grouped->GetAt(grouped->GetCount() - 1);
    }
    m_pTreeRows->InternalRelease();
    m_pTreeRows = grouped;
}

// Numbers the visible rows, which InsertRow does not do, and gives the focus back to the first row
// that shows the record. The caller must have set m_nFocusIndexBody to -1, otherwise no row is
// looked for.
void CSTKReportControl::restoreFocus(CSTKReportRecord* focusedRecord) {
    for (int i = 0; i < m_pVisibleRows->GetCount(); ++i) {
        CSTKReportRow* row = m_pVisibleRows->GetAt(i);
        row->SetIndex(i);
        row->SetVisible(TRUE);
        if (focusedRecord && row->GetRecord() == focusedRecord && m_nFocusIndexBody == -1) {
            m_nFocusIndexBody = i;
            if (m_bRowSelection)
                m_pSelectedRows->Select(row);
        }
    }
}

void CSTKReportControl::Populate() {
    // The rows are rebuilt: an open edit ends (committed) first.
    EditItem(nullptr);
    BeginUpdate();
    CSTKReportRow* focused = GetFocusedRow();
    CSTKReportRecord* focusedRecord = focused ? focused->GetRecord() : nullptr;
    // The record must outlive the rows that hold it until the focus returns.
    if (focusedRecord)
        focusedRecord->InternalAddRef();

    m_pSelectedRows->Clear();
    m_nFocusIndexBody = m_nFocusIndexHeaderRecords = m_nFocusIndexFooterRecords = -1;
    m_pVisibleRows->Clear(TRUE);
    m_pTreeRows->Clear(TRUE);
    m_pHeaderRows->Clear(TRUE);
    m_pFooterRows->Clear(TRUE);

    // Virtual mode builds no tree. One row made from the first record serves for all, and the
    // visible rows are told only how many there are.
    if (m_pRecords->IsVirtualMode()) {
        CSTKReportRow* row = CreateRow();
        row->InitRow(this, m_pRecords->GetAt(0));
        row->SetVisible(TRUE);
        m_pVisibleRows->SetVirtualMode(row, m_pRecords->GetCount());
    } else {
        // The order matters: groupTree joins only rows that follow each other, so sorting comes
        // before grouping, and the visible rows are taken from the finished tree.
        BuildTree(m_pTreeRows, nullptr, m_pRecords);
        SortRows(m_pTreeRows);
        const int groups = m_pColumns->GetGroupsOrder()->GetCount();
        if (groups > 0)
            groupTree(groups);
        // Only room set aside in advance. Collapsed or filtered rows need less, and the collection
        // takes what is actually inserted.
        m_pVisibleRows->ReserveSize(m_pRecords->GetCount() + 10 + (groups > 0 ? m_pTreeRows->GetCount() * groups : 0));
        for (int i = 0; i < m_pTreeRows->GetCount(); ++i) {
            CSTKReportRow* row = m_pTreeRows->GetAt(i);
            InsertRow(m_pVisibleRows->GetCount(), row);
        }
        m_pTreeRows->RefreshChildIndices(FALSE);
        restoreFocus(focusedRecord);
        for (int section = 1; section <= 2; ++section) {
            CSTKReportRecords* records = section == 1 ? m_pHeaderRecords : m_pFooterRecords;
            CSTKReportRows* rows = section == 1 ? m_pHeaderRows : m_pFooterRows;
            for (int i = 0; i < records->GetCount(); ++i) {
                CSTKReportRow* row = CreateHeaderFooterRow();
                row->InitRow(this, records->GetAt(i));
                row->SetIndex(i);
                row->SetSection(section);
                row->SetVisible(TRUE);
                rows->Add(row);
            }
        }
    }
    if (focusedRecord)
        focusedRecord->InternalRelease();

    SetGroupCount(m_pColumns->GetGroupsOrder()->GetCount());
    AdjustLayout();
    UpdateScrollBars();
    UpdateFieldChooser();
    // No row has the focus, for instance because the focused record was removed, filtered out or
    // lies under a collapsed row. The report then starts again at the top with its first row.
    if (!GetFocusedRow()) {
        m_nTopRow = 0;
        if (m_pVisibleRows->GetCount() > 0) {
            m_nFocusIndexBody = 0;
            if (m_bRowSelection)
                m_pSelectedRows->Select(m_pVisibleRows->GetAt(0));
        }
    } else {
        EnsureVisible(GetFocusedRow());
    }
    if (!m_pFocusedColumn && m_bCellFocus)
        m_pFocusedColumn = m_pColumns->GetFirstVisibleColumn();
    EndUpdate();
}

// Puts the rows in a new order without making them again, so the tree rows and their expanded
// state stay. The groups are kept and not formed anew; for other group columns or changed records
// Populate is needed. In virtual mode there is no tree to sort, so everything is populated
// instead.
void CSTKReportControl::SortExistingRows() {
    if (IsVirtualMode()) {
        Populate();
        return;
    }
    SortTree(m_pTreeRows);
    CSTKReportRow* focused = GetFocusedRow();
    CSTKReportRecord* focusedRecord = focused ? focused->GetRecord() : nullptr;
    if (focusedRecord)
        focusedRecord->InternalAddRef();
    // The tree holds references of its own, so its rows outlive the emptying of the visible list.
    m_pVisibleRows->Clear(TRUE);
    for (int i = 0; i < m_pTreeRows->GetCount(); ++i)
        InsertRow(m_pVisibleRows->GetCount(), m_pTreeRows->GetAt(i));
    m_pTreeRows->RefreshChildIndices(FALSE);
    m_nFocusIndexBody = -1;
    restoreFocus(focusedRecord);
    if (focusedRecord)
        focusedRecord->InternalRelease();
    SetGroupCount(m_pColumns->GetGroupsOrder()->GetCount());
    AdjustLayout();
    RequestRedraw();
}

// Answers how many visible rows were added: the row and whatever lies below it as far as it is
// expanded. Indices are left to the caller, who has restoreFocus or RenumberRows set them.
int CSTKReportControl::InsertRow(int index, CSTKReportRow* row) {
    row->InternalAddRef();
    m_pVisibleRows->InsertAt(index, row);
    row->SetVisible(TRUE);
    if (row->IsExpanded() && row->HasChildren())
        return InsertChildRows(index, row) + 1;
    return 1;
}

// The index is the position of the row itself, and the children follow it. For a row at 4 with two
// children, the first of them expanded with one child, the first goes to 5 and its child to 6, so
// the second goes to 7 and the answer is 3.
int CSTKReportControl::InsertChildRows(int index, CSTKReportRow* row) {
    if (!row->HasChildren())
        return 0;
    int at = index;
    CSTKReportRows* children = row->GetChildRows();
    for (int i = 0; i < children->GetCount(); ++i) {
        CSTKReportRow* child = children->GetAt(i);
        child->SetTreeDepth(row->GetTreeDepth() + 1);
        // Children of a group row lie one group level deeper, while children of a record stay on
        // its level. Both values come from the parent, so parents have to be set before their
        // children.
        child->SetGroupLevel(row->IsGroupRow() ? row->GetGroupLevel() + 1 : row->GetGroupLevel());
        at += InsertRow(at + 1, child);
    }
    return at - index;
}

// Selection and focus behind the row are moved down by the number of rows inserted. If the row at
// 2 brings in three rows, a focus at 5 moves to 8, while a focus on the row itself stays.
int CSTKReportControl::ExpandRow(CSTKReportRow* row) {
    const int index = row->GetIndex();
    const int count = InsertChildRows(index, row);
    if (count > 0) {
        m_pSelectedRows->OnExpanded(index, count);
        if (m_nFocusIndexBody > index)
            m_nFocusIndexBody += count;
    }
    return count;
}

// The descendants stand directly behind their row, so the removal ends at the first row that is
// none. The position stays at index + 1 because the following rows move up. An index of -1 marks a
// row as not among the visible ones.
void CSTKReportControl::CollapseRow(CSTKReportRow* row) {
    const int index = row->GetIndex();
    int removed = 0;
    while (CSTKReportRow* next = m_pVisibleRows->GetAt(index + 1)) {
        if (!next->IsChildOf(row))
            break;
        next->SetIndex(-1);
        next->SetVisible(FALSE);
        m_pVisibleRows->RemoveAt(index + 1);
        ++removed;
    }
    if (removed > 0) {
        m_pSelectedRows->OnCollapsed(index, removed);
        // A focus inside the collapsed part falls back to the row itself, and one behind it moves
        // up. With the row at 2 and three rows removed, a focus at 4 becomes max(2, 1) = 2, and
        // one at 8 becomes 5.
        if (m_nFocusIndexBody >= index + 1)
            m_nFocusIndexBody = std::max(index, m_nFocusIndexBody - removed);
    }
}

// While updates are locked the work is only noted down. EndUpdate then does it forwards and with
// the scroll bars, whatever this call asked for.
void CSTKReportControl::RenumberRows(BOOL adjustLayout, BOOL reverseOrder) {
    if (m_nLockUpdateCount > 0) {
        m_bRenumberPending = TRUE;
        return;
    }
    const int count = m_pVisibleRows->GetCount();
    for (int n = 0; n < count; ++n) {
        // After an insertion the indices grow, so the last row must change first: with rows 3 and
        // 4 becoming 4 and 5, row 4 has to leave its index before row 3 takes it. After a removal
        // the indices shrink, and the forward order does the same.
        const int i = reverseOrder ? count - 1 - n : n;
        CSTKReportRow* row = m_pVisibleRows->GetAt(i);
        if (row->GetIndex() == i)
            continue;
        // A selected row is taken out under its old index and put back under the new one, so that
        // the selection follows the change.
        const bool selected = m_pSelectedRows->Contains(row);
        if (selected)
            m_pSelectedRows->Remove(row);
        row->SetIndex(i);
        if (selected)
            m_pSelectedRows->Add(row);
    }
    if (adjustLayout)
        UpdateScrollBars();
}

// A record without an item for the group column gets a group with an empty caption, as in
// groupTree.
CSTKReportRow* CSTKReportControl::makeGroupRow(CSTKReportRecord* record, int level) {
    CSTKReportColumn* column = m_pColumns->GetGroupsOrder()->GetAt(level);
    CSTKReportRecordItem* item = record->GetItem(column);
    auto* group = static_cast<CSTKReportGroupRow*>(CreateGroupRow());
    group->InitRow(this, nullptr);
    group->SetCaption(item ? item->GetGroupCaption(column) : win::CString());
    group->SetGroupLevel(level);
    return group;
}

// Finds the visible position behind the row and everything below it: the next visible sibling, or
// failing that the one of the nearest ancestor that has any. For the last child of a group this is
// the following group. Without such a row it is the end of the list.
int CSTKReportControl::visibleIndexAfter(CSTKReportRow* row) const {
    for (CSTKReportRow* r = row; r; r = r->GetParentRow())
        if (CSTKReportRow* next = r->GetNextSiblingRow())
            if (next->IsVisible() && next->GetIndex() >= 0)
                return next->GetIndex();
    return m_pVisibleRows->GetCount();
}

// Puts the record into its collection, the tree and, if its ancestors are expanded, the visible
// rows, and then does the same for its children. The row index counts only below a parent record;
// at the top level the place comes from FindInsertionPos. A collection that does not hold the
// record yet takes over the caller's reference.
void CSTKReportControl::AddRecordInPlace(CSTKReportRecord* record, CSTKReportRecord* parentRecord, int rowIndex) {
    if (!record)
        return;
    CSTKReportRecords* collection = parentRecord ? parentRecord->GetChildRecords() : m_pRecords;
    // Child records reached by the recursion at the end are in their collection already and must
    // not be added again.
    if (record->GetRecords() != collection)
        collection->Add(record);
    CSTKReportRow* parentRow = parentRecord ? m_pTreeRows->FindInTree(parentRecord) : nullptr;
    // The children of a record without a row are not shown, as in Populate.
    if (parentRecord && !parentRow)
        return;
    CSTKReportRow* row = CreateRow();
    row->InitRow(this, record);
    CSTKReportRow* first = row;  // the top of what is new in the tree
    BOOL insertAfter = FALSE;
    CSTKReportRow* before = nullptr;
    const int groups = m_pColumns->GetGroupsOrder()->GetCount();
    auto insertInto = [](CSTKReportRows* rows, CSTKReportRow* parent, int at, CSTKReportRow* child) {
        rows->InsertAt(at, child);
        child->SetParentRow(parent);
        rows->RefreshChildIndices(TRUE);
    };
    if (parentRow) {
        CSTKReportRows* children = parentRow->GetChildRows();
        // A negative index, or one beyond the end, means the end.
        const int at = rowIndex < 0 || rowIndex > children->GetCount() ? children->GetCount() : rowIndex;
        row->SetTreeDepth(parentRow->GetTreeDepth() + 1);
        row->SetGroupLevel(parentRow->GetGroupLevel());
        insertInto(children, parentRow, at, row);
    } else if (groups == 0) {
        // The row found is the neighbour in the present order, and insertAfter tells on which side
        // of it the new row belongs. Null means the end.
        before = m_pTreeRows->FindInsertionPos(row, insertAfter);
        const int at = before ? before->GetChildIndex() + (insertAfter ? 1 : 0) : m_pTreeRows->GetCount();
        insertInto(m_pTreeRows, nullptr, at, row);
    } else {
        before = m_pTreeRows->FindInsertionPos(row, insertAfter);
        if (!before || before->IsGroupRow()) {
            // New group rows from the level of the group found (all levels
            // at the end), each under the one before, the record row last.
            const int level = before ? before->GetGroupLevel() : 0;
            CSTKReportRows* rows = before ? before->GetParentRows() : m_pTreeRows;
            CSTKReportRow* parent = before ? before->GetParentRow() : nullptr;
            // With two group levels and an inner group found, which has level 1, one new group is
            // made beside it under the same parent. With an outer group found, both levels are
            // made.
            first = makeGroupRow(record, level);
            insertInto(rows, parent, before ? before->GetChildIndex() : rows->GetCount(), first);
            first->SetVisible(parent ? parent->IsExpanded() : TRUE);
            CSTKReportRow* last = first;
            for (int j = level + 1; j < groups; ++j) {
                CSTKReportRow* group = makeGroupRow(record, j);
                last->AddChild(group);
                last = group;
            }
            last->AddChild(row);
        } else {
            CSTKReportRow* group = before->GetParentRow();
            CSTKReportRows* rows = before->GetParentRows();
            insertInto(rows, group, before->GetChildIndex() + (insertAfter ? 1 : 0), row);
            row->SetVisible(group ? group->IsExpanded() : TRUE);
        }
    }
    // Into the visible rows when every ancestor is expanded.
    bool shown = true;
    // The topmost new row is enough here, because InsertRow brings in what lies below it as far as
    // it is expanded.
    for (CSTKReportRow* a = first->GetParentRow(); a && shown; a = a->GetParentRow())
        shown = a->IsExpanded();
    if (shown) {
        int depth = 0, level = 0;
        if (CSTKReportRow* parent = first->GetParentRow()) {
            depth = parent->GetTreeDepth() + 1;
            level = parent->IsGroupRow() ? parent->GetGroupLevel() + 1 : parent->GetGroupLevel();
        }
        first->SetTreeDepth(depth);
        first->SetGroupLevel(first->IsGroupRow() ? first->GetGroupLevel() : level);
        // A row that goes directly before a visible sibling takes over that sibling's index. In
        // other cases it goes to the index of the next visible row behind it in the tree.
        const int at =
            before && !insertAfter && before->GetIndex() >= 0 && first->GetParentRow() == before->GetParentRow()
                ? before->GetIndex()
                : visibleIndexAfter(first);
        InsertRow(at, first);
        // The rows behind have moved down, so they are renumbered from the end.
        RenumberRows(FALSE, TRUE);
    }
    // Only now can the children follow, since each call looks up the row just added as its parent
    // row.
    if (record->HasChildren()) {
        CSTKReportRecords* children = record->GetChildRecords();
        for (int i = 0; i < children->GetCount(); ++i)
            AddRecordInPlace(children->GetAt(i), record, -1);
    }
}

// Takes out the rows of the child records first, then the record's own row, then group rows that
// have become empty. The record leaves its collection only if removeFromParent is set.
BOOL CSTKReportControl::RemoveRecordInPlace(CSTKReportRecord* record, BOOL adjustLayout, BOOL removeFromParent) {
    if (!record || !m_pRecords)
        return FALSE;
    if (record->HasChildren()) {
        CSTKReportRecords* children = record->GetChildRecords();
        // Child records lose only their rows and stay in the parent's collection, so the subtree
        // remains whole and RepositionRecord can add it again.
        for (int i = children->GetCount(); i-- > 0;)
            RemoveRecordInPlace(children->GetAt(i), adjustLayout, FALSE);
    }
    BOOL result = FALSE;
    CSTKReportRow* row = m_pTreeRows->FindInTree(record);
    CSTKReportRows* lost = nullptr;
    // After the record's row the loop climbs to each group row that has just lost its last child,
    // so that no empty group is left.
    while (row) {
        // Keeps the row alive while both collections give it up, since it is still used after
        // that.
        row->InternalAddRef();
        if (m_pSelectedRows->Contains(row))
            m_pSelectedRows->Remove(row);
        CSTKReportRow* parent = row->GetParentRow();
        lost = row->GetParentRows();
        if (lost)
            lost->Remove(row);
        if (m_pVisibleRows->Remove(row) != -1) {
            row->SetIndex(-1);
            row->SetVisible(FALSE);
        }
        row->InternalRelease();
        result = TRUE;
        row = parent && parent->IsGroupRow() && !parent->HasChildren() ? parent : nullptr;
    }
    // Only the collection where the climb ended still has rows whose indices may have changed.
    // Those passed on the way are empty.
    if (lost)
        lost->RefreshChildIndices(TRUE);
    // This may give up the last reference to the record, so the record is not used after this
    // point.
    if (removeFromParent && record->GetRecords())
        result = record->GetRecords()->Remove(record) != -1;
    // Brings a focus behind the end back to the last row. When no rows are left this gives -1,
    // which means no focus.
    if (m_nFocusIndexBody >= m_pVisibleRows->GetCount())
        m_nFocusIndexBody = m_pVisibleRows->GetCount() - 1;
    if (result)
        RenumberRows(adjustLayout, FALSE);
    return result;
}

// A record row removes its record from the report along with the row. A group row removes all it
// contains, and goes itself when RemoveRecordInPlace takes its last child, which is why it is held
// by an extra reference during the loop.
BOOL CSTKReportControl::RemoveRowInPlace(CSTKReportRow* row, BOOL adjustLayout) {
    if (!row)
        return FALSE;
    if (!row->IsGroupRow())
        return RemoveRecordInPlace(row->GetRecord(), adjustLayout, TRUE);
    row->InternalAddRef();
    while (row->HasChildren()) {
        CSTKReportRows* children = row->GetChildRows();
        const int before = children->GetCount();
        RemoveRowInPlace(children->GetAt(before - 1), adjustLayout);
        // If the number of children did not go down, the last one cannot be removed, and going on
        // would never end.
        if (children->GetCount() == before)
            break;
    }
    row->InternalRelease();
    return TRUE;
}

void CSTKReportControl::RepositionRecord(CSTKReportRecord* record, BOOL updateChildren) {
    if (!record)
        return;
    CSTKReportRecord* owner = record->GetRecords() ? record->GetRecords()->GetOwnerRecord() : nullptr;
    // A child record keeps its place unless the caller asks for children to be moved as well; a
    // repaint is then enough.
    if (owner && !updateChildren) {
        RequestRedraw();
        return;
    }
    // Holds the record while it is out of its collection, because the removal may release the last
    // reference to it.
    record->TreeAddRef();
    CSTKReportRow* row = m_pTreeRows->FindInTree(record);
    // This index brings a child record back to its old place. A top-level record ignores it and is
    // placed by the present order.
    const int index = row ? row->GetChildIndex() : -1;
    RemoveRecordInPlace(record, FALSE, TRUE);
    // The collection takes over a reference of its own; the tree's extra
    // references go below.
    record->InternalAddRef();
    AddRecordInPlace(record, owner, index);
    record->TreeRelease();
}

void CSTKReportControl::ExpandAll() {
    BeginUpdate();
    // From the end, because expanding a row inserts rows behind it, and the indices still to come
    // stay valid. The rows that appear on the way are not expanded in turn.
    for (int i = m_pVisibleRows->GetCount(); i-- > 0;)
        m_pVisibleRows->GetAt(i)->SetExpanded(TRUE);
    EndUpdate();
    EnsureVisible(GetFocusedRow());
}

void CSTKReportControl::CollapseAll() {
    BeginUpdate();
    // From the end, so that inner rows are collapsed before the rows that contain them, and only
    // positions already passed are removed.
    for (int i = m_pVisibleRows->GetCount(); i-- > 0;)
        if (CSTKReportRow* row = m_pVisibleRows->GetAt(i))
            row->SetExpanded(FALSE);
    EndUpdate();
    EnsureVisible(GetFocusedRow());
}

// Empties the body only; the header and footer records and their rows stay. With FALSE the scroll
// bars and the repaint are left to the caller.
void CSTKReportControl::ClearContent(BOOL updateControl) {
    m_pVisibleRows->Clear(TRUE);
    m_pTreeRows->Clear(TRUE);
    m_pSelectedRows->Clear();
    m_nFocusIndexBody = m_nFocusIndexHeaderRecords = m_nFocusIndexFooterRecords = -1;
    m_pRecords->RemoveAll();
    if (updateControl) {
        SetGroupCount(m_pColumns->GetGroupsOrder()->GetCount());
        UpdateScrollBars();
        RequestRedraw();
    }
}

// Settings.

void CSTKReportControl::DoPropExchange(CSTKPropExchange* px) {
    if (!px)
        return;
    const BOOL loading = px->IsLoading();
    // Exchanged through copies, so that on a load the frozen column count takes effect only after
    // the columns have been read, and then through its setter.
    BOOL showGroupBox = m_bShowGroupBox;
    int frozen = m_nFreezeColumnsCount;
    try {
        // The schema is exchanged first, because its number decides below whether the two
        // scrolling values are in the store.
        px->ExchangeSchema();
        {
            CSTKPropExchangeSection columns(px->GetSection("Columns"));
            m_pColumns->DoPropExchange(columns.get());
        }
        PX_Bool(px, "ShowGroupBox", showGroupBox, FALSE);
        PX_Int(px, "FreezeColumnsCount", frozen, 0);
        // A store with a lower schema does not have these two values, and the members then keep
        // what they hold.
        if (px->GetSchema() >= 23) {
            PX_Bool(px, "FullColumnScrolling", m_bFullColumnScrolling, FALSE);
            PX_Int(px, "HScrollStep", m_nHScrollStep, 7);
        }
        CSTKPropExchangeSection header(px->GetSection("Header"));
        m_pHeader->DoPropExchange(header.get());
    } catch (win::CArchiveException* e) {
        // A damaged store ends the load; what was read stays.
        e->Delete();
    }
    // What follows puts loaded values into effect, also after a load that broke off, so the
    // control fits whatever was read by then.
    if (!loading)
        return;
    // Stored numbers from outside: a step of at least one pixel, frozen
    // columns counted as the control counts them.
    m_nHScrollStep = std::max(1, std::min(m_nHScrollStep, 32000));
    m_bShowGroupBox = showGroupBox;
    SetFreezeColumnsCount(frozen);
    m_pHeader->SetAutoColumnSizing(m_pHeader->IsAutoColumnSizing());
    AdjustLayout();
    m_pHeader->OnColumnsChanged();
    // Comes last, because the rows are built from the loaded sort and group orders.
    Populate();
}

// The archive's direction decides whether the settings are saved or loaded.
void CSTKReportControl::SerializeState(win::CArchive& archive) {
    CSTKPropExchangeArchive px(archive);
    DoPropExchange(&px);
}

}  // namespace VNT
