/*
 * Puts together the in-game GUI under the data model's GUI root, from statistics and chat to the
 * menus, health bar and arrow keys. build does this in one pass with the helpers above it: panel
 * makes an anchored container, statsPanel fills one from a table, and buildSafeChatMenu turns the
 * phrase tree into nested entries. Commands come from the workspace as verbs looked up by name.
 * Stacking the top right panels comes last, since it needs all three of them to exist.
 */
#include "gui/hud/GameGuiBuilder.h"

#include "core/Creatable.h"
#include "gui/chat/ChatOutput.h"
#include "gui/chat/ChatWidget.h"
#include "gui/chat/SafeChatTree.h"
#include "gui/hud/ArrowPanel.h"
#include "gui/hud/EquationDisplay.h"
#include "gui/hud/HealthHud.h"
#include "gui/hud/ScoreHud.h"
#include "gui/hud/StatsPanel.h"
#include "gui/menus/ChatButton.h"
#include "gui/menus/MenuSpacer.h"
#include "gui/menus/PercentPanel.h"
#include "gui/menus/RelativePanel.h"
#include "gui/widgets/ImageButton.h"
#include "gui/widgets/MenuItem.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include <memory>

namespace VNT {
namespace GameGuiBuilder {

namespace {

template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
    return Creatable<Instance>::createInstance<T>(std::forward<Args>(args)...);
}

const V3D::Color4 translucent(0.6f, 0.6f, 0.6f, 0.6f);
const V3D::Color4 clear(0.0f, 0.0f, 0.0f, 0.0f);

// The panel type is a parameter because statsPanel needs a StatsPanel, which is made from the same
// description; the caller gets the pointer in that type.
template <class Panel = RelativePanel>
std::shared_ptr<Panel> panel(const char* name, int xAnchor, int yAnchor, short mx, short my, int orientation,
                             const V3D::Color4& background) {
    RelativePanel::Description d;
    d.xAnchor = xAnchor;
    d.yAnchor = yAnchor;
    d.margin = V3D::Vector2int16(mx, my);
    d.orientation = orientation;
    d.backgroundColor = background;
    auto p = make<Panel>(d);
    p->setName(name);
    return p;
}

struct StatRow {
    const char* label;
    const char* equation;  // null for a section header
};

// Labels with an equation are padded to 16 characters, with the colon in the fifteenth. The
// equation is the string EquationDisplay hands to the evaluator, so it must be a name the
// evaluator knows.
const StatRow statsOne[] = {
    {"----- World ----", nullptr},        {"Primitives    : ", "numPrimitives"}, {"Joints        : ", "numJoints"},
    {"Contacts      : ", "numContacts"},  {"Tree          : ", "maxTreeDepth"},  {"----- Timing -----", nullptr},
    {"FPS           : ", "FPS"},          {"SimCpu        : ", "SimCpu"},        {"GfxCpu        : ", "GfxCpu"},
    {"UiCpu         : ", "UiCpu"},        {"IdleCpu       : ", "IdleCpu"},       {"Gfx           : ", "GfxTime"},
    {"----- Graphics ----", nullptr},     {"Mode          : ", "graphicsMode"},  {"Renderer      : ", "renderer"},
    {"Driver        : ", "driver"},       {"Video Memory  : ", "videoMemory"},   {"Shadows:      : ", "Shadows"},
    {"Anti-Aliasing : ", "antiAliasing"}, {"Bevels        : ", "bevels"},        {"FrameId       : ", "drawId"},
    {"----- Throttles ----", nullptr},    {"eThrottle %   : ", "eThrottle"},     {"FRM           : ", "FRM"},
    {"Particles     : ", "Particles"},
};

const StatRow statsTwo[] = {
    {"----- Contacts ----", nullptr},
    {"CtctStageCtcts: ", "numContactsInCollisionStage"},
    {"SteppingCtcts : ", "numSteppingContacts"},
    {"TouchingCtcts : ", "numTouchingContacts"},
    {"% Pair Hit    : ", "contactPairHitRatio"},
    {"% Feature Hit : ", "contactFeatureHitRatio"},
    {"# link(p)     : ", "numLinkCalls"},
    {"sH Nodes Out  : ", "numHashNodes"},
    {"sH Max Bucket : ", "maxBucketSize"},
    {"----- Kernel ----", nullptr},
    {"Solver Iteratn: ", "solverIterations"},
    {"Matrix Size   : ", "matrixSize"},
    {"Bodies        : ", "numBodies"},
    {"Leaves        : ", "numLeafBodies"},
    {"grpJobs       : ", "numGroupJobs"},
    {"projJobs      : ", "numProjectileJobs"},
    {"Constraints   : ", "numConstraints"},
    {"Points        : ", "numPoints"},
    {"% Active CC's : ", "percentConnectorsActive"},
    {"Energy B      : ", "energyBody"},
    {"Energy C      : ", "energyConnector"},
    {"Energy T      : ", "energyTotal"},
};

// N is deduced from the table, so a row added there shows up without a count to update.
template <std::size_t N>
std::shared_ptr<RelativePanel> statsPanel(const char* name, int xAnchor, const StatRow (&rows)[N], float width) {
    auto p = panel<StatsPanel>(name, xAnchor, 1, 50, 40, 1, translucent);
    for (const StatRow& row : rows) {
        std::shared_ptr<TextDisplay> display;
        if (row.equation)
            display = make<EquationDisplay>(row.label, row.equation);
        else
            display = make<TextDisplay>("", row.label);
        display->fontSize = 14;
        display->setSize(V3D::Vector2(width, 22.0f));
        display->textColor = V3D::Color4(0.7f, 0.0f, 1.0f, 1.0f);
        // An outline with alpha 0 leaves only the letters to see.
        display->outlineColor = clear;
        display->setParent(p.get());
    }
    p->setVisible(false);
    return p;
}

// A missing workspace gives the same null as a missing verb, so callers need only one test.
Verb* verbOf(Workspace* workspace, const char* name) { return workspace ? workspace->getVerb(name) : nullptr; }

// An image button takes its image name from its verb; without the verb
// there is no image to show, so the button is left out.
void imageButton(Adorn* adorn, Workspace* workspace, const char* verb, const char* name, Instance* parent) {
    if (Verb* v = verbOf(workspace, verb))
        make<ImageButton>(adorn, v, name)->setParent(parent);
}

}  // namespace

// Walks the tree depth first. The path grows by a space and the child's index: starting from "",
// the root's child 2 gets " 2", and that entry's child 0 gets " 2 0". SafeChatTree::phrase follows
// the same indexes, so i must stay the child's place in its vector, or an entry would send the
// code of another phrase. The recursion ends at nodes without children.
void buildSafeChatMenu(const SafeChatNode& node, Instance* parent, const std::string& path) {
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const SafeChatNode& child = *node.children[i];
        const std::string childPath = path + " " + std::to_string(i);
        auto entry = make<ChatWidget>(child.text, childPath);
        entry->setParent(parent);
        buildSafeChatMenu(child, entry.get(), childPath);
    }
}

void build(Adorn* adorn, DataModel* dataModel, Workspace* workspace) {
    Instance* root = dataModel ? dataModel->getGuiRoot() : nullptr;
    // Without a data model or a GUI root nothing is built.
    if (!root)
        return;

    statsPanel("StatsHud1", 2, statsOne, 310.0f)->setParent(root);
    statsPanel("StatsHud2", 3, statsTwo, 260.0f)->setParent(root);

    auto chatHud = panel("ChatHud", 2, 0, 25, 100, 1, clear);
    make<ChatOutput>()->setParent(chatHud.get());
    chatHud->setParent(root);

    auto chatMenu = make<PercentPanel>(2, 1, 2.0f, 26.0f);
    chatMenu->setName("ChatMenuPanel");
    auto chatButton = make<ChatButton>(adorn, "Chat");
    // If the tree has not been read yet, instance() reads the phrase file here. After a failed
    // load the root has no children, and the Chat button is made without entries.
    if (const SafeChatNode* phrases = SafeChatTree::instance().getRoot())
        buildSafeChatMenu(*phrases, chatButton.get(), "");
    chatButton->setParent(chatMenu.get());
    chatMenu->setParent(root);

    auto scoreHud = panel("ScoreHud", 3, 0, 10, 10, 1, clear);
    make<ScoreHud>(dataModel)->setParent(scoreHud.get());
    scoreHud->setParent(root);

    auto healthHud = panel("HealthHud", 3, 0, 60, 200, 1, clear);
    make<HealthHud>()->setParent(healthHud.get());
    healthHud->setParent(root);

    auto mainMenu = panel("MainMenu", 2, 0, 0, 0, 0, translucent);
    // Each pair is a verb name and the label shown for it.
    const char* const entries[][2] = {{"TogglePlayMode", "Tools"},
                                      {"ToggleToolbox", "Insert"},
                                      {"ToggleFullScreen", "Fullscreen"},
                                      {"Help", "Help..."},
                                      {"Exit", "   Exit"}};
    for (const auto& entry : entries) {
        // Unlike the image buttons, a menu entry is made even when its verb is null, so the menu
        // keeps all five lines.
        auto item = make<MenuItem>(verbOf(workspace, entry[0]), entry[1]);
        item->setSize(V3D::Vector2(100.0f, 20.0f));
        item->setParent(mainMenu.get());
    }
    mainMenu->setParent(root);

    auto palette = panel("RightPalette", 3, 1, 0, 0, 1, clear);
    imageButton(adorn, workspace, "FirstPersonIndicator", "FirstPersonIndicator", palette.get());
    imageButton(adorn, workspace, "ReportAbuse", "ReportAbuse", palette.get());
    // The two camera columns are made even if their verbs are missing; a column without verbs is
    // just empty.
    auto camera = make<TopMenuBar>("CameraPanel", 0, false);
    auto cameraLeft = make<TopMenuBar>("CameraLeft", 1, false);
    imageButton(adorn, workspace, "CameraTiltUp", "Tilt Up", cameraLeft.get());
    imageButton(adorn, workspace, "CameraTiltDown", "Tilt Down", cameraLeft.get());
    auto cameraRight = make<TopMenuBar>("CameraRight", 1, false);
    imageButton(adorn, workspace, "CameraZoomIn", "Zoom In", cameraRight.get());
    imageButton(adorn, workspace, "CameraZoomOut", "Zoom Out", cameraRight.get());
    cameraLeft->setParent(camera.get());
    cameraRight->setParent(camera.get());
    camera->setParent(palette.get());
    palette->setParent(root);

    auto control = panel("ControlHud", 3, 0, 0, 20, 1, clear);
    // Each arrow panel shrinks to (0, 0) while its controller kind is out of use, but the spacer
    // between them stays. Kind 7 of ArrowPanel's table gets no panel here.
    make<ArrowPanel>(adorn, dataModel, 1)->setParent(control.get());
    make<MenuSpacer>(5.0f, 5.0f)->setParent(control.get());
    make<ArrowPanel>(adorn, dataModel, 2)->setParent(control.get());
    control->setParent(root);

    // The panels at the top right are stacked whatever their sizes: the
    // arrow keys below the player list, the health bar below both.
    control->stayBelow(scoreHud.get(), 5.0f);
    // All three panels use anchors 3 and 0 with fixed vertical margins of 10, 20 and 200, which
    // take no account of a growing player list. The health bar is therefore tied to both of the
    // others.
    healthHud->stayBelow(scoreHud.get(), 5.0f);
    healthHud->stayBelow(control.get(), 5.0f);
}

}  // namespace GameGuiBuilder
}  // namespace VNT
