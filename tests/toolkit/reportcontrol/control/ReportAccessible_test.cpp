// What assistive programs read of a report control: a list of its body's
// rows, each named by its cells' texts in the columns' shown order (empty
// cells left out), with its selection and focus; the default action
// selecting a row as a click does, and the events that tell of the
// selection and the focus moving.
#include "toolkit/reportcontrol/control/ReportControl.h"

#include "platform/com/Accessibility.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Modules.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "toolkit/reportcontrol/ReportFixture.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// The event sink is a plain function and cannot carry a fixture pointer, so it finds the current
// test's list here. It is null while no fixture is alive.
std::vector<std::pair<DWORD, LONG>>* heard = nullptr;

// Keeps only events about single rows of the client area. Events about the control itself, which
// carry CHILDID_SELF, are dropped, so the expected lists hold row ids alone.
void hear(DWORD event, HWND, LONG objectId, LONG childId) {
    if (heard && objectId == OBJID_CLIENT && childId != CHILDID_SELF)
        heard->emplace_back(event, childId);
}

VARIANT child(long id) {
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = static_cast<LONG>(id);
    return v;
}

std::string nameOf(CSTKReportControl& report, long id) {
    BSTR name = nullptr;
    if (report.get_accName(child(id), &name) != S_OK)
        return "<none>";
    std::string text = Utf8FromBstr(name);
    SysFreeString(name);
    return text;
}

// Takes the getter as a member pointer, so role and state queries share one path. It gives -1 for
// a failure or a type other than VT_I4. As -1 has all bits set, a failed query cannot pass for a
// state without the selected bit.
long numberOf(HRESULT (CSTKReportControl::*ask)(VARIANT, VARIANT*), CSTKReportControl& report, long id) {
    VARIANT v{};
    return (report.*ask)(child(id), &v) == S_OK && v.vt == VT_I4 ? v.lVal : -1;
}

class ReportAccessible : public ::testing::Test {
protected:
    ReportAccessible() {
        const char* cls = AfxRegisterWndClass(0);
        owner.CreateEx(0, cls, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
        report.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, &owner, 7);
        report.GetReportHeader()->SetAutoColumnSizing(FALSE);
        report.add({"Workspace", "Model", "3"});
        report.add({"Lighting", "Service", "1"});
        report.add({"Camera", "", "0"});
        report.Populate();
        report.AdjustLayout();
        UpdateWindow(report.GetSafeHwnd());
        // Listening starts after the report is filled, laid out and painted, so nothing from the
        // setup reaches the list.
        heard = &events;
        setWinEventSink(&hear);
    }
    // The sink is detached before the members go: the list of events is destroyed first and the
    // report after it, and a late event would otherwise write into a dead vector.
    ~ReportAccessible() override {
        setWinEventSink(nullptr);
        heard = nullptr;
    }

    // The screen is declared first so that it exists before the windows and outlives them.
    uitest::Screen screen{SIZE{640, 480}};
    CWnd owner;
    reporttest::Report report;
    std::vector<std::pair<DWORD, LONG>> events;
};

TEST_F(ReportAccessible, RowsAreNamedListItems) {
    long count = 0;
    ASSERT_EQ(report.get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(numberOf(&CSTKReportControl::get_accRole, report, CHILDID_SELF), ROLE_SYSTEM_LIST);
    const struct {
        long id;
        const char* name;
    } kCases[] = {{1, "Workspace\tModel\t3"}, {2, "Lighting\tService\t1"}, {3, "Camera\t0"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(nameOf(report, c.id), c.name);
        EXPECT_EQ(numberOf(&CSTKReportControl::get_accRole, report, c.id), ROLE_SYSTEM_LISTITEM);
        // Starts as a non-null dummy, so the null check below proves that the call cleared the
        // pointer along with answering S_FALSE.
        IUnknown* object = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(report.get_accChild(child(c.id), &object), S_FALSE);
        EXPECT_EQ(object, nullptr);
    }
    // The name follows the columns as they show: a hidden one drops out.
    report.column(1)->SetVisible(FALSE);
    EXPECT_EQ(nameOf(report, 2), "Lighting\t1");
    // Ids outside the rows name nothing.
    for (long id : {-1L, 4L, 100L}) {
        EXPECT_EQ(nameOf(report, id), "<none>") << id;
        EXPECT_EQ(numberOf(&CSTKReportControl::get_accState, report, id), -1) << id;
        EXPECT_EQ(report.accDoDefaultAction(child(id)), E_INVALIDARG) << id;
    }
}

TEST_F(ReportAccessible, TheDefaultActionSelectsAndFocusesTheRow) {
    // The event list is not cleared before the comparison below, so neither this focus call nor
    // the state queries may report a row event.
    SetFocus(report.GetSafeHwnd());
    const long bits = numberOf(&CSTKReportControl::get_accState, report, 2);
    EXPECT_EQ(bits & (STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE),
              STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE);
    EXPECT_EQ(bits & STATE_SYSTEM_SELECTED, 0);
    BSTR action = nullptr;
    ASSERT_EQ(report.get_accDefaultAction(child(2), &action), S_OK);
    EXPECT_EQ(Utf8FromBstr(action), "Select");
    SysFreeString(action);

    report.notifications.clear();
    ASSERT_EQ(report.accDoDefaultAction(child(2)), S_OK);
    // Accessible ids count from 1 and rows from 0, so id 2 is the row at index 1.
    EXPECT_EQ(report.GetFocusedRow(), report.GetRows()->GetAt(1));
    EXPECT_EQ(numberOf(&CSTKReportControl::get_accState, report, 2) & (STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED),
              STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED);
    EXPECT_EQ(numberOf(&CSTKReportControl::get_accState, report, 1) & STATE_SYSTEM_SELECTED, 0);
    // The owner hears of the selection as after a click, and assistive
    // programs of the focus and the selection, naming the row.
    bool ownerHeard = false;
    for (const auto& n : report.notifications)
        ownerHeard = ownerHeard || n.first == kSTKReportNotifySelectionChanged;
    EXPECT_TRUE(ownerHeard);
    // The order matters as well as the content: the focus event comes before the selection event.
    const std::vector<std::pair<DWORD, LONG>> expected{{EVENT_OBJECT_FOCUS, 2}, {EVENT_OBJECT_SELECTION, 2}};
    EXPECT_EQ(events, expected);

    // Choosing it again moves nothing and tells nothing.
    events.clear();
    report.accDoDefaultAction(child(2));
    EXPECT_TRUE(events.empty());
}

TEST_F(ReportAccessible, DrawnRowsHaveTheirPlaces) {
    const RECT drawn = report.GetRows()->GetAt(0)->GetRect();
    // Row rectangles are in client coordinates while accLocation and accHitTest use screen
    // coordinates, so the corner is converted before comparing.
    POINT corner{drawn.left, drawn.top};
    ClientToScreen(report.GetSafeHwnd(), &corner);
    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(report.accLocation(&left, &top, &width, &height, child(1)), S_OK);
    EXPECT_EQ(left, corner.x);
    EXPECT_EQ(top, corner.y);
    EXPECT_EQ(height, drawn.bottom - drawn.top);
    VARIANT hit{};
    // Two pixels inside the corner, to be clear of the row's edge.
    ASSERT_EQ(report.accHitTest(corner.x + 2, corner.y + 2, &hit), S_OK);
    EXPECT_EQ(hit.lVal, 1);
    ASSERT_EQ(report.accHitTest(-50, -50, &hit), S_FALSE);
}

}  // namespace
