/*
 * Saves a command bar to an XML document in memory and loads that document into a freshly made
 * bar, then checks what came through. The helper roundTrip carries the data: one exchange function
 * serves both directions, first with a writing node and then with a reading node over the same
 * document. The tests prepare a bar, pass it through and compare, covering document menus,
 * tear-off settings, borders, the gripper and the animation switch. They also check that
 * out-of-range values make the load fail. Bars are made with new and given back with
 * InternalRelease by the test that made them.
 */
#include "toolkit/commandbars/persist/BarExchange.h"

#include "platform/uitest/Screen.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBarAnimation.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/common/registerToolkitCommon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// A null list gives an empty vector, since the loop condition tests the pointer before asking for
// the count.
std::vector<int> idsOf(const CSTKControls* controls) {
    std::vector<int> ids;
    for (int i = 0; controls && i < controls->GetCount(); ++i)
        ids.push_back(controls->GetAt(i)->GetID());
    return ids;
}

// Writes the bar's keys under "IDE" and reads them into the fresh bar;
// the load's answer.
BOOL roundTrip(CSTKCommandBar* saved, CSTKCommandBar* fresh, int schema = kSTKDefaultSchema) {
    // Stored controls are made by their class names.
    CSTKPaintManager::Instance();
    registerToolkitCommon();
    registerToolkitCommandBars();
    STK_COMMANDBARS_EXCHANGE_OPTIONS options;
    CSTKPropExchangeXMLNode out(FALSE, nullptr, "IDE");
    EXPECT_TRUE(out.PrepareExchange());
    EXPECT_TRUE(STKExchangeBar(&out, saved, options, nullptr));
    CSTKPropExchangeXMLNode in(TRUE, &out.GetDocument()->document.root(), "IDE", out.GetDocument());
    // The schema is set by hand on the reading node, so the same freshly written document can be
    // read as if it came from an older file.
    in.SetSchema(schema);
    STKLayoutLoadState state;
    return STKExchangeBar(&in, fresh, options, &state);
}

// A document menu of the bar with the ids, changed by the user when
// changed is set (its last item removed after the original was taken).
void addDocumentMenu(CSTKMenuBar* bar, UINT id, std::vector<int> ids, bool changed) {
    auto* info = new CSTKMenuBarMDIMenuInfo(nullptr, id);
    for (int control : ids)
        info->GetControls()->Add(stkControlButton, control);
    // The original copy has to be taken before the removal, or both lists would be equal. With
    // {900, 901} and changed set, the current list ends as {900} while the original stays {900,
    // 901}.
    info->GetControls()->CreateOriginalControls();
    if (changed)
        info->GetControls()->Remove(info->GetControls()->GetAt(info->GetControls()->GetCount() - 1));
    info->SetChanged(changed ? TRUE : FALSE);
    bar->GetMDIMenus()->SetAt(id, info);
}

// The tear-off settings a popup keeps for the bar it tears off into.
struct TearOff : CSTKPopupBar {
    // Naming the members through the derived class is what C++ requires for access to protected
    // members of a base. The resulting pointer still belongs to the base class that declares the
    // member, so it can be applied to a plain CSTKPopupBar without a cast.
    static std::string caption(const CSTKPopupBar* bar) { return (bar->*(&TearOff::m_strTearOffCaption)).GetString(); }
    static int id(const CSTKPopupBar* bar) { return bar->*(&TearOff::m_nTearOffId); }
    static int width(const CSTKPopupBar* bar) { return bar->*(&TearOff::m_nTearOffWidth); }
    // This and the next accessor return references, so a test can set the value through them as
    // well as read it.
    static RECT& borders(CSTKPopupBar* bar) { return bar->*(&TearOff::m_rcToolBarBorders); }
    static BOOL& doubleGripper(CSTKPopupBar* bar) { return bar->*(&TearOff::m_bDoubleGripper); }
};

}  // namespace

TEST(BarExchange, TheMenuBarWritesItsChangedDocumentMenus) {
    uitest::Screen screen;
    auto* saved = new CSTKMenuBar;
    saved->SetResourceId(128);
    addDocumentMenu(saved, 130, {900, 901}, true);
    addDocumentMenu(saved, 131, {910, 911}, false);
    addDocumentMenu(saved, 132, {920, 921, 922}, true);
    auto* fresh = new CSTKMenuBar;
    ASSERT_TRUE(roundTrip(saved, fresh));
    EXPECT_EQ(fresh->GetResourceId(), 128u);
    CSTKMenuBarMDIMenus* menus = fresh->GetMDIMenus();
    EXPECT_EQ(menus->GetCount(), 2);
    ASSERT_NE(menus->Lookup(130), nullptr);
    ASSERT_NE(menus->Lookup(132), nullptr);
    EXPECT_EQ(menus->Lookup(131), nullptr);
    EXPECT_EQ(idsOf(menus->Lookup(130)->GetControls()), std::vector<int>{900});
    EXPECT_EQ(idsOf(menus->Lookup(132)->GetControls()), (std::vector<int>{920, 921}));
    // The original copies come along.
    ASSERT_NE(menus->Lookup(130)->GetControls()->GetOriginalControls(), nullptr);
    EXPECT_EQ(idsOf(menus->Lookup(130)->GetControls()->GetOriginalControls()), (std::vector<int>{900, 901}));

    // Files from before the document menus were saved have none.
    auto* old = new CSTKMenuBar;
    // The document written here holds the same two changed menus as before. The schema of 4 alone
    // makes the load pass them over.
    ASSERT_TRUE(roundTrip(saved, old, 4));
    EXPECT_EQ(old->GetMDIMenus()->GetCount(), 0);
    for (CSTKMenuBar* bar : {saved, fresh, old})
        bar->InternalRelease();
}

TEST(BarExchange, APopupKeepsItsTearOffSettingsBordersAndGripper) {
    uitest::Screen screen;
    auto* saved = new CSTKPopupBar;
    saved->SetTearOffPopup("Tools", 4100, 250);
    saved->SetShadowEnabled(FALSE);
    // Four different values, so that a mix-up of two sides would show in the comparison below.
    TearOff::borders(saved) = RECT{1, 5, 7, 3};
    TearOff::doubleGripper(saved) = TRUE;
    auto* fresh = new CSTKPopupBar;
    ASSERT_TRUE(roundTrip(saved, fresh));
    EXPECT_TRUE(fresh->IsTearOffPopup());
    EXPECT_EQ(TearOff::caption(fresh), "Tools");
    EXPECT_EQ(TearOff::id(fresh), 4100);
    EXPECT_EQ(TearOff::width(fresh), 250);
    EXPECT_FALSE(fresh->IsShadowEnabled());
    const RECT b = TearOff::borders(fresh);
    EXPECT_EQ((std::vector<LONG>{b.left, b.top, b.right, b.bottom}), (std::vector<LONG>{1, 5, 7, 3}));
    EXPECT_TRUE(fresh->IsDoubleGripper());

    // A tear-off id beyond a command id, a negative width or a border out
    // of range fails the bar.
    struct Case {
        const char* name;
        int id;
        int width;
        RECT borders;
    };
    const Case cases[] = {
        {"id", 70000, 250, RECT{2, 4, 2, 4}},
        {"width", 4100, -3, RECT{2, 4, 2, 4}},
        {"negative border", 4100, 250, RECT{2, -1, 2, 4}},
        {"huge border", 4100, 250, RECT{2, 4, 100000, 4}},
    };
    // Each case spoils one value and keeps the others in range. The save inside roundTrip is still
    // expected to succeed, so the FALSE has to come from the load.
    for (const Case& c : cases) {
        auto* bad = new CSTKPopupBar;
        bad->SetTearOffPopup("Tools", c.id, c.width);
        TearOff::borders(bad) = c.borders;
        auto* read = new CSTKPopupBar;
        EXPECT_FALSE(roundTrip(bad, read)) << c.name;
        bad->InternalRelease();
        read->InternalRelease();
    }
    for (CSTKPopupBar* bar : {saved, fresh})
        bar->InternalRelease();
}

TEST(BarExchange, ABarKeepsItsAnimationSwitch) {
    uitest::Screen screen;
    for (BOOL animate : {TRUE, FALSE}) {
        auto* saved = new CSTKPopupBar;
        saved->GetAnimation()->SetAnimate(animate);
        auto* fresh = new CSTKPopupBar;
        // The fresh bar starts with the opposite setting, so it can match the saved one only if
        // the load really sets it. Both values are tried, as one of them could agree with a
        // default.
        fresh->GetAnimation()->SetAnimate(!animate);
        ASSERT_TRUE(roundTrip(saved, fresh));
        EXPECT_EQ(fresh->GetAnimation()->GetAnimate(), animate);
        saved->InternalRelease();
        fresh->InternalRelease();
    }
}
