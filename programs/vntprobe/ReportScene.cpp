/*
 * Builds a grouped, sorted report and an empty one inside an owner window, plays mouse and scroll
 * input into the first, and pushes text facts about what it measures. Helpers cover questions that
 * need a setup of their own, such as row heights for a given font or the drawing order of frozen
 * columns, while the owner notes notifications that the main run reads afterwards. Order matters:
 * rows are populated, laid out and painted before input aims at them, because the click positions
 * come from drawn cells. The backdrop goes in after the measurements, just before the picture is
 * taken.
 */
#include "ReportScene.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"
#include "toolkit/reportcontrol/paint/ReportPaintManager.h"
#include "toolkit/reportcontrol/records/ReportHyperlink.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"

#include <algorithm>
#include <string>

namespace VNT::Probe {

namespace {

using namespace win;

// The owner: notes the codes it hears and answers tip texts with one blank.
class ReportOwner : public CWnd {
public:
    // Ends every WM_NOTIFY here with result 0, whatever its code, so none reaches the base class;
    // other messages go on unchanged.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message != WM_NOTIFY)
            return CWnd::OnWndMsg(message, wParam, lParam, result);
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        const int code = static_cast<int>(hdr->code);
        // The text is a string literal, so the pointer stays valid after the handler returns. The
        // count tells a tip suppressed by the blank from one that was never asked for.
        if (code == kSTKReportNotifyTipText) {
            ++tipAsks;
            *reinterpret_cast<STK_NM_REPORTTIPTEXT*>(hdr)->pText = " ";
        }
        if (code == kSTKReportNotifyCheck)
            checkCode = code;
        *result = 0;
        return TRUE;
    }
    int checkCode = 0;
    int tipAsks = 0;
};

// An item that notes the position of its column when drawn.
class OrderItem : public CSTKReportRecordItemText {
public:
    OrderItem(std::string* order, int position) : CSTKReportRecordItemText("x"), order(order), position(position) {}
    // Each draw appends to the shared string, so it records the order across cells and would grow
    // again at a repaint. The string is borrowed and must outlive the last draw.
    int Draw(STK_REPORTRECORDITEM_DRAWARGS* args) override {
        *order += (order->empty() ? "" : " ") + std::to_string(position);
        return CSTKReportRecordItemText::Draw(args);
    }
    std::string* order;
    int position;
};

// A font whose blank is `height` high (false when the font engine has none).
bool fontWithBlank(int height, LOGFONT* out) {
    HDC dc = GetDC(nullptr);
    bool found = false;
    for (int h = 4; h < 60 && !found; ++h)
        for (int sign : {-1, 1}) {
            // Only the height is set, and the font mapper chooses the rest. GDI reads a negative
            // height as character height and a positive one as cell height, so the two signs can
            // measure differently and both are tried before h grows.
            LOGFONT lf{};
            lf.lfHeight = sign * h;
            HFONT font = CreateFontIndirect(&lf);
            HGDIOBJ old = SelectObject(dc, font);
            SIZE size{};
            GetTextExtentPoint32(dc, " ", 1, &size);
            SelectObject(dc, old);
            DeleteObject(font);
            if (size.cy == height) {
                *out = lf;
                // The flag ends the outer loop, as break leaves only the loop over signs. On a
                // miss `out` is left as it was.
                found = true;
                break;
            }
        }
    ReleaseDC(nullptr, dc);
    return found;
}

// Measures with a paint manager of its own, so the visible report's fonts stay as they are. "none"
// stands in when no tried font has a blank of that height.
std::string rowHeightFor(int blank) {
    LOGFONT lf{};
    if (!fontWithBlank(blank, &lf))
        return "none";
    CSTKReportPaintManager paint;
    paint.m_nHorizontalGridStyle = stkReportGridNoLines;
    paint.SetTextFont(lf);
    return std::to_string(paint.GetStandardRowHeight(nullptr, nullptr));
}

// The item order matches the columns, and the scene later fetches the check box as item 3. For i =
// 5 the record is "Asset 5", "Image", 6 June 2026 at 09:05, unchecked because 5 % 3 is 2. Days
// stop at 28, which keeps the date valid in every month.
CSTKReportRecord* makeRecord(int i) {
    static const char* const kinds[] = {"Document", "Image", "Script", "Sound"};
    auto* record = new CSTKReportRecord;
    record->AddItem(new CSTKReportRecordItemText(("Asset " + std::to_string(i)).c_str()));
    record->AddItem(new CSTKReportRecordItemText(kinds[i % 4]));
    record->AddItem(new CSTKReportRecordItemDateTime(COleDateTime(2026, 1 + i % 12, 1 + i % 28, 9, i % 60, 0)));
    auto* done = new CSTKReportRecordItemText("");
    done->HasCheckbox(TRUE);
    done->SetChecked(i % 3 == 0);
    record->AddItem(done);
    return record;
}

// The empty report's text: its ink inside the body.
void emptyText(ReportOwner& owner, CSTKReportControl& empty, std::vector<std::string>* facts) {
    RECT body = empty.GetBodyArea();
    const COLORREF back = empty.GetPaintManager()->m_clrControlBack;
    // COLORREF holds red in its low byte while the pixels compared here hold blue there, so the
    // two change places: 0x0000FF becomes 0xFF0000.
    const std::uint32_t bgr = ((back & 0xFF) << 16) | (back & 0xFF00) | ((back >> 16) & 0xFF);
    // Starts inside out, so the first differing pixel sets all four edges. With no ink, left stays
    // at the body's right edge and `drawn` comes out false.
    RECT ink{body.right, body.bottom, body.left, body.top};
    // The control's own pixels within its parent's buffer.
    RECT inOwner{};
    GetWindowRect(empty.GetSafeHwnd(), &inOwner);
    POINT origin{inOwner.left, inOwner.top};
    ScreenToClient(owner.GetSafeHwnd(), &origin);
    const PixelBuffer whole = uitest::Screen::snapshot(owner.GetSafeHwnd());
    for (int y = body.top; y < body.bottom; ++y)
        for (int x = body.left; x < body.right; ++x)
            if ((whole.pixel(origin.x + x, origin.y + y) & 0xFFFFFF) != (bgr & 0xFFFFFF)) {
                ink.left = std::min(ink.left, static_cast<LONG>(x));
                ink.top = std::min(ink.top, static_cast<LONG>(y));
                ink.right = std::max(ink.right, static_cast<LONG>(x + 1));
                ink.bottom = std::max(ink.bottom, static_cast<LONG>(y + 1));
            }
    const bool drawn = ink.left < ink.right;
    // Side margins may differ by 2 pixels: 90 and 92 pass, 90 and 93 do not. Vertically only a gap
    // of 5 pixels above the text is required, not centring.
    const bool centred = drawn && std::abs((ink.left - body.left) - (body.right - ink.right)) <= 2 &&
                         ink.top >= body.top + 5 && ink.left >= body.left + 5;
    facts->push_back(centred ? "empty-text centred inset=5" : drawn ? "empty-text off-centre" : "empty-text none");
}

// Five columns, two frozen: the order their cells are drawn in.
void frozenOrder(ReportOwner& owner, std::vector<std::string>* facts) {
    CSTKReportControl five;
    five.Create(WS_CHILD, RECT{0, 0, 400, 100}, &owner, 3);
    five.GetReportHeader()->SetAutoColumnSizing(FALSE);
    std::string order;
    auto* record = new CSTKReportRecord;
    for (int i = 0; i < 5; ++i) {
        five.AddColumnObject(new CSTKReportColumn(i, std::to_string(i + 1).c_str(), 60, FALSE));
        record->AddItem(new OrderItem(&order, i + 1));
    }
    five.AppendRecord(record);
    five.SetFreezeColumnsCount(2);
    five.Populate();
    five.AdjustLayout();
    // The window is not visible and would get no paint by itself, so the message is sent directly.
    // If the scrolling cells were drawn before the frozen ones, the fact would read "frozen-order
    // 3 4 5 1 2".
    five.SendMessage(WM_PAINT);
    facts->push_back("frozen-order " + order);
    five.DestroyWindow();
}

// A faint picture under the rows: a 2 x 2 tile of blues stretched over
// the body.
void backdrop(CSTKReportControl& report, std::vector<std::string>* facts) {
    HDC screenDc = GetDC(nullptr);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and would yield a
    // tile without colours.
    HBITMAP tile = CreateCompatibleBitmap(screenDc, 2, 2);
    HDC dc = CreateCompatibleDC(screenDc);
    HGDIOBJ old = SelectObject(dc, tile);
    // Pixel i lands at x = i % 2, y = i / 2, so equal colours sit on the diagonals and the tile is
    // a checkerboard.
    const COLORREF blues[4] = {RGB(200, 220, 255), RGB(120, 160, 240), RGB(120, 160, 240), RGB(200, 220, 255)};
    for (int i = 0; i < 4; ++i)
        SetPixel(dc, i % 2, i / 2, blues[i]);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screenDc);
    const bool set = report.SetBackdropBitmap(tile, 60) != FALSE;
    DeleteObject(tile);
    facts->push_back(set ? "backdrop alpha=60" : "backdrop failed");
}

}  // namespace

bool runReportScene(std::vector<std::string>* facts, PixelBuffer* pixels) {
    uitest::Screen screen(SIZE{900, 520});
    const char* cls = AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_3DFACE));
    ReportOwner owner;
    owner.CreateEx(0, cls, "report", WS_POPUP | WS_VISIBLE, 20, 20, 860, 440, nullptr, nullptr);
    CSTKReportControl report, empty;
    if (!owner.GetSafeHwnd() ||
        !report.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, RECT{10, 10, 560, 430}, &owner, 1) ||
        !empty.Create(WS_CHILD | WS_VISIBLE, RECT{570, 10, 850, 430}, &owner, 2)) {
        facts->push_back("the scene's windows cannot be made");
        return false;
    }
    int index = 0;
    for (const char* caption : {"Name", "Kind", "Date", "Done"}) {
        report.AddColumnObject(new CSTKReportColumn(index, caption, index == 0 ? 170 : 120, FALSE));
        empty.AddColumnObject(new CSTKReportColumn(index, caption, 70, FALSE));
        ++index;
    }
    report.GetReportHeader()->SetAutoColumnSizing(FALSE);
    empty.GetReportHeader()->SetAutoColumnSizing(FALSE);
    report.GetColumns()->GetAt(0)->SetTreeColumn(TRUE);
    for (int i = 0; i < 40; ++i) {
        CSTKReportRecord* record = makeRecord(i);
        if (i == 0) {
            for (int c = 0; c < 2; ++c)
                record->GetChildRecords()->Add(makeRecord(100 + c));
            record->SetExpanded(TRUE);
        }
        if (i == 4) {
            record->GetItem(0)->SetCaption("See the manual");
            // Start and length in characters: offset 8 of "See the manual" is the m, and 6 letters
            // cover "manual".
            record->GetItem(0)->AddHyperlink(new CSTKReportHyperlink(8, 6));
        }
        report.AppendRecord(record);
    }
    // Grouping and sorting are set before Populate, which builds the rows.
    report.GetColumns()->GetGroupsOrder()->Add(report.GetColumns()->GetAt(1));
    report.GetColumns()->GetSortOrder()->Add(report.GetColumns()->GetAt(0));
    report.SetFreezeColumnsCount(2);
    report.m_bShowColumnFooter = TRUE;
    // The footer texts are fixed strings that match the loop above: 40 records, of which 0, 3, 6
    // and so on up to 39 are checked, making 14. Changing the loop or the check rule means
    // changing them by hand.
    report.GetColumns()->GetAt(0)->SetFooterText("40 assets");
    report.GetColumns()->GetAt(3)->SetFooterText("14 done");
    report.GetColumns()->GetAt(3)->SetFooterAlignment(2);
    report.Populate();
    empty.Populate();
    report.AdjustLayout();
    report.UpdateScrollBars();
    empty.AdjustLayout();
    screen.run();
    UpdateWindow(report.GetSafeHwnd());
    UpdateWindow(empty.GetSafeHwnd());

    facts->push_back("row-height " + rowHeightFor(12) + " " + rowHeightFor(16));
    LOGFONT caption{};
    CSTKReportPaintManager captionPaint;
    if (fontWithBlank(13, &caption))
        captionPaint.SetCaptionFont(caption);
    facts->push_back("header-height " + std::to_string(captionPaint.GetHeaderHeight()));

    emptyText(owner, empty, facts);
    facts->push_back("dlgcode " + std::to_string(report.SendMessage(WM_GETDLGCODE)));

    frozenOrder(owner, facts);

    // A click on the first drawn check box.
    CSTKReportRow* checkRow = nullptr;
    // Grouping puts group rows among the drawn ones, and these have no check box to click, so the
    // search takes the first row with a record. If there is none, the click and the tip step are
    // both skipped.
    for (int i = 0; i < report.GetDrawnRows()->GetCount() && !checkRow; ++i) {
        CSTKReportRow* row = report.GetDrawnRows()->GetAt(i);
        if (!row->IsGroupRow() && row->GetRecord())
            checkRow = row;
    }
    if (checkRow) {
        const RECT box = checkRow->GetRecord()->GetItem(3)->GetGlyphRect();
        // The click is only scripted here and plays during run(). It aims 4 pixels inside the
        // box's left edge, halfway down.
        screen.script().click(report.GetSafeHwnd(), POINT{box.left + 4, (box.top + box.bottom) / 2});
        screen.run();
    }
    facts->push_back("check " + std::to_string(owner.checkCode));

    // Rest on a cut-off date cell: the owner answers one blank.
    if (checkRow) {
        CSTKReportColumn* date = report.GetColumns()->GetAt(2);
        // The narrow width cuts the date off; the layout and paint that follow refresh the
        // rectangles read next.
        date->SetWidth(40);
        report.AdjustLayout();
        UpdateWindow(report.GetSafeHwnd());
        const RECT row = checkRow->GetRect();
        const RECT cell = date->GetRect();
        // The column rectangle does not include scrolling, so the offset is subtracted to reach
        // client coordinates.
        screen.script().move(report.GetSafeHwnd(), POINT{(cell.left + cell.right) / 2 - report.GetHorizontalOffset(),
                                                         (row.top + row.bottom) / 2});
        screen.run();
        date->SetWidth(120);
        report.AdjustLayout();
        UpdateWindow(report.GetSafeHwnd());
    }
    CSTKReportTip* tip = report.GetCellTip();
    const bool tipShown = tip->GetSafeHwnd() && tip->IsWindowVisible();
    // Both halves are needed: the owner was asked, and no tip is visible. If nothing was asked,
    // the fact also reads "tip-none shown".
    facts->push_back(owner.tipAsks > 0 && !tipShown ? "tip-none \" \"" : "tip-none shown");

    // A wider Date column passes the body: the horizontal bar scrolls by a
    // step, to the limit, and back.
    report.GetColumns()->GetAt(2)->SetWidth(160);
    report.UpdateScrollBars();
    report.SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    // Read before the jump to the right end, which changes the offset. The column widths now add
    // up to 170 + 120 + 160 + 120 = 570, against a control 550 wide.
    const int line = report.GetHorizontalOffset();
    report.SendMessage(WM_HSCROLL, SB_RIGHT, 0);
    facts->push_back("hscroll line=" + std::to_string(line) + " right=" + std::to_string(report.GetHorizontalOffset()) +
                     " limit=" + std::to_string(report.GetHorizontalLimit()));
    // Scrolls back so that the picture shows the report from its left edge.
    report.SendMessage(WM_HSCROLL, SB_LEFT, 0);

    backdrop(report, facts);

    InvalidateRect(owner.GetSafeHwnd(), nullptr, TRUE);
    screen.run();
    UpdateWindow(owner.GetSafeHwnd());
    UpdateWindow(report.GetSafeHwnd());
    UpdateWindow(empty.GetSafeHwnd());
    *pixels = uitest::Screen::snapshot(owner.GetSafeHwnd());
    // Destroying the owner takes both child controls' windows with it, so the snapshot has to come
    // first.
    owner.DestroyWindow();
    return true;
}

}  // namespace VNT::Probe
