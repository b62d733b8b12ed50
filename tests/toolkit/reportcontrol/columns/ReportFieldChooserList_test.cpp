/*
 * Attaches a field chooser list box to a report, once unsorted and once sorted, and reads its
 * entries back as columns are hidden and shown. Hiding a column that may be offered puts its
 * caption in the list, and showing it takes the caption out again. The list is a child window, so
 * a popup parent is created first and outlives both rounds.
 */
#include "toolkit/reportcontrol/columns/ReportFieldChooserList.h"

#include "toolkit/reportcontrol/ReportFixture.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VNT;
using reporttest::Report;

namespace {

std::vector<std::string> entries(const CSTKReportFieldChooserList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) {
        // The length leaves out the closing null, so the buffer needs one more byte, even for an
        // empty text.
        std::vector<char> text(static_cast<std::size_t>(list.GetTextLen(i)) + 1, '\0');
        list.GetText(i, text.data());
        out.push_back(text.data());
    }
    return out;
}

TEST(ReportFieldChooserList, OffersTheHiddenColumnsThatMayBeOffered) {
    uitest::Screen screen;
    win::CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, win::AfxRegisterWndClass(0, nullptr), "parent", win::WS_POPUP, 0, 0, 300, 300,
                                nullptr, nullptr));
    for (bool sorted : {false, true}) {
        Report report({"Name", "Size", "Age", "Secret"});
        CSTKReportFieldChooserList list;
        ASSERT_TRUE(list.Create(win::WS_CHILD | win::LBS_HASSTRINGS, win::RECT{0, 0, 100, 100}, &parent, 7));
        list.SetSorted(sorted);
        report.SetFieldChooser(&list);
        EXPECT_TRUE(entries(list).empty());
        EXPECT_FALSE(win::IsWindowEnabled(list.m_hWnd)) << "an empty list is disabled";
        // Marked before it is hidden, so that Secret does not enter the list at the next step.
        report.column(3)->SetShowInFieldChooser(win::FALSE);
        report.column(3)->SetVisible(win::FALSE);
        report.column(2)->SetVisible(win::FALSE);
        report.column(1)->SetVisible(win::FALSE);
        EXPECT_EQ(entries(list), std::vector<std::string>({"Age", "Size"}))
            << "hidden columns join as they are hidden (or in caption order); one not offered stays out";
        EXPECT_TRUE(win::IsWindowEnabled(list.m_hWnd));
        report.column(2)->SetVisible(win::TRUE);
        EXPECT_EQ(entries(list), std::vector<std::string>({"Size"}));
        EXPECT_EQ(static_cast<int>(list.GetItemData(0)), 1);
        // This step tells the modes apart: Name is hidden last, so it follows Size when unsorted
        // but precedes it in caption order.
        report.column(0)->SetVisible(win::FALSE);
        EXPECT_EQ(entries(list),
                  sorted ? std::vector<std::string>({"Name", "Size"}) : std::vector<std::string>({"Size", "Name"}));
        list.DestroyWindow();
    }
    parent.DestroyWindow();
}

}  // namespace
