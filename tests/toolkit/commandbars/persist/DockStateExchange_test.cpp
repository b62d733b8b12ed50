/*
 * Checks how the docking layout is turned into XML and read back. One test gives the dock bars
 * hand-made entry lists, runs the whole command bar exchange in writing mode and looks at the
 * attributes below Layout/DockBars. The other goes the opposite way: it feeds the reader a small
 * record in text form and shows which keys count at which version.
 */
#include "toolkit/commandbars/persist/DockStateExchange.h"

#include "platform/xml/XmlDocument.h"
#include "support/LayoutFixture.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;
using namespace VNT;
using namespace layouttest;

TEST(DockStateExchange, DockBarsWriteTheirEntriesWithOneBreakBetweenRows) {
    uitest::Screen screen;
    Frame f;
    CSTKDockBar* top = f.bars.GetDockBar(0);
    CSTKDockBar* left = f.bars.GetDockBar(2);
    // The top holds two rows with a doubled break between them, the left
    // one bar, the bottom and right nothing but their leading break.
    top->SetEntries({nullptr, f.bar(11), nullptr, nullptr, f.bar(13), nullptr});
    left->SetEntries({nullptr, f.bar(12), nullptr});
    f.bar(12)->SetDockBar(left);

    CSTKPropExchangeXMLNode px(FALSE, nullptr, "IDE");
    ASSERT_TRUE(px.PrepareExchange());
    STK_COMMANDBARS_EXCHANGE_OPTIONS options;
    ASSERT_TRUE(STKCommandBarsDoPropExchange(&f.bars, &px, &options));
    XmlNode* dockBars = px.GetSectionNode()->firstChildElement("Layout")->firstChildElement("DockBars");
    ASSERT_NE(dockBars, nullptr);
    // A missing element or attribute reads as "0", so an empty side passes whether its Count is
    // left out or written as zero.
    auto value = [&](int side, const char* key) -> std::string {
        XmlNode* dock = dockBars->firstChildElement("DockBar" + std::to_string(side));
        XmlNode* attribute = dock ? dock->attribute(key) : nullptr;
        return attribute ? attribute->value() : "0";
    };
    // Six entries become four: the leading break goes and the doubled one shrinks to one, which
    // leaves 11, 0, 13, 0, where 0 stands for a break.
    EXPECT_EQ(value(0, "Count"), "4");
    EXPECT_EQ(value(0, "Id1"), "11");
    EXPECT_EQ(value(0, "Id2"), "0");
    EXPECT_EQ(value(0, "Id3"), "13");
    EXPECT_EQ(value(0, "Id4"), "0");
    EXPECT_EQ(value(2, "Count"), "2");
    EXPECT_EQ(value(2, "Id1"), "12");
    EXPECT_EQ(value(1, "Count"), "0");
    EXPECT_EQ(value(3, "Count"), "0");
}

TEST(DockStateExchange, DockStateRecordsReadTheDialogBarKeysFromVersion7) {
    uitest::Screen screen;
    Frame f;
    const struct {
        const char* version;  // null: no "Version" key
        int read;
        BOOL dialogBar;
    } cases[] = {{nullptr, 0, FALSE}, {"6", 6, FALSE}, {"7", 7, TRUE}, {"32", 32, TRUE}};
    for (const auto& c : cases) {
        const std::string version = c.version ? std::string(" Version=\"") + c.version + "\"" : "";
        XmlDocument document;
        ASSERT_TRUE(document.loadText("<Layout CompactMode=\"1\"><DockState" + version +
                                      " Count=\"1\"><BarInfo0 BarId=\"12\" MRUWidth=\"90\" DialogBar=\"1\" "
                                      "DialogBarDockingClientSize=\"300, 120\"/></DockState></Layout>"));
        auto shared = std::make_shared<STKXmlDocumentData>();
        // The node handed to px belongs to shared->document, so that document has to live as long
        // as px does.
        ASSERT_TRUE(shared->document.loadText(document.saveText()));
        CSTKPropExchangeXMLNode px(TRUE, &shared->document.root(), "Layout", shared);
        STKDockState state;
        ASSERT_TRUE(STKExchangeDockState(&px, state, &f.bars)) << c.read;
        EXPECT_EQ(state.version, c.read);
        ASSERT_EQ(state.bars.size(), 1u);
        EXPECT_EQ(state.bars[0].mruWidth, 90);
        // Both dialog bar keys are in the text in each case. Version 6 passes over them, so the
        // flag stays FALSE and the width stays 200; version 7 takes TRUE and 300.
        EXPECT_EQ(state.bars[0].dialogBar, c.dialogBar) << c.read;
        EXPECT_EQ(state.bars[0].dockingClientSize.cx, c.dialogBar ? 300 : 200) << c.read;
    }
}
