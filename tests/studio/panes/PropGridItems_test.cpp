// The rows that do more than show a text: the script row's button, the
// content rows' Clear, typed address and chosen files, the colour rows'
// brick-colour palette and colour dialog, and the sound classes' creators
// that the program registers at start-up.
#include "PropGridFixture.h"

#include "studio/frame/ColorPalette.h"
#include "core/content/ContentProvider.h"
#include "core/reflection/PropertyDescriptor.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/RawInput.h"
#include "script/Script.h"
#include "studio/panes/StudioHooks.h"
#include "support/TempFolder.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/controls/ControlColor.h"
#include "toolkit/controls/color/ColorDialog.h"

#include <fstream>
#include <unistd.h>

namespace VNT::propgridtest {
namespace {

// Works the special rows through the handlers that their buttons and lists call, then reads the
// instances themselves to see what was written. contentOf and colourOf read a property under the
// model's lock, setColour prepares one, and inputAt supplies mouse input. Popups and message boxes
// need their answers ready, so script steps and replies are queued before the row is told to act.
// The hooks for opening scripts and choosing files capture local variables, and are set back to
// null right after use.
ContentId contentOf(Game& game, Instance& instance, const char* name) {
    DataModel::Lock lock(game.model);
    // The result is used without a test for the end, so the name must be a property that the
    // instance's class has.
    auto it = instance.getDescriptor().properties.findDescriptor(name);
    const Reflection::PropertyDescriptor& d = **it;
    // The typed access depends on the name: Texture is read as a TextureId and any other name as a
    // SoundId. A content property of a third type needs a branch of its own.
    if (std::string(name) == "Texture")
        return d.typed<TextureId>().getValue(&instance);
    return d.typed<Soundscape::SoundId>().getValue(&instance);
}

void writeFile(const std::string& path, const std::string& bytes) {
    // Binary mode keeps line-end bytes as given, and the string's own length lets zero bytes
    // through. The stream closes on return, so the file is complete for the caller.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(PropGridItems, TheScriptRowOpensOneEditorPerShownScript) {
    struct Case {
        std::vector<const char*> classes;
        int opened;
    };
    // The last case mixes classes: the Part has no script to open, so two selected instances give
    // one editor.
    const Case cases[] = {{{"Script"}, 1}, {{"Script", "Script", "Script"}, 3}, {{"Part", "Script"}, 1}};
    for (const Case& c : cases) {
        Game game;
        std::vector<std::shared_ptr<Instance>> instances;
        for (const char* cls : c.classes)
            instances.push_back(game.add(cls, "S"));
        Pane<> pane;
        pane.showSelected(game, instances);
        std::vector<std::shared_ptr<Script>> opened;
        // Holds a reference to the local vector, so it is taken out again below before the
        // vector's scope ends.
        openScriptEditorHook() = [&](const std::shared_ptr<Script>& s) { opened.push_back(s); };
        auto* row = dynamic_cast<ScriptItem*>(pane.row("Source"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetValue().str(), "(Script)");
        // Masking with both flags checks two things at once: the button flag is set and the text
        // edit flag is not.
        EXPECT_EQ(row->GetFlags() & (STK_GRID_FLAG_EDIT | STK_GRID_FLAG_EXPAND), win::UINT(STK_GRID_FLAG_EXPAND));
        row->OnInplaceButtonDown(nullptr);
        openScriptEditorHook() = nullptr;
        ASSERT_EQ(static_cast<int>(opened.size()), c.opened);
        // The count alone would accept a foreign script, so each opened one must also be among the
        // selected instances.
        for (const auto& script : opened)
            EXPECT_NE(std::find(instances.begin(), instances.end(), script), instances.end());
        EXPECT_EQ(game.waypoints().size(), 1u) << "opening an editor is no edit";
    }
}

TEST(PropGridItems, ContentRowsClearAndTakeTypedAddresses) {
    Game game;
    auto a = game.add("Sound", "A");
    auto b = game.add("Sound", "B");
    Pane<> pane;
    pane.showSelected(game, {a, b});
    pane.commit("SoundId", "http://example.test/boom.wav");
    for (auto& s : {a, b}) {
        const ContentId id = contentOf(game, *s, "SoundId");
        EXPECT_EQ(id.toString(), "http://example.test/boom.wav");
        // A typed address brings no type with it. The comparison is by address: the id must refer
        // to the null name object itself.
        EXPECT_EQ(&id.getMimeType(), &Name::getNullName());
    }
    EXPECT_EQ(pane.text("SoundId"), "http://example.test/boom.wav");
    // "Clear" chosen from the list.
    CSTKPropertyGridItem* row = pane.row("SoundId");
    // The choice is set before the text is sent. Index 1 goes with "Clear" here, and index 0 with
    // "Browse..." in the test of chosen files.
    row->GetConstraints()->SetCurrent(1);
    row->OnValueChanged("Clear");
    pane.pump();
    EXPECT_TRUE(contentOf(game, *a, "SoundId").isNull());
    EXPECT_TRUE(contentOf(game, *b, "SoundId").isNull());
    // The row is still shown: had it vanished, text would return "<no row>" instead of an empty
    // string.
    EXPECT_EQ(pane.text("SoundId"), "");
    // A text typed after a choice is an address again, not the choice.
    pane.commit("SoundId", "vntasset://sounds/x.wav");
    EXPECT_EQ(contentOf(game, *a, "SoundId").toString(), "vntasset://sounds/x.wav");
}

TEST(PropGridItems, ChosenFilesAreStoredAsContentWithTheRowsMimeType) {
    testing_support::TempFolder folder;
    const std::string mp3 = folder.path + "/boom.mp3";
    const std::string tga = folder.path + "/wall.tga";
    const std::string png = folder.path + "/wall.png";
    const std::string empty = folder.path + "/empty.png";
    writeFile(mp3, "ID3 not really a sound");
    // The length is spelled out because the literal holds zero bytes, and without it the string
    // would end at the first one.
    writeFile(tga, std::string("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\0\xff\0\0", 21));
    writeFile(png, std::string("\x89PNG\r\n\x1a\n", 8) + "rest");
    writeFile(empty, "");
    struct Case {
        const char* className;
        const char* property;
        std::string path;
        const char* mime;  // null: refused with a message, nothing written
    };
    // The expected type does not simply follow the file's extension: the mp3 on a sound row is
    // stored as audio/x-wav and the tga on a Texture row with an empty type, while the png gets
    // image/png. The last two cases are a file of no bytes and a path where no file exists.
    const Case cases[] = {
        {"Sound", "SoundId", mp3, "audio/x-wav"},
        {"Decal", "Texture", tga, ""},
        {"Decal", "Texture", png, "image/png"},
        {"Decal", "Texture", empty, nullptr},
        {"Sound", "SoundId", folder.path + "/missing.wav", nullptr},
    };
    for (const Case& c : cases) {
        Game game;
        auto instance = game.add(c.className, "Thing");
        Pane<> pane;
        pane.showSelected(game, {instance});
        // The two properties use different instantiations of ContentItem, so one cast is null for
        // a given row. One of them succeeding is enough.
        auto* row = dynamic_cast<ContentItem<TextureId>*>(pane.row(c.property));
        auto* soundRow = dynamic_cast<ContentItem<Soundscape::SoundId>*>(pane.row(c.property));
        ASSERT_TRUE(row || soundRow) << c.property;
        // The reply has to be waiting before the refusal opens its message box.
        if (!c.mime)
            pane.screen.backend().answerNextMessageBox(win::IDOK);
        // Taken before the choice, so the check below counts only boxes that this choice brings
        // up.
        const std::size_t boxes = pane.screen.backend().messageBoxesShown().size();
        // Takes the place of the file dialog: it hands back the case's path and reports that a
        // file was chosen. It refers to the loop's case, so it is removed once the choice has been
        // handled.
        propGridFileChooser() = [&](const char*, std::string* path) {
            *path = c.path;
            return true;
        };
        pane.row(c.property)->GetConstraints()->SetCurrent(0);
        pane.row(c.property)->OnValueChanged("Browse...");
        propGridFileChooser() = nullptr;
        pane.pump();
        const ContentId id = contentOf(game, *instance, c.property);
        if (!c.mime) {
            // A refused file leaves the property as it began, null, and shows exactly one more
            // message box.
            EXPECT_TRUE(id.isNull()) << c.path;
            EXPECT_EQ(pane.screen.backend().messageBoxesShown().size(), boxes + 1) << c.path;
            continue;
        }
        // What the instance holds is an id in the content cache and not the path of the chosen
        // file.
        EXPECT_TRUE(ContentProvider::isCacheId(id.toString())) << id.toString();
        EXPECT_EQ(id.getMimeType().toString(), c.mime) << c.path;
        EXPECT_EQ(game.waypoints().back(), c.property);
    }
}

TEST(PropGridItems, AFileLargerThanTheContentLimitIsRefused) {
    testing_support::TempFolder folder;
    const std::string big = folder.path + "/big.wav";
    { std::ofstream touch(big); }
    // Sparse: the size is past the limit without the bytes.
    ASSERT_EQ(::truncate(big.c_str(), kPropGridContentLimit + 1), 0);
    Game game;
    auto sound = game.add("Sound", "S");
    Pane<> pane;
    pane.showSelected(game, {sound});
    pane.screen.backend().answerNextMessageBox(win::IDOK);
    auto* row = dynamic_cast<SoundItem*>(pane.row("SoundId"));
    ASSERT_NE(row, nullptr);
    // Called directly, so neither the list choice nor the file chooser takes part.
    row->StoreFile(big);
    EXPECT_TRUE(contentOf(game, *sound, "SoundId").isNull());
    // Fatal, because calling back() on an empty list in the next check would be undefined.
    ASSERT_FALSE(pane.screen.backend().messageBoxesShown().empty());
    // The wording tells a refusal for size from one for another reason, such as an unreadable
    // file.
    EXPECT_NE(pane.screen.backend().messageBoxesShown().back().find("content limit"), std::string::npos);
}

// T appears only in the result, so callers must name it, as in colourOf<BrickColor>. In setColour
// it is deduced from the value.
template <class T>
T colourOf(Game& game, Instance& instance, const char* name) {
    DataModel::Lock lock(game.model);
    return (*instance.getDescriptor().properties.findDescriptor(name))->typed<T>().getValue(&instance);
}

template <class T>
void setColour(Game& game, Instance& instance, const char* name, const T& value) {
    // This write goes past the grid, so it serves to set up a case and not to test an edit.
    DataModel::Lock lock(game.model);
    (*instance.getDescriptor().properties.findDescriptor(name))->typed<T>().setValue(&instance, value);
}

// Mouse input as the user makes it, at a point of a window's client area
// (a script step each, so that every one is handled before the next).
void inputAt(win::RawInput::Kind kind, win::HWND hwnd, win::POINT client) {
    win::RawInput in;
    in.kind = kind;
    in.point = client;
    // The point is converted in place when the step runs, so the window must exist by then.
    win::ClientToScreen(hwnd, &in.point);
    win::injectInput(in);
}

TEST(PropGridItems, TheBrickColourPaletteWritesThePickedColourToEveryShownPart) {
    const std::vector<CVantorControlColorSelector::Entry>& palette = CVantorControlColorSelector::palette();
    // The cases below use palette[5], the sixth entry.
    ASSERT_GT(palette.size(), 5u);
    struct Case {
        const char* name;
        bool pick;  // a click on the sixth cell, else Escape
    };
    for (const Case c : {Case{"a picked cell", true}, Case{"Escape", false}}) {
        SCOPED_TRACE(c.name);
        Game game;
        auto a = game.add("Part", "A");
        auto b = game.add("Part", "B");
        setColour(game, *a, "BrickColor", BrickColor(21));
        setColour(game, *b, "BrickColor", BrickColor(23));
        Pane<> pane;
        pane.showSelected(game, {a, b});
        auto* row = dynamic_cast<XBrickColorItem*>(pane.row("BrickColor"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetValue().str(), "") << "mixed";
        // Counted after the set-up, so only what the palette does is measured.
        const std::size_t waypoints = game.waypoints().size();
        bool shown = false;
        win::HWND barWindow = nullptr;
        win::POINT at{};
        // Queued ahead of the button press further down, so that it runs while the palette is up.
        // It also leaves the window and the point for the click steps.
        pane.screen.script().call([&] {
            // The list can hold selectors that are not on the screen; the one whose bar is visible
            // is the palette that popped up.
            for (CVantorControlColorSelector* cells : CVantorControlColorSelector::instances()) {
                CSTKCommandBar* bar = cells->GetParent();
                if (!bar || !bar->GetSafeHwnd() || !win::IsWindowVisible(bar->GetSafeHwnd()))
                    continue;
                shown = true;
                // Nothing preselected while the parts disagree.
                EXPECT_EQ(cells->GetColor(), kSTKNoColor);
                // The cell is looked up by the entry's position, which need not equal its index in
                // the palette.
                const win::RECT cell = cells->GetItemRect(palette[5].position);
                barWindow = bar->GetSafeHwnd();
                // The middle of the cell: edges at 20 and 38 give 29, well away from the
                // neighbours.
                at = win::POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
            }
        });
        // Each step copies kind, since the loop variable is gone when the step runs. The window
        // and the point are captured by reference, because the first step fills them in only
        // later.
        if (c.pick)
            for (const win::RawInput::Kind kind :
                 {win::RawInput::Kind::MouseMove, win::RawInput::Kind::ButtonDown, win::RawInput::Kind::ButtonUp})
                pane.screen.script().call([&, kind] { inputAt(kind, barWindow, at); });
        else
            pane.screen.script().key(win::VK_ESCAPE);
        row->OnInplaceButtonDown(nullptr);
        pane.pump();
        EXPECT_TRUE(shown) << "the palette popped up";
        // The expected colour is found by the entry's name, independently of the cell that was
        // clicked.
        const BrickColor picked = BrickColor::parse(palette[5].name);
        if (c.pick) {
            EXPECT_EQ(colourOf<BrickColor>(game, *a, "BrickColor"), picked);
            EXPECT_EQ(colourOf<BrickColor>(game, *b, "BrickColor"), picked);
            EXPECT_EQ(row->GetValue().str(), picked.name());
            // Two parts changed, but the pick is one edit and so one waypoint.
            ASSERT_EQ(game.waypoints().size(), waypoints + 1);
            EXPECT_EQ(game.waypoints().back(), "BrickColor");
        } else {
            // After Escape each part keeps its own colour, so the mixed state is not levelled
            // either.
            EXPECT_EQ(colourOf<BrickColor>(game, *a, "BrickColor"), BrickColor(21));
            EXPECT_EQ(colourOf<BrickColor>(game, *b, "BrickColor"), BrickColor(23));
            EXPECT_EQ(game.waypoints().size(), waypoints);
        }
    }
}

TEST(PropGridItems, TheColourDialogOfAColor3RowWritesItsColourOnOKOnly) {
    struct Case {
        const char* name;
        bool ok;  // a double click on the red cell, else Escape
    };
    for (const Case c : {Case{"OK with red", true}, Case{"Escape", false}}) {
        SCOPED_TRACE(c.name);
        Game game;
        auto a = game.add("Color3Value", "A");
        auto b = game.add("Color3Value", "B");
        const V3D::Color3 first(0.2f, 0.4f, 0.6f);
        setColour(game, *a, "Value", first);
        setColour(game, *b, "Value", first);
        Pane<> pane;
        pane.showSelected(game, {a, b});
        CSTKPropertyGridItem* row = pane.row("Value");
        ASSERT_NE(row, nullptr);
        // Each component is shown times 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153. Both
        // instances hold the same colour, so the row is not empty.
        EXPECT_EQ(row->GetValue().str(), "51; 102; 153");
        const std::size_t waypoints = game.waypoints().size();
        win::COLORREF opened = 0;
        pane.screen.script().call([&] {
            // The test has no pointer to the dialog, so it is found as the active window. The cast
            // gives null if some other window is active.
            auto* dialog = dynamic_cast<CSTColorDialog*>(win::CWnd::FromHandlePermanent(win::GetActiveWindow()));
            // A failure leaves only this script step, not the test.
            ASSERT_NE(dialog, nullptr) << "the colour dialog is open";
            opened = dialog->GetCurrentColor();
            if (!c.ok)
                return;
            CSTColorHex& hex = dialog->GetStandardPage()->m_hex;
            for (const CSTColorHex::HEXCOLOR_CELL& cell : hex.GetCells())
                if (cell.color == win::RGB(255, 0, 0)) {
                    // Takes a pixel from the middle of the cell's own list: with 9 pixels it is
                    // the one at index 4.
                    const win::POINT p = cell.pixels[cell.pixels.size() / 2];
                    // Posted and not sent, so this step has returned before the double click is
                    // handled and closes the dialog.
                    win::PostMessage(hex.GetSafeHwnd(), win::WM_LBUTTONDBLCLK, win::MK_LBUTTON,
                                     win::MAKELPARAM(p.x, p.y));
                    return;
                }
            ADD_FAILURE() << "no red cell";
        });
        // Queued behind the step above, so the dialog's starting colour has been read before
        // Escape closes it.
        if (!c.ok)
            pane.screen.script().key(win::VK_ESCAPE);
        row->OnInplaceButtonDown(nullptr);
        pane.pump();
        // The dialog must start from the colour the row shows, not from a default.
        EXPECT_EQ(opened, win::RGB(51, 102, 153));
        const V3D::Color3 expected = c.ok ? V3D::Color3(1, 0, 0) : first;
        for (auto& value : {a, b}) {
            const V3D::Color3 now = colourOf<V3D::Color3>(game, *value, "Value");
            EXPECT_FLOAT_EQ(now.r, expected.r);
            EXPECT_FLOAT_EQ(now.g, expected.g);
            EXPECT_FLOAT_EQ(now.b, expected.b);
        }
        EXPECT_EQ(row->GetValue().str(), c.ok ? "255; 0; 0" : "51; 102; 153");
        // OK adds one waypoint for both instances together, and Escape adds none.
        EXPECT_EQ(game.waypoints().size(), waypoints + (c.ok ? 1 : 0));
        if (c.ok)
            EXPECT_EQ(game.waypoints().back(), "Value");
    }
}

TEST(PropGridItems, TheSoundClassesCreatorsAreRegisteredAtStartUp) {
    for (const char* name : {"SoundService", "Sound"}) {
        // Made by name with no game or pane, so it works only if the class's creator is already
        // registered.
        std::shared_ptr<Instance> made = Creatable<Instance>::create(&Name::lookup(name));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->getClassName().toString(), name);
    }
}

}  // namespace
}  // namespace VNT::propgridtest
