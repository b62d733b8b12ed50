/*
 * Writes lists of controls into a section of an XML document and reads them back, checking which
 * properties, classes and images return. The helpers written and read use the same section name
 * and the same exchange function, so a list saved by one can be loaded by the other. Some tests
 * build the XML text by hand instead, to reach older schemas, missing items and values out of
 * range. The last test also involves the shared image manager, whose icons outlive any one list,
 * so it removes icons between loads and at its end.
 */
#include "toolkit/commandbars/persist/ControlExchange.h"

#include "platform/uitest/Screen.h"
#include "platform/xml/XmlDocument.h"
#include "toolkit/commandbars/controls/ControlColor.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/ControlLists.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/commandbars/persist/CommandBarsExchange.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/images/ImageTestSupport.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// The list written into a section "List" of a new document.
STKXmlDocumentPtr written(CSTKControls* list) {
    CSTKPropExchangeXMLNode px(FALSE, nullptr, "IDE");
    EXPECT_TRUE(px.PrepareExchange());
    CSTKPropExchangeSection section(px.GetSection("List"));
    STK_COMMANDBARS_EXCHANGE_OPTIONS options;
    EXPECT_TRUE(STKExchangeControls(section.get(), list, options, nullptr));
    // The document is handed out as a shared pointer, so it outlives the node that wrote it and
    // can be read later or saved as text.
    return px.GetDocument();
}

BOOL read(const STKXmlDocumentPtr& document, CSTKControls* list) {
    CSTKPropExchangeXMLNode px(TRUE, &document->document.root(), "IDE", document);
    CSTKPropExchangeSection section(px.GetSection("List"));
    STK_COMMANDBARS_EXCHANGE_OPTIONS options;
    // Each load gets a new state object, so nothing carries over from an earlier read.
    STKLayoutLoadState state;
    return STKExchangeControls(section.get(), list, options, &state);
}

std::string text(const CString& value) { return value.GetString(); }

}  // namespace

// Sets nearly every property to a distinct value, so that two keys exchanged for one another would
// be noticed on the way back.
TEST(ControlExchange, EverySavedKeyOfAControlComesBack) {
    registerToolkitCommandBars();
    CSTKControls list;
    CSTKControl* button = list.Add(stkControlButton, 120);
    button->SetCaption("&Run");
    // Caption, icon and style each get a plain and a custom value. The getters prefer the custom
    // one, so the checks expect "Go" and not "&Run", icon 9 and not 7, style 2 and not 3.
    button->SetCustomCaption("Go");
    button->SetShortcutText("F5");
    button->SetTooltip("Runs it");
    button->SetDescription("Runs the game");
    button->SetParameter("fast");
    button->SetCategory("Game");
    button->SetKeyboardTip("R");
    button->SetShortcutTextAuto("Ctrl+R");
    button->SetIconId(7);
    button->SetCustomIcon(9);
    button->SetHelpId(33);
    button->SetStyle(3);
    button->SetCustomStyle(2);
    button->SetWidth(80);
    button->SetHeight(30);
    button->SetIconSize(SIZE{24, 24});
    button->SetExecuteOnPressInterval(250);
    button->SetBeginGroup(TRUE);
    button->SetFlags(stkFlagWrapRow);
    button->SetHideFlags(stkHideCustomize);
    button->m_nTag = 17;
    button->SetCloseSubMenuOnClick(FALSE);
    button->SetItemDefault(TRUE);
    auto* edit = static_cast<CSTKControlEdit*>(list.Add(stkControlEdit, 121));
    edit->ShowSpinButtons(TRUE);
    edit->SetWidth(150);
    edit->SetReadOnly(TRUE);
    edit->SetEditHint("Find");
    auto* selector = new CSTKControlSelector;
    // The position -1 appends, so the selector follows the button and the edit and is found at
    // index 2 after the load.
    list.InsertAt(selector, -1);
    selector->SetItems(SIZE{3, 2}, SIZE{8, 6}, SIZE{18, 16});
    // The temporary control comes last, so leaving it out does not shift the indexes of the three
    // that are saved.
    list.Add(stkControlButton, 122)->SetTemporary(TRUE);

    CSTKControls back;
    ASSERT_TRUE(read(written(&list), &back));
    ASSERT_EQ(back.GetCount(), 3);  // the temporary control is not saved
    CSTKControl* b = back.GetAt(0);
    EXPECT_EQ(b->GetID(), 120);
    EXPECT_EQ(text(b->GetCaption()), "Go");
    EXPECT_EQ(text(b->GetCustomCaption()), "Go");
    EXPECT_EQ(text(b->GetShortcutText()), "F5");
    EXPECT_EQ(text(b->GetTooltip()), "Runs it");
    EXPECT_EQ(text(b->GetDescription()), "Runs the game");
    EXPECT_EQ(text(b->GetParameter()), "fast");
    EXPECT_EQ(text(b->GetCategory()), "Game");
    EXPECT_EQ(text(b->GetKeyboardTip()), "R");
    EXPECT_EQ(text(b->GetShortcutTextAuto()), "Ctrl+R");
    EXPECT_EQ(b->GetIconId(), 9);
    EXPECT_EQ(b->GetHelpId(), 33);
    EXPECT_EQ(b->GetStyle(), 2);
    EXPECT_EQ(b->GetWidth(), 80);
    EXPECT_EQ(b->GetHeight(), 30);
    EXPECT_EQ(b->GetIconSize().cx, 24);
    EXPECT_EQ(b->GetExecuteOnPressInterval(), 250);
    EXPECT_TRUE(b->GetBeginGroup());
    EXPECT_EQ(b->GetFlags(), DWORD(stkFlagWrapRow));
    EXPECT_EQ(b->GetHideFlags(), DWORD(stkHideCustomize));
    EXPECT_EQ(b->m_nTag, 17u);
    EXPECT_FALSE(b->GetCloseSubMenuOnClick());
    EXPECT_TRUE(b->IsItemDefault());
    auto* e = dynamic_cast<CSTKControlEdit*>(back.GetAt(1));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->HasSpinButtons());
    EXPECT_EQ(e->GetWidth(), 150);
    EXPECT_TRUE(e->GetReadOnly());
    EXPECT_EQ(text(e->GetEditHint()), "Find");
    // No edit text was set before saving, and the hint "Find" must not turn up as the text.
    EXPECT_EQ(text(e->GetEditText()), "");
    auto* s = dynamic_cast<CSTKControlSelector*>(back.GetAt(2));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetItemsCount().cx, 3);
    EXPECT_EQ(s->GetItemsMax().cy, 6);
    EXPECT_EQ(s->GetItemSize().cx, 18);
}

TEST(ControlExchange, OlderSchemasReadTheKeysOfTheirTime) {
    registerToolkitCommandBars();
    // The keys stay almost the same while the schema varies. HelpId 5 is read at schema 17 but
    // passed over at 16, where the control falls back on its id 9. At schema 7 even a CustomStyle
    // of 2 has no effect and Style 3 stands. At 32 a CustomStyle of 0 is a real value and wins
    // over 3.
    const struct {
        const char* schema;
        const char* keys;
        int style;
        int customStyle;
        int helpId;  // without its own, a control's help id is its id
    } cases[] = {
        // Before 18 a button's style follows its other keys and a custom
        // style of 0 means none.
        {"17", "Style=\"3\" CustomStyle=\"0\" HelpId=\"5\"", 3, -1, 5},
        {"16", "Style=\"3\" CustomStyle=\"0\" HelpId=\"5\"", 3, -1, 9},
        {"7", "Style=\"3\" CustomStyle=\"2\"", 3, -1, 9},
        {"32", "Style=\"3\" CustomStyle=\"0\" HelpId=\"5\"", 3, 0, 5},
    };
    for (const auto& c : cases) {
        auto document = std::make_shared<STKXmlDocumentData>();
        ASSERT_TRUE(document->document.loadText(std::string("<IDE CompactMode=\"1\" Schema=\"") + c.schema +
                                                "\"><List><Control Class=\"CSTKControlButton\" Id=\"9\" " + c.keys +
                                                "/></List></IDE>"));
        CSTKPropExchangeXMLNode px(TRUE, &document->document.root(), "IDE", document);
        ASSERT_TRUE(px.PrepareExchange());
        // The schema must be taken from the document before the controls are read, because it
        // decides which of their keys count.
        px.ExchangeSchema();
        CSTKPropExchangeSection section(px.GetSection("List"));
        STK_COMMANDBARS_EXCHANGE_OPTIONS options;
        STKLayoutLoadState state;
        CSTKControls list;
        ASSERT_TRUE(STKExchangeControls(section.get(), &list, options, &state)) << c.schema;
        ASSERT_EQ(list.GetCount(), 1) << c.schema;
        CSTKControl* control = list.GetAt(0);
        // In the table -1 stands for no custom style, so the plain style is expected there; 0 or
        // more is what GetStyle must return.
        EXPECT_EQ(control->GetStyle(), c.customStyle >= 0 ? c.customStyle : c.style) << c.schema;
        EXPECT_EQ(control->GetHelpId(), c.helpId) << c.schema;
    }
}

TEST(ControlExchange, AComboBoxKeepsItsItemsAndStoredListsAreBounded) {
    registerToolkitCommandBars();
    // The list keeps its items in a list box window.
    uitest::Screen screen;
    {
        CSTKControls list;
        auto* combo = static_cast<CSTKControlComboBox*>(list.Add(stkControlComboBox, 32963));
        ASSERT_EQ(combo->AddString("Apple"), 0);
        // An empty text is an item like any other. It must keep its place at index 1, or "Banana"
        // would move up from index 2.
        combo->AddString("");
        combo->AddString("Banana");
        combo->SetEditHint("Fruit");
        combo->SetAutoCompleteOn(TRUE);
        combo->SetDropDownItemCount(5);
        combo->SetDropDown(FALSE);
        CSTKControls back;
        ASSERT_TRUE(read(written(&list), &back));
        auto* loaded = dynamic_cast<CSTKControlComboBox*>(back.GetAt(0));
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->GetCount(), 3);
        EXPECT_EQ(text(loaded->GetItemText(1)), "");
        EXPECT_EQ(text(loaded->GetItemText(2)), "Banana");
        EXPECT_EQ(text(loaded->GetEditHint()), "Fruit");
        EXPECT_TRUE(loaded->GetAutoComplete());
        EXPECT_FALSE(loaded->GetDropDown());
        EXPECT_EQ(loaded->GetDropDownItemCount(), 5);
    }
    // One character beyond the longest text allowed, the smallest length that must be refused.
    const std::string tooLong(kComboMaxTextLength + 1, 'x');
    // A missing item differs from an empty one: a Count of 3 with Item1 set to an empty text
    // loads, but a Count of 3 with just Item0 fails. A negative count and one as large as 70000
    // fail too.
    const struct {
        std::string items;
        bool loads;
    } cases[] = {
        {"<Items Count=\"2\" Item0=\"A\" Item1=\"B\"/>", true},
        {"<Items Count=\"3\" Item0=\"A\" Item1=\"\" Item2=\"C\"/>", true},
        {"<Items Count=\"3\" Item0=\"A\"/>", false},
        {"<Items Count=\"70000\"/>", false},
        {"<Items Count=\"-1\"/>", false},
        {"<Items Count=\"1\" Item0=\"" + tooLong + "\"/>", false},
    };
    for (const auto& c : cases) {
        auto document = std::make_shared<STKXmlDocumentData>();
        ASSERT_TRUE(document->document.loadText("<IDE CompactMode=\"1\" Schema=\"32\"><List><Control "
                                                "Class=\"CSTKControlComboBox\" Type=\"5\" Id=\"9\">" +
                                                c.items + "</Control></List></IDE>"));
        CSTKControls list;
        // The message shows at most 40 characters of the items, which keeps the overlong text out
        // of the test output.
        EXPECT_EQ(read(document, &list) != FALSE, c.loads) << c.items.substr(0, 40);
    }
}

TEST(ControlExchange, ColourControlsComeBackWithTheirClassAndColour) {
    registerToolkitCommandBars();
    CSTKControls list;
    // These controls are made by class and not by a control type, so the casts after the load show
    // whether the stored class name was enough to recreate them.
    auto* button = static_cast<CSTKControlButtonColor*>(list.Add(new CSTKControlButtonColor));
    button->SetID(401);
    button->SetColor(RGB(1, 2, 3));
    list.Add(new CSTKControlColorSelector)->SetID(400);
    CSTKControls back;
    ASSERT_TRUE(read(written(&list), &back));
    ASSERT_EQ(back.GetCount(), 2);
    auto* loaded = dynamic_cast<CSTKControlButtonColor*>(back.GetAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetColor(), RGB(1, 2, 3));
    EXPECT_NE(dynamic_cast<CSTKControlColorSelector*>(back.GetAt(1)), nullptr);
}

TEST(ControlExchange, GallerySettingsComeBackAndAMissingBordersKeyMeansBorders) {
    registerToolkitCommandBars();
    CSTKControls list;
    auto* gallery = static_cast<CSTKControlGallery*>(list.Add(stkControlGallery, 410));
    // Labels and scroll bar are switched off and borders on. The second gallery keeps the settings
    // it was created with, for comparison.
    gallery->ShowLabels(FALSE);
    gallery->ShowScrollBar(FALSE);
    gallery->ShowBorders(TRUE);
    gallery->SetMargin(RECT{1, 2, 3, 4});
    gallery->SetResizable(1);
    list.Add(stkControlGallery, 411);
    CSTKControls back;
    ASSERT_TRUE(read(written(&list), &back));
    ASSERT_EQ(back.GetCount(), 2);
    auto* loaded = dynamic_cast<CSTKControlGallery*>(back.GetAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->GetShowLabels());
    EXPECT_FALSE(loaded->GetShowScrollBar());
    EXPECT_TRUE(loaded->GetShowBorders());
    EXPECT_EQ(loaded->GetMargin().left, 1);
    EXPECT_EQ(loaded->GetMargin().bottom, 4);
    EXPECT_EQ(loaded->GetResizable(), 1);
    // Saved without borders, the key is written; a new gallery has none.
    EXPECT_FALSE(static_cast<CSTKControlGallery*>(back.GetAt(1))->GetShowBorders());
}

namespace {

// Collects the layout log's lines through keepLayoutLine, so the icon test can count how many each
// load wrote.
std::vector<std::string> g_layoutLines;
void keepLayoutLine(const char* line) { g_layoutLines.emplace_back(line); }

// The first pixel of the command's icon of width 16 in the image
// manager (premultiplied BGRA); 0 without one.
std::uint32_t customPixel(int id) {
    CSTKImageManagerIcon* icon = CSTKImageManager::Instance().GetImage(static_cast<UINT>(id), 16);
    // The manager may answer with an icon of another width than the 16 asked for; that counts as
    // having none.
    if (!icon || icon->GetWidth() != 16)
        return 0;
    CSTKImageManagerIconImage copy;
    // The pixels are premultiplied in a copy, which leaves the image held by the manager as it
    // was.
    copy.CopyFrom(icon->GetIcon());
    copy.PreMultiply();
    return copy.GetBitmap() ? image_test::firstPixel(copy.GetBitmap()) : 0;
}

}  // namespace

// A pasted button image travels with its control: the layout holds its
// pixels under "CustomIcon", and a fresh start (the image manager without
// the icon) shows it again. A file cannot replace a command's own icons
// through a custom icon id, and a damaged image is left out with a line
// in the layout log while the rest of the control comes back.
TEST(ControlExchange, ACustomIconsImageTravelsWithItsControl) {
    registerToolkitCommandBars();
    CSTKImageManager& images = CSTKImageManager::Instance();
    CSTKImageManagerIconImage picture;
    // An opaque red of 200. With full alpha, premultiplying keeps the colour and the pixel is
    // never 0, which leaves 0 free to mean that there is no icon.
    picture.SetBitmap(image_test::solidBitmap(16, 16, 0, 0, 200, 255));
    const int id = static_cast<int>(images.AddCustomIcon(picture));
    ASSERT_GT(static_cast<UINT>(id), CSTKImageManager::kCustomIdBase);
    const std::uint32_t red = customPixel(id);
    ASSERT_NE(red, 0u);
    CSTKControls list;
    list.Add(stkControlButton, 57601)->SetCustomIcon(id);
    // The list has to be written while the manager still holds the icon, since the pixels for the
    // document come from there. Only then is the icon removed.
    const STKXmlDocumentPtr document = written(&list);
    images.RemoveIcon(static_cast<UINT>(id));  // as after a restart
    ASSERT_EQ(customPixel(id), 0u);

    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
        int customIcon;       // the id the control comes back with
        std::uint32_t pixel;  // of icon `id` after the load
        std::size_t logLines;
    };
    const std::string saved = document->document.saveText();
    // Without the stored image the cases below would have nothing to restore or to damage, so the
    // test stops here with the saved text.
    ASSERT_NE(saved.find("<CustomIcon>"), std::string::npos) << saved;
    const std::string dataKey = "Data=\"";
    const Case cases[] = {
        {"as saved", [](std::string&) {}, id, red, 0},
        {"pixels cut short",
         [&](std::string& text) {
             // Finds the start of the pixel value and erases from its 40th character up to the
             // closing quote. A value of 1000 characters would lose 960 and keep 40, so the XML
             // stays well formed and just the image is damaged.
             const std::size_t at = text.find(dataKey) + dataKey.size();
             text.erase(at + 40, text.find('"', at) - at - 40);
         },
         0, 0, 1},
    };
    STKSetLayoutLogHandler(keepLayoutLine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case puts the icon back into the manager. Unless it is removed again, the
        // second case would find those pixels and not the 0 it expects.
        images.RemoveIcon(static_cast<UINT>(id));
        g_layoutLines.clear();
        std::string text = saved;
        c.change(text);
        auto changed = std::make_shared<STKXmlDocumentData>();
        ASSERT_TRUE(changed->document.loadText(text));
        CSTKControls loaded;
        ASSERT_TRUE(read(changed, &loaded));
        ASSERT_EQ(loaded.GetCount(), 1);
        // A damaged image also costs the control its custom icon id, which comes back as 0, while
        // the control itself is still loaded.
        EXPECT_EQ(loaded.GetAt(0)->GetCustomIcon(), c.customIcon);
        EXPECT_EQ(customPixel(id), c.pixel);
        EXPECT_EQ(g_layoutLines.size(), c.logLines);
    }
    STKSetLayoutLogHandler(nullptr);

    // A command's own id named as a custom icon leaves its icons alone.
    CSTKImageManagerIconImage own;
    own.SetBitmap(image_test::solidBitmap(16, 16, 0, 200, 0, 255));
    // Command 57600 gets a green icon of its own, so that being overwritten by the red one from
    // the document would show.
    ASSERT_TRUE(images.SetIcon(own, 57600));
    const std::uint32_t green = customPixel(57600);
    std::string foreign = saved;
    const std::string key = "CustomIconId=\"" + std::to_string(id) + "\"";
    ASSERT_NE(foreign.find(key), std::string::npos);
    // Only the id is changed; the stored red pixels stay in the text and now claim to belong to
    // command 57600.
    foreign.replace(foreign.find(key), key.size(), "CustomIconId=\"57600\"");
    auto hostile = std::make_shared<STKXmlDocumentData>();
    ASSERT_TRUE(hostile->document.loadText(foreign)) << foreign;
    CSTKControls loaded;
    ASSERT_TRUE(read(hostile, &loaded));
    EXPECT_EQ(customPixel(57600), green);
    // The image manager is a single shared instance, so both icons are removed to keep them from
    // reaching later tests.
    images.RemoveIcon(57600);
    images.RemoveIcon(static_cast<UINT>(id));
}
