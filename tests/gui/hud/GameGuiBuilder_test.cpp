/*
 * Builds the whole in-game GUI through buildGameGui() and checks the resulting tree: panel names
 * and order, the hidden statistics panels, the main menu, the buttons that depend on verbs, the
 * safe chat menu and the final placement on several screen sizes. BuiltGame does the common setup,
 * and the tests then walk down from its root by name or by index. What the builder is to find,
 * such as verbs, the chat tree and images, has to be in place before BuiltGame is constructed,
 * whereas players and driven models can follow later.
 */
#include "gui/hud/GameGuiBuilder.h"

#include "gui/GuiAssets.h"
#include "gui/GuiTestSupport.h"
#include "gui/HudGame.h"
#include "gui/TextureAdorn.h"
#include "gui/chat/ChatOutput.h"
#include "gui/chat/ChatWidget.h"
#include "gui/chat/SafeChatTree.h"
#include "gui/hud/ArrowPanel.h"
#include "gui/hud/EquationDisplay.h"
#include "gui/hud/HealthHud.h"
#include "gui/hud/ScoreHud.h"
#include "gui/menus/ChatButton.h"
#include "gui/menus/TopMenuBar.h"
#include "gui/widgets/ImageButton.h"
#include "gui/widgets/MenuItem.h"
#include "world/RecordingAdorn.h"
#include "world/WorldTestSupport.h"
#include "world/model/Verb.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace VNT;
using namespace VNT::test;

namespace {

// A parent without a child list gives an empty vector, the same as one with no children.
std::vector<std::string> childNames(const Instance& parent) {
    std::vector<std::string> names;
    if (auto list = parent.getChildren())
        for (const auto& child : *list)
            names.push_back(child->getName());
    return names;
}

// The callers mostly dereference the result at once, so they ask for children that the builder
// must have made.
Instance* child(const Instance& parent, const std::string& name) { return parent.findFirstChildByName(name); }

// Checks count and type together: the result is null when there is no child list, when there is
// not exactly one child, or when that child is not a T. A panel with an extra child therefore
// fails just like one with the wrong child.
template <class T>
T* only(const Instance& parent) {
    auto list = parent.getChildren();
    return list && list->size() == 1 ? dynamic_cast<T*>((*list)[0].get()) : nullptr;
}

// A verb that does nothing when run; the tests need it only to be found by its name in the
// workspace.
struct PlainVerb : Verb {
    PlainVerb(VerbContainer* container, const std::string& name) : Verb(container, name) {}
    void doIt(IDataState*) override {}
};

// A game with its GUI already built. The verbs are created first, because entries and buttons are
// matched to verbs during the build: a verb added afterwards would come too late for an image
// button that was left out.
struct BuiltGame : HudGame {
    explicit BuiltGame(const std::vector<std::string>& verbs = {}, Adorn* adorn = nullptr) {
        for (const auto& name : verbs)
            made.push_back(std::make_unique<PlainVerb>(game->getWorkspace(), name));
        game->buildGameGui(adorn);
        root = game->getGuiRoot();
    }
    // Owns the verbs. As a member of the derived struct it is destroyed before the HudGame base,
    // so the verbs go while the workspace they were made in still exists.
    std::vector<std::unique_ptr<Verb>> made;
    Instance* root = nullptr;
};

// The texture adorn over a screen of the size.
struct ScreenAdorn : TextureAdorn {
    ScreenAdorn(int w, int h) : w(w), h(h) {}
    // The viewport, width() and height() all come from the same two numbers, so code that asks for
    // either sees one screen size.
    V3D::Rect2D getViewport() const override { return V3D::Rect2D(0.0f, 0.0f, float(w), float(h)); }
    int width() const override { return w; }
    int height() const override { return h; }
    int w, h;
};

// The comparisons are strict, so rectangles that merely share an edge do not overlap: spans 0 to
// 10 and 10 to 20 lie apart, while 0 to 11 and 10 to 20 collide.
bool overlap(const V3D::Rect2D& a, const V3D::Rect2D& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Written for failure messages, where the corners show which way a panel strayed.
std::string text(const V3D::Rect2D& r) {
    std::ostringstream out;
    out << "(" << r.x0 << ", " << r.y0 << ")-(" << r.x1 << ", " << r.y1 << ")";
    return out.str();
}

// A model in the world driven by a controller of the kind.
void driven(Workspace* world, Controller::ControllerType kind) {
    auto model = Creatable<Instance>::createInstance<ModelInstance>();
    model->setControllerType(kind);
    auto part = partAt(V3D::Vector3(), model.get());
    part->getSurface(FaceRight).setSurfaceType(MOTOR);
    part->getSurface(FaceRight).setSurfaceInput(Controller::Steer);
    // Parented last, so the model arrives in the world with its controller type, motor and Steer
    // input complete.
    model->setParent(world);
}

}  // namespace

TEST(GameGuiBuilder, NinePanelsInOrder) {
    // Declared before the game, so it is in place while the GUI is built and is destroyed after
    // it.
    ScreenSize screen(1024.0f, 768.0f);
    BuiltGame built;
    EXPECT_EQ((std::vector<std::string>{"StatsHud1", "StatsHud2", "ChatHud", "ChatMenuPanel", "ScoreHud", "HealthHud",
                                        "MainMenu", "RightPalette", "ControlHud"}),
              childNames(*built.root));
    EXPECT_TRUE(only<ChatOutput>(*child(*built.root, "ChatHud")));
    EXPECT_TRUE(only<ChatButton>(*child(*built.root, "ChatMenuPanel")));
    EXPECT_TRUE(only<ScoreHud>(*child(*built.root, "ScoreHud")));
    EXPECT_TRUE(only<HealthHud>(*child(*built.root, "HealthHud")));
    auto* control = child(*built.root, "ControlHud");
    ASSERT_EQ(3u, control->numChildren());
    // The arrow panels are the first and last of three children; the one between them is covered
    // by the count alone.
    EXPECT_EQ(1, dynamic_cast<ArrowPanel*>((*control->getChildren())[0].get())->controllerKind);
    EXPECT_EQ(2, dynamic_cast<ArrowPanel*>((*control->getChildren())[2].get())->controllerKind);
}

TEST(GameGuiBuilder, StatisticsPanelsStartHiddenAndTakeNoInput) {
    ScreenSize screen(1024.0f, 768.0f);
    BuiltGame built;
    struct Case {
        const char* name;
        // Counts the header too, so 25 rows are one header and 24 rows below it, and the first
        // equation is found at child 1.
        std::size_t rows;
        float width;
        const char* firstEquation;
    } cases[] = {{"StatsHud1", 25, 310.0f, "numPrimitives"}, {"StatsHud2", 22, 260.0f, "numContactsInCollisionStage"}};
    for (const Case& c : cases) {
        auto* panel = dynamic_cast<TopMenuBar*>(child(*built.root, c.name));
        ASSERT_TRUE(panel) << c.name;
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(c.rows, panel->numChildren()) << c.name;
        auto* header = dynamic_cast<TextDisplay*>((*panel->getChildren())[0].get());
        ASSERT_TRUE(header);
        EXPECT_EQ("", header->getName());
        auto* first = dynamic_cast<EquationDisplay*>((*panel->getChildren())[1].get());
        ASSERT_TRUE(first);
        EXPECT_EQ(c.firstEquation, first->equation);
        // Every row, the header included, has to be a TextDisplay of the same font size, colour
        // and size, so that the panel reads as one column.
        for (const auto& row : *panel->getChildren()) {
            auto* display = dynamic_cast<TextDisplay*>(row.get());
            ASSERT_TRUE(display);
            EXPECT_EQ(14, display->fontSize);
            EXPECT_EQ(V3D::Vector2(c.width, 22.0f), display->getSize());
            EXPECT_EQ(V3D::Color4(0.7f, 0.0f, 1.0f, 1.0f), display->textColor);
        }
        // A click where the panel would be reaches nothing of it.
        const V3D::Rect2D r = panel->getRect();
        // The point is 5 pixels inside the panel's rectangle. A result code of 0 means the hidden
        // panel let the click through.
        EXPECT_EQ(0, panel
                         ->handleInput(mouse(UserInputEvent::LEFT_BUTTON_DOWN, static_cast<int>(r.x0 + 5),
                                             static_cast<int>(r.y0 + 5)))
                         .code);
        // The same click on the now visible panel gives 1, which proves that the point was on the
        // panel and that hiding it made the difference before.
        panel->setVisible(true);
        EXPECT_EQ(1, panel
                         ->handleInput(mouse(UserInputEvent::LEFT_BUTTON_DOWN, static_cast<int>(r.x0 + 5),
                                             static_cast<int>(r.y0 + 5)))
                         .code);
    }
}

// A value longer than its row (a frame time with its rate) widens the
// panel: every text ends inside the panel's background.
TEST(GameGuiBuilder, StatisticsPanelsWidenToTheirLongestText) {
    ScreenSize screen(1024.0f, 768.0f);
    BuiltGame built;
    for (const char* name : {"StatsHud1", "StatsHud2"}) {
        auto* panel = dynamic_cast<TopMenuBar*>(child(*built.root, name));
        ASSERT_TRUE(panel) << name;
        panel->setVisible(true);
        auto* row = dynamic_cast<TextDisplay*>((*panel->getChildren())[0].get());
        ASSERT_TRUE(row) << name;
        const float before = row->getSize().x;
        // Any row will do for the long text; the header is taken because it shows its own text and
        // computes no value that would replace it.
        row->text = "GfxCpu        : 100 %  0.000271ms (3.69e+06fps) and more";
        RecordingAdorn adorn;
        panel->render2d(&adorn);
        ASSERT_FALSE(adorn.rects.empty()) << name;
        // The background is the first rectangle drawn, since the texts have to lie on top of it.
        const V3D::Rect2D background = adorn.rects.front();
        ASSERT_EQ(adorn.texts.size(), adorn.textPositions.size()) << name;
        for (std::size_t i = 0; i < adorn.texts.size(); ++i) {
            // A text's end is its recorded position plus its width at size 14, the font size of
            // all the rows, which takes the position as the text's left end.
            const float end = adorn.textPositions[i].x + adorn.get2dStringBounds(adorn.texts[i], 14, 0).x;
            EXPECT_LE(end, background.x1) << name << ": " << adorn.texts[i];
        }
        EXPECT_GT(row->getSize().x, before) << name;
        // Shorter texts later leave the panel as wide as it became.
        const float widened = row->getSize().x;
        // The panel grows but does not shrink, so it does not jitter while values change length
        // from frame to frame.
        row->text = "short";
        panel->render2d(&adorn);
        EXPECT_EQ(row->getSize().x, widened) << name;
    }
}

TEST(GameGuiBuilder, MainMenuAtTheTopLeft) {
    ScreenSize screen(1024.0f, 768.0f);
    BuiltGame built({"Exit", "Help"});
    auto* menu = dynamic_cast<GuiItem*>(child(*built.root, "MainMenu"));
    ASSERT_TRUE(menu);
    // The name of the exit entry includes its three leading spaces, and the lookup further down
    // has to repeat them.
    EXPECT_EQ((std::vector<std::string>{"Tools", "Insert", "Fullscreen", "Help...", "   Exit"}), childNames(*menu));
    // Five entries of 100 by 20 side by side make 500 by 20.
    EXPECT_EQ(V3D::Vector2(500.0f, 20.0f), menu->getSize());
    EXPECT_EQ(V3D::Vector2(0.0f, 0.0f), menu->getPosition());
    for (const auto& item : *menu->getChildren())
        EXPECT_EQ(V3D::Vector2(100.0f, 20.0f), dynamic_cast<GuiItem*>(item.get())->getSize());
    // Only the Exit and Help verbs exist here. The Tools entry is still built, unlike the image
    // buttons, which disappear when their verb is missing.
    auto* tools = dynamic_cast<MenuItem*>(child(*menu, "Tools"));
    auto* exit = dynamic_cast<MenuItem*>(child(*menu, "   Exit"));
    EXPECT_FALSE(tools->getVerb()) << "a missing verb leaves the entry without one";
    EXPECT_TRUE(exit->getVerb());
}

TEST(GameGuiBuilder, ImageButtonsWithoutTheirVerbsAreLeftOut) {
    {
        // With no verbs at all, the camera panel and its two halves are still built but stay
        // empty. The block ends this game before the next one is made.
        BuiltGame built;
        auto* palette = child(*built.root, "RightPalette");
        EXPECT_EQ((std::vector<std::string>{"CameraPanel"}), childNames(*palette));
        auto* camera = child(*palette, "CameraPanel");
        EXPECT_EQ((std::vector<std::string>{"CameraLeft", "CameraRight"}), childNames(*camera));
        EXPECT_EQ(0u, child(*camera, "CameraLeft")->numChildren());
    }
    // All six verbs exist now, so the two indicator buttons come before the camera panel and each
    // half gets its pair. Children have names of their own: the verb CameraTiltUp belongs to the
    // button Tilt Up.
    BuiltGame built(
        {"FirstPersonIndicator", "ReportAbuse", "CameraTiltUp", "CameraTiltDown", "CameraZoomIn", "CameraZoomOut"});
    auto* palette = child(*built.root, "RightPalette");
    EXPECT_EQ((std::vector<std::string>{"FirstPersonIndicator", "ReportAbuse", "CameraPanel"}), childNames(*palette));
    auto* camera = child(*palette, "CameraPanel");
    EXPECT_EQ((std::vector<std::string>{"Tilt Up", "Tilt Down"}), childNames(*child(*camera, "CameraLeft")));
    EXPECT_EQ((std::vector<std::string>{"Zoom In", "Zoom Out"}), childNames(*child(*camera, "CameraRight")));
    EXPECT_TRUE(dynamic_cast<ImageButton*>(child(*child(*camera, "CameraRight"), "Zoom Out")));
}

TEST(GameGuiBuilder, SafeChatMenuPathsEndInTheChildIndexes) {
    std::istringstream in("<r><utterance>A<utterance>A0</utterance><utterance>A1</utterance>"
                          "<utterance>A2</utterance></utterance><utterance>B</utterance></r>");
    // The tree is reached through one shared instance, and the chat button takes its entries from
    // it while the GUI is built, so it is installed before BuiltGame.
    SafeChatTree::instance().install(SafeChatTree::read(in));
    BuiltGame built;
    auto* button = only<ChatButton>(*child(*built.root, "ChatMenuPanel"));
    ASSERT_TRUE(button);
    ASSERT_EQ(2u, button->numChildren());
    auto entry = [](const Instance& parent, std::size_t i) {
        return dynamic_cast<ChatWidget*>((*parent.getChildren())[i].get());
    };
    // A code is the path of child indexes from the top, each index preceded by a space. Entry A is
    // " 0", and its second child A1 is " 0 1".
    EXPECT_EQ(" 0", entry(*button, 0)->getCode());
    EXPECT_EQ(" 1", entry(*button, 1)->getCode());
    EXPECT_EQ("B", entry(*button, 1)->getName());
    const ChatWidget& first = *entry(*button, 0);
    ASSERT_EQ(3u, first.numChildren());
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(" 0 " + std::to_string(i), entry(first, i)->getCode());
        EXPECT_EQ("A" + std::to_string(i), entry(first, i)->getName());
    }
    // B has no nested utterances, so its entry is a leaf without a submenu.
    EXPECT_EQ(0u, entry(*button, 1)->numChildren());
}

// The player list, both arrow panels, the health bar with its label and the
// camera buttons lie inside the screen and apart, whatever the screen's
// size and however many players the list shows.
TEST(GameGuiBuilder, TheHudsPanelsLieApartInsideTheScreen) {
    // Lives outside the loop, so the images last through all the cases. They give the arrow and
    // camera buttons real sizes; without images the panels would be too small to test the layout.
    GuiAssets assets;
    const char* const images[] = {"CameraTiltUp", "CameraTiltDown", "CameraZoomIn", "CameraZoomOut", "Controller1",
                                  "Controller2",  "U_key",          "J_key",        "H_key",         "K_key",
                                  "W_key",        "S_key",          "A_key",        "D_key"};
    for (const char* image : images)
        assets.image(image, 40, 40);
    // The player count includes the game's own player. Six players make the list tall at 800 by
    // 600, and 640 by 480 leaves the least room for everything.
    const struct {
        int width, height, players;
    } cases[] = {{800, 600, 1}, {1024, 768, 1}, {800, 600, 6}, {640, 480, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", " + std::to_string(c.players) +
                     " players");
        ScreenAdorn adorn(c.width, c.height);
        BuiltGame built({"CameraTiltUp", "CameraTiltDown", "CameraZoomIn", "CameraZoomOut"}, &adorn);
        // Starts at 1 because the game already has its own player, so a case of 6 adds Player1 to
        // Player5.
        for (int i = 1; i < c.players; ++i)
            built.addPlayer("Player" + std::to_string(i));
        // One model for each keyboard half, so that both arrow panels are visible and take up
        // their space.
        driven(built.game->getWorkspace(), Controller::KeyboardRight);
        driven(built.game->getWorkspace(), Controller::KeyboardLeft);
        // Two frames: the list and the health bar size themselves as they
        // are drawn.
        for (int frame = 0; frame < 2; ++frame)
            dynamic_cast<GuiItem*>(built.root)->render2d(&adorn);
        auto rectOf = [&](const char* name) { return dynamic_cast<GuiItem*>(child(*built.root, name))->getRect(); };
        auto* control = dynamic_cast<GuiItem*>(child(*built.root, "ControlHud"));
        auto* health = only<HealthHud>(*child(*built.root, "HealthHud"));
        ASSERT_TRUE(health);
        const V3D::Rect2D bar = health->getRect();
        // The label hangs centred below the bar and can be wider than it. The checked rectangle
        // therefore spans the wider of the two and adds the label's height at the bottom.
        const V3D::Vector2 label = adorn.get2dStringBounds("Health", health->getLabelSize(), 0);
        const float middle = (bar.x0 + bar.x1) / 2.0f;
        const struct {
            const char* name;
            V3D::Rect2D rect;
        } shown[] = {
            {"player list", rectOf("ScoreHud")},
            {"arrow panels", control->getRect()},
            {"health bar", V3D::Rect2D(std::min(bar.x0, middle - label.x / 2.0f), bar.y0,
                                       std::max(bar.x1, middle + label.x / 2.0f), bar.y1 + label.y)},
            {"camera buttons", rectOf("RightPalette")},
        };
        // These three checks make sure the panels are really shown at full size, since a hidden or
        // collapsed panel could pass the tests below without proving anything. The camera buttons
        // are two by two images of 40 pixels, so 80 by 80.
        ASSERT_GT(shown[0].rect.y1 - shown[0].rect.y0, 0.0f);
        ASSERT_EQ(165.0f, shown[1].rect.y1 - shown[1].rect.y0) << "both arrow panels show";
        ASSERT_EQ(V3D::Vector2(80.0f, 80.0f),
                  V3D::Vector2(shown[3].rect.x1 - shown[3].rect.x0, shown[3].rect.y1 - shown[3].rect.y0));
        // Compares each pair once by starting k after i: four rectangles give six pairs.
        for (std::size_t i = 0; i < std::size(shown); ++i) {
            const V3D::Rect2D& r = shown[i].rect;
            EXPECT_TRUE(r.x0 >= 0.0f && r.y0 >= 0.0f && r.x1 <= float(c.width) && r.y1 <= float(c.height))
                << shown[i].name << " " << text(r);
            for (std::size_t k = i + 1; k < std::size(shown); ++k)
                EXPECT_FALSE(overlap(r, shown[k].rect))
                    << shown[i].name << " " << text(r) << " and " << shown[k].name << " " << text(shown[k].rect);
        }
    }
}
