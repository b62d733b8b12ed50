/*
 * Works an editable report through scripted input and direct messages, from sorting, grouping,
 * selecting and editing to resizing, saved settings, a combo button and a header tip, adding facts
 * on the way. EditSceneReport keeps each notification code on its way to the owner, and take()
 * filters and empties that record. The main steps share one report and build on each other: the
 * row the selection ends on is the one edited, and the grouping is still there when settings are
 * saved. Scripted input acts in screen.run(), a sent message at once.
 */
#include "ReportEditScene.h"

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/control/ReportInplaceEdit.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"

#include <cstdlib>
#include <string>

namespace VNT::Probe {

namespace {

using namespace win;

// The virtual key code of F2.
constexpr int kEditSceneF2 = 0x71;

// A report that keeps the codes it sends its owner.
class EditSceneReport : public CSTKReportControl {
public:
    LRESULT NotifyOwner(int code, NMHDR* header) override {
        // Recorded before it is passed on, so a notification sent while the owner handles this one
        // comes after it.
        codes.push_back(code);
        return CSTKReportControl::NotifyOwner(code, header);
    }
    // The codes heard since the last call that are among `wanted`.
    std::string take(std::initializer_list<int> wanted) {
        // Codes come out in the order heard, not in the order of wanted, each with a space before
        // it. An empty wanted list matches nothing and so just empties the record.
        std::string out;
        for (int code : codes)
            for (int w : wanted)
                if (code == w)
                    out += " " + std::to_string(code);
        // Codes that were not wanted go too and cannot be asked for later.
        codes.clear();
        return out;
    }
    std::vector<int> codes;
};

// Everything follows from i, so each run shows the same data. For i = 5: "Asset 5", "Image", 6
// June 2026 09:05, unchecked because 5 % 3 is 2, and an empty note.
CSTKReportRecord* editSceneRecord(int i) {
    static const char* const kinds[] = {"Document", "Image", "Script", "Sound"};
    auto* record = new CSTKReportRecord;
    record->AddItem(new CSTKReportRecordItemText(("Asset " + std::to_string(i)).c_str()));
    record->AddItem(new CSTKReportRecordItemText(kinds[i % 4]));
    // The day runs from 1 to 28, so it exists in whichever month it meets.
    record->AddItem(new CSTKReportRecordItemDateTime(COleDateTime(2026, 1 + i % 12, 1 + i % 28, 9, i % 60, 0)));
    auto* done = new CSTKReportRecordItemText("");
    done->HasCheckbox(TRUE);
    done->SetChecked(i % 3 == 0);
    record->AddItem(done);
    record->AddItem(new CSTKReportRecordItemText(""));
    return record;
}

POINT editSceneCentre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// A grouping click, in a report that shows items in groups.
void groupingClick(CWnd& owner, std::vector<std::string>* facts) {
    EditSceneReport groups;
    groups.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 200}, &owner, 2);
    groups.AddColumnObject(new CSTKReportColumn(0, "Name", 150, FALSE));
    groups.AddColumnObject(new CSTKReportColumn(1, "Kind", 150, FALSE));
    for (int i = 0; i < 6; ++i)
        groups.AppendRecord(editSceneRecord(i));
    groups.GetReportHeader()->m_bShowItemsInGroups = TRUE;
    groups.Populate();
    groups.AdjustLayout();
    // Drops the codes sent while the report was filled, so that only the click's are reported.
    groups.codes.clear();
    // Sent to the window itself: the scene's big report lies over it.
    const POINT p = editSceneCentre(groups.GetColumns()->GetAt(1)->GetRect());
    // The y goes in the high word and x in the low one: (225, 10) packs to 0x000A00E1.
    const LPARAM at = static_cast<LPARAM>((p.y << 16) | (p.x & 0xFFFF));
    groups.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    groups.SendMessage(WM_LBUTTONUP, 0, at);
    facts->push_back("group-notify" + groups.take({kSTKReportNotifySortOrderChanging, kSTKReportNotifySortOrderChanged,
                                                   kSTKReportNotifyColumnOrderChanged}));
    groups.DestroyWindow();
}

// Ten rows of which five fit: PageDown from 0 and from 8.
void pageDown(CWnd& owner, uitest::Screen& screen, std::vector<std::string>* facts) {
    EditSceneReport pages;
    pages.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 300}, &owner, 3);
    pages.AddColumnObject(new CSTKReportColumn(0, "Name", 150, FALSE));
    for (int i = 0; i < 10; ++i)
        pages.AppendRecord(editSceneRecord(i));
    pages.Populate();
    pages.AdjustLayout();
    // The row height is asked of the report, not assumed, so the size below follows the font in
    // use.
    const int rowHeight = pages.GetRowsHeight(pages.GetRows(), 300, 0);
    RECT client{};
    GetClientRect(pages.GetSafeHwnd(), &client);
    const RECT body = pages.GetBodyArea();
    // The new height is what lies above the body, five rows, and what lies below the body. With a
    // body top of 20, rows of 18 and nothing below, that is 20 + 90 + 0 = 110.
    SetWindowPos(pages.GetSafeHwnd(), nullptr, 0, 0, 300, body.top + 5 * rowHeight + (client.bottom - body.bottom),
                 SWP_NOZORDER);
    std::string line = "pagedown";
    // From 0 there is a page of rows to move over; from 8 only row 9 is left, which tries the end
    // of the list.
    for (int from : {0, 8}) {
        pages.SetFocusedRow(pages.GetRows()->GetAt(from), FALSE);
        // The key goes to the window with the focus, so this report takes it; the scene hands it
        // back afterwards.
        SetFocus(pages.GetSafeHwnd());
        screen.script().key(VK_NEXT);
        screen.run();
        line += " " + std::to_string(from) + "=" + std::to_string(pages.GetFocusIndex(0));
    }
    facts->push_back(line);
    pages.DestroyWindow();
}

// The view's settings saved and loaded into a fresh report of the same
// columns.
void settingsRoundTrip(EditSceneReport& report, CSTKReportColumns* columns, std::vector<std::string>* facts) {
    CMemFile file;
    CArchive store(&file, CArchive::store);
    report.SerializeState(store);
    // Closing writes out what the archive still buffers; without it the load could find the state
    // cut short.
    store.Close();
    // Writing leaves the position at the end, and the load has to start at the first byte.
    file.SeekToBegin();
    CArchive load(&file, CArchive::load);
    EditSceneReport copy;
    int i = 0;
    for (const char* caption : {"Name", "Kind", "Date", "Done", "Note"}) {
        // Same item indexes as the scene's report but widths of 100 instead of 170 and 130, and no
        // sorting or grouping. A match below therefore comes from the loaded state.
        copy.AddColumnObject(new CSTKReportColumn(i, caption, 100, i == 0 || i == 4));
        ++i;
    }
    copy.SerializeState(load);
    bool same = copy.IsGroupBoxVisible() == report.IsGroupBoxVisible();
    // Compared position by position, so a changed column order counts as a difference as well.
    for (int c = 0; c < columns->GetCount(); ++c) {
        CSTKReportColumn* mine = columns->GetAt(c);
        CSTKReportColumn* theirs = copy.GetColumns()->GetAt(c);
        same = same && mine->GetItemIndex() == theirs->GetItemIndex() && mine->GetWidth() == theirs->GetWidth() &&
               mine->IsVisible() == theirs->IsVisible();
    }
    for (CSTKReportColumnOrder* order : {columns->GetSortOrder(), columns->GetGroupsOrder()}) {
        CSTKReportColumnOrder* other =
            order == columns->GetSortOrder() ? copy.GetColumns()->GetSortOrder() : copy.GetColumns()->GetGroupsOrder();
        // The counts are compared first, so that GetAt(k) stays inside both lists; the loop ends
        // at the first difference.
        same = same && order->GetCount() == other->GetCount();
        for (int k = 0; same && k < order->GetCount(); ++k)
            same = order->GetAt(k)->GetItemIndex() == other->GetAt(k)->GetItemIndex();
    }
    facts->push_back(same ? "settings restored" : "settings differ");
}

// A combo button in the focused Note cell: F2 shows it, a press tells
// the owner (-58) and opens the constraint list; Escape closes it.
void comboButton(EditSceneReport& report, uitest::Screen& screen, std::vector<std::string>* facts) {
    CSTKReportRow* focused = report.GetFocusedRow();
    // Item 4 is the Note cell. Without a focused row, or with one that has no record, note is null
    // and the fact reads "button none".
    CSTKReportRecordItem* note = focused && focused->GetRecord() ? focused->GetRecord()->GetItem(4) : nullptr;
    std::string line = "button none";
    if (note) {
        CSTKReportRecordItemEditOptions* options = note->GetEditOptions(nullptr);
        options->AddComboButton();
        options->AddConstraint("draft", 1);
        options->AddConstraint("final", 2);
        // Called only to drop the codes of earlier steps.
        report.take({});
        screen.script().key(kEditSceneF2);
        screen.run();
        const int buttons = report.GetInplaceButtonCount();
        if (buttons > 0) {
            // Sent straight to the button's window, so it does not matter where on the screen the
            // button lies.
            report.GetInplaceButton(0)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
            report.GetInplaceButton(0)->SendMessage(WM_LBUTTONUP, 0, 0);
        }
        line = "button" + report.take({kSTKReportNotifyInplaceButtonDown}) + " buttons=" + std::to_string(buttons) +
               " list=" + (report.GetInplaceList()->IsOpen() ? "open" : "closed");
        // The list's state is already in line. The list and then the edit are ended, so that
        // neither stays open for the steps that follow.
        report.GetInplaceList()->Cancel();
        report.EditItem(nullptr);
    }
    facts->push_back(line);
}

// The header's tip over "Date".
void headerTip(EditSceneReport& report, CSTKReportColumns* columns, std::vector<std::string>* facts) {
    TOOLINFO info{};
    // Find() goes by item index, which stays with a column, whereas GetAt() goes by its present
    // position.
    const POINT date = editSceneCentre(columns->Find(2)->GetRect());
    // The column rectangle does not include scrolling, so the horizontal offset is taken off to
    // get a client position. A result of -1 means there is no tip there.
    const bool tip = report.OnToolHitTest(CPoint(date.x - report.GetHorizontalOffset(), date.y), &info) != -1;
    facts->push_back(std::string("tip \"") + (tip && info.lpszText ? info.lpszText : "") + "\"");
    // The hit test hands over text that the caller must free. On a miss the pointer is still null
    // from the initialiser, which free() accepts.
    std::free(info.lpszText);
}

}  // namespace

bool runReportEditScene(std::vector<std::string>* facts, PixelBuffer* pixels) {
    uitest::Screen screen(SIZE{900, 560});
    const char* cls = AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_3DFACE));
    CWnd owner;
    owner.CreateEx(0, cls, "report-edit", WS_POPUP | WS_VISIBLE, 20, 20, 860, 500, nullptr, nullptr);
    EditSceneReport report;
    if (!owner.GetSafeHwnd() || !report.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, RECT{10, 10, 850, 490}, &owner, 1)) {
        facts->push_back("the scene's windows cannot be made");
        return false;
    }
    int index = 0;
    for (const char* caption : {"Name", "Kind", "Date", "Done", "Note"}) {
        // Name and Note may be resized by the user.
        report.AddColumnObject(new CSTKReportColumn(index, caption, index == 0 ? 170 : 130, index == 0 || index == 4));
        ++index;
    }
    // Widths stay as given, so the drag and best fit further down change only the column they act
    // on.
    report.GetReportHeader()->SetAutoColumnSizing(FALSE);
    for (int i = 0; i < 40; ++i)
        report.AppendRecord(editSceneRecord(i));
    report.m_bCellFocus = TRUE;
    report.m_bBodyEditable = TRUE;
    // Clicks should only move the focus and selection here; an edit starts with F2.
    report.m_bEditOnSingleClick = FALSE;
    report.Populate();
    report.ShowGroupBox(TRUE);
    // Lets the windows settle before positions are read, as the click points below are worked out
    // when they are queued.
    screen.run();
    UpdateWindow(report.GetSafeHwnd());
    HWND hwnd = report.GetSafeHwnd();
    CSTKReportColumns* columns = report.GetColumns();
    // Gathers the checks that have no fact of their own. Once false it stays false, and the scene
    // reports "skeleton-steps" instead of "no-skeletons".
    bool whole = true;

    // Sort: click "Name", Shift-click "Date".
    screen.script().click(hwnd, editSceneCentre(columns->GetAt(0)->GetRect()));
    // With Shift held, "Date" joins "Name" in the sort order instead of replacing it.
    screen.script().keyDown(VK_SHIFT).click(hwnd, editSceneCentre(columns->GetAt(2)->GetRect())).keyUp(VK_SHIFT);
    screen.run();
    std::string sort;
    for (int i = 0; i < columns->GetSortOrder()->GetCount(); ++i)
        sort += (i ? "+" : "") + columns->GetSortOrder()->GetAt(i)->GetCaption().str();
    facts->push_back("sort " + sort);

    // Drag "Kind" into the group-by box.
    const POINT kind = editSceneCentre(columns->GetAt(1)->GetRect());
    const RECT box = report.GetGroupBoxArea();
    // The short first move, 10 right and 4 up, begins the drag near the header before the pointer
    // goes to the box.
    screen.script().move(hwnd, kind).down().move(hwnd, POINT{kind.x + 10, kind.y - 4});
    screen.script().move(hwnd, POINT{box.right - 60, (box.top + box.bottom) / 2}).up();
    screen.run();
    // The box must hold exactly one column, and it must be the very object that was dragged.
    whole =
        whole && columns->GetGroupsOrder()->GetCount() == 1 && columns->GetGroupsOrder()->GetAt(0) == columns->GetAt(1);
    UpdateWindow(hwnd);

    groupingClick(owner, facts);

    // Click row 3 in the Note column, then Shift+Down twice.
    InvalidateRect(hwnd, nullptr, FALSE);
    // Repainted now that grouping has changed the rows, since the rectangle of row 3 is read next.
    UpdateWindow(hwnd);
    CSTKReportRow* row3 = report.GetRows()->GetAt(3);
    const RECT note = columns->GetAt(4)->GetRect();
    // The column's x is turned into a client position by the horizontal offset; the row's y is
    // used as it is.
    const POINT at{(note.left + note.right) / 2 - report.GetHorizontalOffset(),
                   (row3->GetRect().top + row3->GetRect().bottom) / 2};
    screen.script().click(hwnd, at);
    // The click selects one row and each Shift+Down adds the next, so rows 3 to 5 are expected.
    screen.script().keyDown(VK_SHIFT).key(VK_DOWN).key(VK_DOWN).keyUp(VK_SHIFT);
    screen.run();
    std::string selection;
    // The end index is exclusive, hence the - 1: a block [3,6) is written "3..5".
    for (const auto& block : report.GetSelectedRows()->GetBlocks())
        selection += (selection.empty() ? "" : ",") + std::to_string(block.nIndexBegin) + ".." +
                     std::to_string(block.nIndexEnd - 1);
    facts->push_back("selection " + selection);

    pageDown(owner, screen, facts);

    // F2, "xyz", Enter on the focused (empty) Note cell.
    SetFocus(hwnd);
    report.codes.clear();
    // The row the Shift+Down steps ended on. Its Note item is kept, so that the value can be read
    // after the edit.
    CSTKReportRow* focused = report.GetFocusedRow();
    CSTKReportRecordItem* item = focused && focused->GetRecord() ? focused->GetRecord()->GetItem(4) : nullptr;
    screen.script().key(kEditSceneF2);
    // Tested between F2 and the typing, because Enter has ended the edit by the time run()
    // returns.
    screen.script().call([&] { whole = whole && report.IsEditing(); }, "editing");
    screen.script().chars("xyz").key(VK_RETURN);
    screen.run();
    const std::initializer_list<int> editCodes = {kSTKReportNotifyRequestEdit, kSTKReportNotifyBeginEdit,
                                                  kSTKReportNotifyValueChanged, kSTKReportNotifyEditCanceled};
    facts->push_back("edit" + report.take(editCodes) + " value=" + (item ? item->GetCaption(nullptr).str() : "none"));

    // F2, "q", Escape: the text comes back and nothing changes.
    screen.script().key(kEditSceneF2).chars("q").key(VK_ESCAPE);
    screen.run();
    std::string escape = report.take(editCodes);
    // take() puts a space before each code, so the prefix begins with one too. When the codes
    // start with these two, only what follows is reported; otherwise the whole list stays, so an
    // unexpected order shows in the fact.
    const std::string prefix = " -62 -78";
    if (escape.compare(0, prefix.size(), prefix) == 0)
        escape = escape.substr(prefix.size());
    facts->push_back("escape" + escape);
    // The cell must still hold "xyz" from the edit before, which shows that Escape threw the "q"
    // away.
    whole = whole && !report.IsEditing() && item && item->GetCaption(nullptr).str() == "xyz";
    facts->push_back(whole ? "no-skeletons" : "skeleton-steps");

    // The "Note" divider dragged 30 pixels right (the tracker takes the
    // queued move and release), then a double click on the "Name" divider
    // fits that column to its caption and items.
    auto lparamAt = [](POINT p) { return static_cast<LPARAM>((p.y << 16) | (p.x & 0xFFFF)); };
    // One pixel inside the column's right edge and halfway down the header, in client coordinates:
    // a right edge of 300 scrolled by 20 gives x = 279.
    auto dividerOf = [&](CSTKReportColumn* column) {
        const RECT r = column->GetRect();
        return POINT{r.right - report.GetHorizontalOffset() - 1, (r.top + r.bottom) / 2};
    };
    CSTKReportColumn* noteColumn = columns->Find(4);
    const int noteBefore = noteColumn->GetWidth();
    const POINT noteDivider = dividerOf(noteColumn);
    report.SendMessage(WM_MOUSEMOVE, 0, lparamAt(noteDivider));
    // The move and the release must be queued before the press is sent, because that call does not
    // return until the tracker has had its release.
    PostMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, lparamAt(POINT{noteDivider.x + 30, noteDivider.y}));
    PostMessage(hwnd, WM_LBUTTONUP, 0, lparamAt(POINT{noteDivider.x + 30, noteDivider.y}));
    report.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lparamAt(noteDivider));
    facts->push_back("resize Note " + std::to_string(noteBefore) + "->" + std::to_string(noteColumn->GetWidth()));
    CSTKReportColumn* name = columns->Find(0);
    name->SetBestFitMode(1);
    const int nameBefore = name->GetWidth();
    const POINT nameDivider = dividerOf(name);
    report.SendMessage(WM_MOUSEMOVE, 0, lparamAt(nameDivider));
    report.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, lparamAt(nameDivider));
    facts->push_back("bestfit Name " + std::to_string(nameBefore) + "->" + std::to_string(name->GetWidth()));

    // Comes after the sorting, grouping and resizing, so the saved state holds more than a new
    // report's defaults.
    settingsRoundTrip(report, columns, facts);

    // Comes after the plain text edits, because it gives the focused Note cell a combo button and
    // a list of constraints.
    comboButton(report, screen, facts);

    headerTip(report, columns, facts);

    // The child windows have changed since the owner was last painted, so all is drawn afresh
    // before the snapshot.
    InvalidateRect(owner.GetSafeHwnd(), nullptr, TRUE);
    screen.run();
    UpdateWindow(owner.GetSafeHwnd());
    UpdateWindow(hwnd);
    *pixels = uitest::Screen::snapshot(owner.GetSafeHwnd());
    // Takes the report's window with it as its child, so the snapshot has to be made first.
    owner.DestroyWindow();
    return true;
}

}  // namespace VNT::Probe
