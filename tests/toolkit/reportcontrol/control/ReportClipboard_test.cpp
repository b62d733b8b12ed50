// The report's clipboard and record dragging: copied text per selection and
// column visibility, the records format's round trip and its refusal of
// foreign data, pasting text, the owner's hooks, Cut that never loses records
// whose copy failed, virtual mode, and a drag of records from one report to
// another on the headless screen.
#include "toolkit/reportcontrol/control/ReportControl.h"

#include "platform/mfc/collections/TypedCollections.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/reportcontrol/ReportFixture.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// Hears the copy hooks: -65 may drop every record; -64 may supply one.
class ClipReport : public reporttest::Report {
public:
    using reporttest::Report::Report;
    // Every code is logged before it is answered, so a refused action still shows in the list. The
    // three switches answer in place of the base class: 1 skips a record being pasted or a line
    // being copied, and -1 refuses a drop. With all switches off the base class decides.
    LRESULT NotifyOwner(int code, NMHDR* header) override {
        codes.push_back(code);
        if (code == kSTKReportNotifyBeforePasteRecord && dropPasted)
            return 1;
        if (code == kSTKReportNotifyBeforeCopyText && skipCopy)
            return 1;
        if (code == kSTKReportNotifyBeforeDrop && refuseDrop)
            return -1;
        return CSTKReportControl::NotifyOwner(code, header);
    }
    std::vector<int> codes;
    bool dropPasted = false;
    bool skipCopy = false;
    bool refuseDrop = false;
};

// A report filling a popup owner of 400 by 400 pixels. The x offset sets two scenes side by side:
// with 0 and 450 they cover 0 to 400 and 450 to 850 of the 900-pixel screen, so a drag can cross
// between them.
struct ClipScene {
    explicit ClipScene(int x = 0) {
        const char* cls = AfxRegisterWndClass(0);
        owner.CreateEx(0, cls, "owner", WS_POPUP | WS_VISIBLE, x, 0, 400, 400, nullptr, nullptr);
        made = report.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 400}, &owner, 7) != FALSE;
        report.GetReportHeader();
    }
    // Row i gets the texts ai, bi and ci, which makes a record recognisable wherever it ends up.
    // Layout and painting follow at once, because the drag test reads row rectangles straight
    // after.
    void fill(int rows) {
        for (int i = 0; i < rows; ++i) {
            const std::string n = std::to_string(i);
            report.add({("a" + n).c_str(), ("b" + n).c_str(), ("c" + n).c_str()});
        }
        report.Populate();
        report.AdjustLayout();
        UpdateWindow(report.GetSafeHwnd());
    }
    // Replaces the selection. The numbers index the shown rows, not the records, so Populate has
    // to come first.
    void select(std::initializer_list<int> rows) {
        report.GetSelectedRows()->Clear();
        for (int r : rows)
            report.GetSelectedRows()->Add(report.GetRows()->GetAt(r));
    }
    // The captions of the control's records, one record a line.
    std::string records() const {
        // Commas separate items and a semicolon ends each record, so empty items stay visible:
        // "r,,;" is one record of three items, the last two empty.
        std::string out;
        for (int i = 0; i < report.GetRecords()->GetCount(); ++i) {
            CSTKReportRecord* record = report.GetRecords()->GetAt(i);
            for (int k = 0; k < record->GetItemCount(); ++k)
                out += (k ? "," : "") + std::string(record->GetItem(k)->GetCaption(nullptr).GetString());
            out += ";";
        }
        return out;
    }
    CWnd owner;
    ClipReport report;
    bool made = false;
};

// One screen and application for the reports of a test.
class ReportClip : public ::testing::Test {
protected:
    // Built before any scene of a test and destroyed after it, since the scenes are locals of the
    // test bodies.
    uitest::Screen screen{SIZE{900, 600}};
    CWinApp app{"ReportClipboardTests"};
};

// Three outcomes stay distinct: "(closed)" when the clipboard cannot be opened, "(none)" when it
// holds no text, and an empty string when a text block is there but empty. The last is what the
// tests expect after a copy that yields no lines.
std::string clipboardText() {
    std::string text = "(none)";
    if (!OpenClipboard(nullptr))
        return "(closed)";
    if (HGLOBAL block = GetClipboardData(CF_TEXT)) {
        const auto* p = static_cast<const char*>(GlobalLock(block));
        // The length is bounded by the block's size, so a block without a terminating zero is not
        // read past its end.
        text.assign(p, strnlen(p, GlobalSize(block)));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

// Registering a name that is already registered returns the same format number, so this asks for
// the very format the report uses.
bool clipboardHasRecords() { return IsClipboardFormatAvailable(RegisterClipboardFormat(kSTKReportRecordsFormat)); }

// Returns void because the ASSERT macros leave the function with a bare return. The block is one
// byte longer than the data, for the terminating zero that CF_TEXT needs.
void putOnClipboard(UINT format, const std::string& bytes) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    // A second lock of the same block yields the same address and raises its lock count, hence the
    // two unlocks below.
    static_cast<char*>(GlobalLock(block))[bytes.size()] = 0;
    GlobalUnlock(block);
    GlobalUnlock(block);
    // From here the block belongs to the clipboard and must not be freed.
    SetClipboardData(format, block);
    CloseClipboard();
}

// Returns the whole block by its allocated size, which can exceed the data written to it. A caller
// that wants to cut inside the data has to find its end first.
std::string recordsBytes() {
    std::string bytes;
    if (!OpenClipboard(nullptr))
        return bytes;
    if (HGLOBAL block = GetClipboardData(RegisterClipboardFormat(kSTKReportRecordsFormat))) {
        bytes.assign(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return bytes;
}

}  // namespace

TEST_F(ReportClip, CopiedTextFollowsTheSelectionAndTheVisibleColumns) {
    struct Case {
        const char* what;
        std::vector<int> rows;
        bool hideC;
        std::string text;
        bool records;
    };
    const Case cases[] = {
        {"three rows, C hidden", {0, 1, 2}, true, "a0\tb0\r\na1\tb1\r\na2\tb2\r\n", true},
        {"all columns", {1}, false, "a1\tb1\tc1\r\n", true},
        {"nothing selected", {}, false, "", false},
    };
    // Each case builds a new report, but the clipboard carries over. Having nothing selected must
    // therefore replace the text and records left by the case before with an empty text and no
    // records.
    for (const Case& c : cases) {
        ClipScene s;
        ASSERT_TRUE(s.made);
        s.fill(5);
        s.report.column(2)->SetVisible(!c.hideC);
        s.report.GetSelectedRows()->Clear();
        for (int r : c.rows)
            s.report.GetSelectedRows()->Add(s.report.GetRows()->GetAt(r));
        // Copying is offered exactly when at least one row is selected.
        EXPECT_EQ(s.report.CanCopy() != FALSE, !c.rows.empty()) << c.what;
        s.report.Copy();
        EXPECT_EQ(clipboardText(), c.text) << c.what;
        EXPECT_EQ(clipboardHasRecords(), c.records) << c.what;
    }
}

TEST_F(ReportClip, AMissingItemLeavesNoEmptyFieldAndTheOwnerMaySkipALine) {
    ClipScene s;
    ASSERT_TRUE(s.made);
    s.report.add({"x0", "y0", "z0"});
    // This record has one item for three columns. Its line is "x1" with no trailing tabs, unlike
    // an item that exists.
    s.report.AppendRecord(reporttest::textRecord({"x1"}));  // no items for B and C
    s.report.Populate();
    s.select({0, 1});
    s.report.Copy();
    EXPECT_EQ(clipboardText(), "x0\ty0\tz0\r\nx1\r\n");
    // The hook now answers 1 for each of the two lines, so the text is present but empty, and the
    // earlier copy is gone.
    s.report.skipCopy = true;
    s.report.Copy();
    EXPECT_EQ(clipboardText(), "");
}

TEST_F(ReportClip, PastedTextBecomesSelectedVariantRecords) {
    ClipScene s;
    ASSERT_TRUE(s.made);
    s.fill(1);
    // B is hidden, so the second text lands in C (by visible position).
    s.report.column(1)->SetVisible(FALSE);
    // Three lines, the middle one blank. The blank one makes no record, so the count rises from
    // one to three, not four.
    putOnClipboard(CF_TEXT, "p\tq\r\n\r\nr\r\n");
    ASSERT_TRUE(s.report.CanPaste());
    s.report.Paste();
    ASSERT_EQ(s.report.GetRecords()->GetCount(), 3);
    // The first line has two fields for the visible columns A and C, and the hidden B gets an
    // empty item, giving "p,,q". The second line has one field and still fills out to three items.
    EXPECT_EQ(s.records(), "a0,b0,c0;p,,q;r,,;");
    CSTKReportRecord* pasted = s.report.GetRecords()->GetAt(1);
    EXPECT_NE(dynamic_cast<CSTKReportRecordItemVariant*>(pasted->GetItem(0)), nullptr);
    // Both pasted records are selected, the last one focused.
    EXPECT_EQ(s.report.GetSelectedRows()->GetCount(), 2);
    EXPECT_EQ(s.report.GetFocusedRow()->GetRecord(), s.report.GetRecords()->GetAt(2));
}

TEST_F(ReportClip, TheRecordsFormatCarriesWholeRecordsBetweenReports) {
    ClipScene from;
    ASSERT_TRUE(from.made);
    from.fill(3);
    CSTKReportRecord* parent = from.report.GetRecords()->GetAt(1);
    // The child is added to the record's own collection before Populate, so the copy has a tree to
    // carry and not just a flat row.
    parent->GetChildRecords()->Add(reporttest::textRecord({"kid", "k", "k"}));
    from.report.Populate();
    from.select({1});
    from.report.Copy();
    ASSERT_TRUE(clipboardHasRecords());

    ClipScene to(400);
    ASSERT_TRUE(to.made);
    // The target is empty, so the one record found below can only have come from the clipboard.
    to.report.Paste();
    ASSERT_EQ(to.report.GetRecords()->GetCount(), 1);
    CSTKReportRecord* pasted = to.report.GetRecords()->GetAt(0);
    EXPECT_EQ(to.records(), "a1,b1,c1;");
    EXPECT_NE(dynamic_cast<CSTKReportRecordItemText*>(pasted->GetItem(0)), nullptr) << "the class comes back";
    ASSERT_TRUE(pasted->HasChildren());
    EXPECT_STREQ(pasted->GetChildRecords()->GetAt(0)->GetItem(0)->GetCaption(nullptr).GetString(), "kid");

    // An owner refusing every pasted record gets none added.
    to.report.dropPasted = true;
    // The clipboard still holds the record from the first paste, so a count that stays at 1 is due
    // to the owner's answer.
    to.report.Paste();
    EXPECT_EQ(to.report.GetRecords()->GetCount(), 1);
}

TEST_F(ReportClip, ForeignOrTruncatedRecordsPasteNothing) {
    ClipScene from;
    ASSERT_TRUE(from.made);
    from.fill(4);
    from.select({0, 1, 2, 3});
    from.report.Copy();
    const std::string good = recordsBytes();
    ASSERT_GT(good.size(), 8u);
    const UINT format = RegisterClipboardFormat(kSTKReportRecordsFormat);
    std::string foreign = good;
    foreign[0] = 2;  // the version
    // The block is padded with zeros past the data: cut inside the data.
    const std::size_t used = good.find_last_not_of('\0') + 1;
    // Half of a good block, a complete block with its first byte changed, and four bytes that are
    // no block at all. The explicit length keeps the last one to exactly four bytes.
    const std::string cases[] = {good.substr(0, used / 2), foreign, std::string("\xff\xff\xff\xff", 4)};
    for (const std::string& bytes : cases) {
        // A new target for each block, so a record let in by one case cannot be mistaken for
        // another's.
        ClipScene to(400);
        ASSERT_TRUE(to.made);
        putOnClipboard(format, bytes);
        to.report.Paste();
        EXPECT_EQ(to.report.GetRecords()->GetCount(), 0) << bytes.size();
    }
}

TEST_F(ReportClip, CutRemovesOnlyWhatReachedTheClipboard) {
    {
        ClipScene s;
        ASSERT_TRUE(s.made);
        s.fill(5);
        s.select({1, 2});
        s.report.Cut();
        EXPECT_EQ(clipboardText(), "a1\tb1\tc1\r\na2\tb2\tc2\r\n");
        EXPECT_EQ(s.records(), "a0,b0,c0;a3,b3,c3;a4,b4,c4;");
        // The row now at the first removed place is focused and selected.
        ASSERT_NE(s.report.GetFocusedRow(), nullptr);
        // After rows 1 and 2 are gone, index 1 holds the record that began as a3.
        EXPECT_EQ(s.report.GetFocusedRow()->GetIndex(), 1);
        EXPECT_EQ(s.report.GetSelectedRows()->GetCount(), 1);
    }
    {
        // Another window holds the clipboard open: the copy fails and
        // nothing is removed.
        ClipScene s;
        ASSERT_TRUE(s.made);
        s.fill(3);
        s.select({0});
        // While the owner's window has the clipboard open, the report cannot open it, so the copy
        // inside Cut fails. It is closed again before the checks, as the clipboard is shared.
        ASSERT_TRUE(OpenClipboard(s.owner.GetSafeHwnd()));
        s.report.Cut();
        CloseClipboard();
        EXPECT_EQ(s.report.GetRecords()->GetCount(), 3);
    }
}

TEST_F(ReportClip, VirtualModeCopiesButNeitherCutsNorPastes) {
    ClipScene s;
    ASSERT_TRUE(s.made);
    // One record stands for 100 rows, so there are no separate records to remove or add.
    s.report.SetVirtualMode(reporttest::textRecord({"v", "w", "x"}), 100);
    s.report.Populate();
    s.report.GetSelectedRows()->Add(s.report.GetRows()->GetAt(0));
    // Text is put there first, so the refusal to paste comes from the virtual mode and not from an
    // empty clipboard.
    putOnClipboard(CF_TEXT, "p\r\n");
    EXPECT_FALSE(s.report.CanCut());
    EXPECT_FALSE(s.report.CanPaste());
    EXPECT_TRUE(s.report.CanCopy());
    s.report.Paste();
    EXPECT_EQ(s.report.GetRecords()->GetCount(), 100);
    s.report.Cut();
    EXPECT_EQ(s.report.GetRecords()->GetCount(), 100);
    // Copied last: until now the clipboard held "p", and the text checked next shows that Copy
    // replaced it.
    s.report.Copy();
    EXPECT_EQ(clipboardText(), "v\tw\tx\r\n");
}

TEST_F(ReportClip, RecordsDraggedFromOneReportToAnother) {
    struct Case {
        const char* what;
        bool escape;
        bool refuse;
        std::string a, b;
    };
    // A completed move takes a1 and a2 out of the source and adds them after x in the target. The
    // other two cases must leave both reports exactly as they were.
    const Case cases[] = {
        {"moved", false, false, "a0,b0,c0;a3,b3,c3;", "x,y,z;a1,b1,c1;a2,b2,c2;"},
        {"escape", true, false, "a0,b0,c0;a1,b1,c1;a2,b2,c2;a3,b3,c3;", "x,y,z;"},
        {"refused drop", false, true, "a0,b0,c0;a1,b1,c1;a2,b2,c2;a3,b3,c3;", "x,y,z;"},
    };
    for (const Case& c : cases) {
        ClipScene a;
        ClipScene b(450);
        ASSERT_TRUE(a.made && b.made);
        a.fill(4);
        b.report.add({"x", "y", "z"});
        b.report.Populate();
        b.report.AdjustLayout();
        UpdateWindow(b.report.GetSafeHwnd());
        const char* format = "Vantor Report Records";
        // Both reports name the same format, which is how the target recognises the data. The
        // source gives the actions it permits, the target only that it accepts drops.
        a.report.EnableDragDrop(format, kSTKReportDragMove | kSTKReportDragCopy);
        b.report.EnableDragDrop(format, kSTKReportDropAccepted);
        b.report.refuseDrop = c.refuse;
        a.select({1, 2});
        // The rectangles are read before the script is written, because its points are fixed in
        // advance and nothing moves until the screen runs.
        const RECT row1 = a.report.GetRows()->GetAt(1)->GetRect();
        const RECT target = b.report.GetRows()->GetAt(0)->GetRect();
        const POINT press{40, (row1.top + row1.bottom) / 2};
        // Press on a selected row, then drag below B's row, then release.
        uitest::Script& s = screen.script();
        s.move(a.report.GetSafeHwnd(), press).down();
        // Ten pixels sideways within the source start the drag while the pointer is still over the
        // selected rows.
        s.move(a.report.GetSafeHwnd(), POINT{press.x + 10, press.y});
        // Two pixels above the bottom edge lies in the lower half of B's only row, so the records
        // go after it.
        s.move(b.report.GetSafeHwnd(), POINT{40, target.bottom - 2});
        s.move(b.report.GetSafeHwnd(), POINT{42, target.bottom - 2});
        // Escape comes before the release, so by then there is no drag left to drop.
        if (c.escape)
            s.key(VK_ESCAPE);
        s.up();
        screen.run();
        EXPECT_EQ(a.records(), c.a) << c.what;
        EXPECT_EQ(b.records(), c.b) << c.what;
        // Each ending, a refused one too, has to give the mouse capture back.
        EXPECT_EQ(GetCapture(), nullptr) << c.what;
    }
}
