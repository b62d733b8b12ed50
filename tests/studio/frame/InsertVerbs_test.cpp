/*
 * Tests the verbs that insert objects, services, decals and textures into a document, and the
 * parenting rules behind them. Scripted prompts stand in for the dialogs: a test sets the answer,
 * sends a command id to the document, then checks the tree, the selection, the undo waypoint and
 * the messages shown. The prompts are installed before the document is made, because a document
 * creates these verbs only when it has prompts. The last two tests call the helper functions
 * directly, without a document.
 */
#include "studio/frame/InsertVerbs.h"

#include "StudioDocFixture.h"

#include "core/ServiceProvider.h"
#include "editing/ChangeHistoryService.h"
#include "world/services/Teams.h"
#include "support/TempFolder.h"
#include "world/parts/Decal.h"
#include "world/parts/PartInstance.h"
#include "world/parts/Texture.h"

#include "V3D/GImage.h"

#include <fstream>
#include <vector>

namespace VNT {
namespace {

// Answers the insert verbs' questions as the test sets them, and records
// what was asked.
class ScriptedPrompts : public InsertPrompts {
public:
    // The path and title are filled in even when the answer is a cancel, so a verb that ignored
    // the return value would insert something and fail the test.
    bool chooseFile(const std::string& filter, std::string& path, std::string& title) override {
        filters.push_back(filter);
        path = filePath;
        title = fileTitle;
        return fileChosen;
    }
    // The question is recorded before the answer is built, so a test can check the target and the
    // preset even for a refused or cancelled choice.
    ClassChoice chooseClass(unsigned dialog, const std::shared_ptr<Instance>& target,
                            const std::string& preset) override {
        asked.push_back({dialog, target, preset});
        ClassChoice choice;
        choice.confirmed = confirm;
        // With nothing chosen the class name falls back to the preset while the instance stays
        // null. This is OK pressed without an item in the list, and the preset is the name that
        // the error message then shows.
        choice.className = chosen ? chosen->getClassName().toString() : preset;
        choice.instance = chosen;
        return choice;
    }

    struct Asked {
        unsigned dialog;
        std::shared_ptr<Instance> target;
        std::string preset;
    };
    std::vector<std::string> filters;
    std::vector<Asked> asked;
    bool fileChosen = true;
    std::string filePath;
    std::string fileTitle;
    bool confirm = true;
    // Shared with the verb, so after a command the test can look at the same object and see where
    // it was put.
    std::shared_ptr<Instance> chosen;
};

// Each test starts with an open document, an enabled undo history and no remembered class.
class InsertVerbsTest : public StudioDocTest {
protected:
    void SetUp() override {
        // The class chosen last time is kept in the profile.
        app.SetRegistryKey("VANTOR Corporation");
        // Writing a null string removes the entry. A class left by an earlier run would otherwise
        // turn up as the preset and in the error messages.
        app.WriteProfileString("InsertObject", "ClassName", nullptr);
        app.WriteProfileString("InsertService", "ClassName", nullptr);
        // Must come before makeDocument(): a document made without prompts has none of these
        // verbs.
        CVantorDoc::setInsertPrompts(&prompts);
        doc = makeDocument("Place1");
        ASSERT_NE(doc, nullptr);
        dataModel = doc->GetDataModel();
        DataModel::Lock lock(dataModel);
        // Waypoints are checked in most tests, so the history has to be on before the first
        // insert.
        history()->setEnabled(true);
    }
    void TearDown() override {
        // SetUp() can stop before there is a document. The contents are deleted while the prompts
        // are still installed.
        if (doc)
            doc->DeleteContents();
        CVantorDoc::setInsertPrompts(nullptr);
    }
    ChangeHistoryService* history() { return dataModel->ServiceProvider::create<ChangeHistoryService>(); }
    // Name of the step that the next Undo would take back, or an empty string when there is
    // nothing to undo.
    std::string lastWaypoint() {
        std::string name;
        return history()->canUndo(name, 0) ? name : "";
    }
    void select(const Instances& items) { selectionOf(*doc)->setSelection(items); }
    std::shared_ptr<Instance> selected() { return selectionOf(*doc)->front(); }
    // Makes an instance without a parent, the form in which the class dialog hands over its
    // choice.
    std::shared_ptr<Instance> prototype(const char* className) {
        return Creatable<Instance>::create(&Name::lookup(className));
    }

    // Declared before the document and so destroyed after it.
    ScriptedPrompts prompts;
    std::unique_ptr<CVantorDoc> doc;
    std::shared_ptr<DataModel> dataModel;
};

// Command ids, passed to update() and command() to reach a verb the way the menu does. The dialog
// ids that the prompts record are separate constants.
constexpr unsigned kDecal = 32866;
constexpr unsigned kTexture = 33006;
constexpr unsigned kObject = 32895;
constexpr unsigned kService = 33031;

TEST_F(InsertVerbsTest, TheMenuIdsReachTheVerbsByTheirNames) {
    for (const char* name : {"InsertDecal", "InsertTexture", "Insert Object", "Insert Service"})
        EXPECT_NE(doc->GetVerbContainer()->getVerb(std::string(name)), nullptr) << name;
    // Without prompts a document makes none of them, and the ids do nothing.
    CVantorDoc::setInsertPrompts(nullptr);
    // The prompts are looked at when a document is made, so a second document is needed; the one
    // from SetUp() already has its verbs.
    auto plain = makeDocument("Place2");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetVerbContainer()->getVerb(std::string("Insert Object")), nullptr);
    command(*plain, kObject);
    EXPECT_TRUE(app.prompts.empty());
    // TearDown() only deletes the contents of the fixture's own document.
    plain->DeleteContents();
}

TEST_F(InsertVerbsTest, InsertObjectGoesUnderTheOneSelectedInstanceOrTheWorkspace) {
    std::shared_ptr<Instance> brick;
    std::shared_ptr<Instance> other;
    {
        // The lock covers only the setup and is released before the commands run.
        DataModel::Lock lock(dataModel);
        brick = addPart(*doc, "Brick");
        other = addPart(*doc, "Other");
    }
    // Nothing selected: into the Workspace.
    EXPECT_EQ(update(*doc, kObject).enabled, 1);
    prompts.chosen = prototype("Part");
    command(*doc, kObject);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].dialog, kInsertObjectDialog);
    EXPECT_EQ(prompts.asked[0].target.get(), dataModel->getWorkspace());
    // The chosen instance itself is inserted, not a copy of it.
    EXPECT_EQ(prompts.chosen->getParent(), dataModel->getWorkspace());
    EXPECT_EQ(selected(), prompts.chosen);
    EXPECT_EQ(lastWaypoint(), "Insert Object");

    // One part selected: under it; the dialog opens on the class chosen
    // last time.
    select({brick});
    prompts.chosen = prototype("Decal");
    command(*doc, kObject);
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].target, brick);
    // The first command stored "Part" as the last class, and the second dialog is offered it
    // although a Decal is chosen this time.
    EXPECT_EQ(prompts.asked[1].preset, "Part");
    EXPECT_EQ(prompts.chosen->getParent(), brick.get());
    EXPECT_TRUE(app.prompts.empty()) << app.prompts.front();

    // Two selected: disabled, and the verb itself refuses.
    select({brick, other});
    EXPECT_EQ(update(*doc, kObject).enabled, 0);
    Verb* verb = doc->GetVerbContainer()->getVerb(std::string("Insert Object"));
    // Calling the verb directly goes past the disabled state, so the refusal is shown to be the
    // verb's own. Sent as a command, the refusal reaches the user as a message and not as an
    // exception.
    EXPECT_THROW(verb->doIt(nullptr), std::runtime_error);
    command(*doc, kObject);
    EXPECT_EQ(app.prompts, std::vector<std::string>{"InsertObject: Target Instance is NULL"});
}

// A class the selected instance refuses goes to the nearest ancestor that
// takes it: a part chosen with a part selected goes into the Workspace,
// beside it, and is selected; what no ancestor takes says why.
TEST_F(InsertVerbsTest, InsertObjectPutsWhatTheSelectionRefusesUnderTheNearestAncestorThatTakesIt) {
    std::shared_ptr<Instance> brick;
    {
        DataModel::Lock lock(dataModel);
        brick = addPart(*doc, "Brick");
    }
    select({brick});
    prompts.chosen = prototype("Part");
    command(*doc, kObject);
    EXPECT_EQ(prompts.chosen->getParent(), dataModel->getWorkspace());
    EXPECT_EQ(selected(), prompts.chosen);
    EXPECT_EQ(lastWaypoint(), "Insert Object");
    EXPECT_TRUE(app.prompts.empty()) << app.prompts.front();
    // The search starts at the selected instance itself: a brick takes a decal, so it does not
    // climb. Neither the brick nor anything above it takes Teams, and the result is null.
    EXPECT_EQ(insertionParent(brick.get(), prototype("Decal").get()), brick.get());
    EXPECT_EQ(insertionParent(brick.get(), prototype("Teams").get()), nullptr);
    EXPECT_FALSE(insertableUnder(brick.get(), prototype("Teams").get()));
}

// A part inserted into the world drops onto the baseplate (it was left
// at the origin, half inside it), and one Undo takes the insert back.
TEST_F(InsertVerbsTest, InsertObjectDropsANewPartOntoTheSurfaceAsOneUndoStep) {
    std::shared_ptr<PartInstance> plate;
    {
        DataModel::Lock lock(dataModel);
        plate = std::dynamic_pointer_cast<PartInstance>(addPart(*doc, "Baseplate"));
        plate->setSize(V3D::Vector3(64, 1.2f, 64));
        // The plate is 1.2 high with its centre at -0.6, so its top lies at -0.6 + 0.6 = 0, the
        // height where an inserted part's bottom has to end up.
        plate->setCoordinateFrame(V3D::CoordinateFrame(V3D::Matrix3::identity(), V3D::Vector3(0, -0.6f, 0)));
        plate->setAnchored(true);
        // A named step below the inserts. If one Undo took back only part of an insert, or more
        // than the insert, this name would not be on top afterwards.
        history()->setWaypoint("Baseplate");
    }
    for (const char* className : {"Part", "SpawnLocation"}) {
        prompts.chosen = prototype(className);
        command(*doc, kObject);
        // The raw pointer stays valid after the undo because prompts.chosen still owns the part.
        auto* part = dynamic_cast<PartInstance*>(prompts.chosen.get());
        ASSERT_NE(part, nullptr) << className;
        EXPECT_EQ(part->getParent(), dataModel->getWorkspace()) << className;
        // The position is the centre of the part, so half the height is taken off to get its
        // underside.
        const float bottom = part->getPosition().y - part->getSize().y / 2;
        EXPECT_NEAR(bottom, 0.0f, 0.001f) << className << " rests on the baseplate's top";
        EXPECT_EQ(lastWaypoint(), "Insert Object") << className;
        DataModel::Lock lock(dataModel);
        history()->undo();
        // Undo takes the part out of the tree, which also clears the plate for the next class in
        // the loop.
        EXPECT_EQ(part->getParent(), nullptr) << className;
        EXPECT_EQ(lastWaypoint(), "Baseplate") << className;
    }
    EXPECT_TRUE(app.prompts.empty()) << app.prompts.front();
}

TEST_F(InsertVerbsTest, InsertObjectReportsNoChoiceAndARefusedChild) {
    std::shared_ptr<Instance> brick;
    {
        DataModel::Lock lock(dataModel);
        brick = addPart(*doc, "Brick");
    }
    // This insert succeeds and makes "Part" the remembered class, which the message for an empty
    // choice names below. The child count is taken after it, so none of the later commands may
    // change it.
    prompts.chosen = prototype("Part");
    command(*doc, kObject);
    const std::size_t before = dataModel->getWorkspace()->getChildren()->size();

    // OK without an item: string 133 with the class chosen last time.
    prompts.chosen = nullptr;
    command(*doc, kObject);
    // Cancel: nothing, not even a message.
    prompts.confirm = false;
    command(*doc, kObject);
    prompts.confirm = true;
    // A part cannot take its own ancestor.
    select({brick});
    // The Workspace already holds the brick, so putting it under the brick would close a loop in
    // the tree.
    prompts.chosen = shared_from(dataModel->getWorkspace());
    command(*doc, kObject);
    // Three commands ran since the count was taken and two messages are expected: the cancelled
    // one adds none.
    EXPECT_EQ(app.prompts,
              (std::vector<std::string>{"Failed to insert object of type \"Part\". No class is chosen in the list.",
                                        "Workspace cannot be a child of Brick"}));
    EXPECT_EQ(dataModel->getWorkspace()->getChildren()->size(), before);
    EXPECT_EQ(dataModel->getWorkspace()->getParent(), dataModel.get());
}

TEST_F(InsertVerbsTest, InsertServiceFindsOrCreatesTheChosenService) {
    EXPECT_EQ(update(*doc, kService).enabled, 1);
    // Makes sure that the service found later was created by the command.
    ASSERT_EQ(dataModel->ServiceProvider::find<Teams>(), nullptr);
    prompts.chosen = prototype("Teams");
    ASSERT_NE(prompts.chosen, nullptr);
    command(*doc, kService);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].dialog, kInsertServiceDialog);
    // A service belongs to the data model and not to the selection, so the dialog gets no target.
    EXPECT_EQ(prompts.asked[0].target, nullptr);
    Teams* teams = dataModel->ServiceProvider::find<Teams>();
    ASSERT_NE(teams, nullptr);
    // The prototype itself is not used, and choosing the service again
    // finds the one there is.
    EXPECT_EQ(prompts.chosen->getParent(), nullptr);
    prompts.chosen = prototype("Teams");
    command(*doc, kService);
    EXPECT_EQ(prompts.asked[1].preset, "Teams");
    // The same pointer as before and a count of one show that the second command created nothing.
    EXPECT_EQ(dataModel->ServiceProvider::find<Teams>(), teams);
    EXPECT_EQ(countNamed(*dataModel, teams->getName()), 1u);
    EXPECT_TRUE(app.prompts.empty());

    // OK without an item: string 133 with the class chosen last time.
    prompts.chosen = nullptr;
    command(*doc, kService);
    EXPECT_EQ(app.prompts,
              std::vector<std::string>{"Failed to insert object of type \"Teams\". No class is chosen in the list."});
}

TEST_F(InsertVerbsTest, ADecalOrTextureGoesOnTheOneSelectedPart) {
    testing_support::TempFolder folder;
    const std::string image = folder.path + "/smile.png";
    // A real image has to be on disk, as the verb refuses files whose content is not an image.
    V3D::GImage(2, 2, 3).save(image);
    prompts.filePath = image;
    prompts.fileTitle = "smile";
    std::shared_ptr<Instance> brick;
    std::shared_ptr<Instance> other;
    {
        DataModel::Lock lock(dataModel);
        brick = addPart(*doc, "Brick");
        other = addPart(*doc, "Other");
    }
    struct Case {
        unsigned id;
        const char* className;
    };
    for (const Case& c : {Case{kDecal, "Decal"}, Case{kTexture, "Texture"}}) {
        SCOPED_TRACE(c.className);
        // The three disabled cases are an empty selection, two parts, and one instance that is not
        // a part. They are repeated in each round because the previous insert leaves its new
        // object selected.
        select({});
        EXPECT_EQ(update(*doc, c.id).enabled, 0);
        select({brick, other});
        EXPECT_EQ(update(*doc, c.id).enabled, 0);
        select({shared_from(dataModel->getWorkspace())});
        EXPECT_EQ(update(*doc, c.id).enabled, 0);
        select({brick});
        EXPECT_EQ(update(*doc, c.id).enabled, 1);

        // A cancelled file dialog changes nothing.
        prompts.fileChosen = false;
        // getChildren() is null while the brick has no children, which is so in the first round,
        // so null counts as 0.
        const std::size_t before = brick->getChildren() ? brick->getChildren()->size() : 0;
        command(*doc, c.id);
        EXPECT_EQ(brick->getChildren() ? brick->getChildren()->size() : 0, before);
        prompts.fileChosen = true;
        command(*doc, c.id);
        const std::shared_ptr<Instance> made = selected();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getClassName().toString(), c.className);
        EXPECT_EQ(made->getName(), "smile");
        EXPECT_EQ(made->getParent(), brick.get());
        const auto* decal = dynamic_cast<Decal*>(made.get());
        // The cast has to work in both rounds: a Texture is a Decal too, and so its image is read
        // through the same type.
        ASSERT_NE(decal, nullptr);
        EXPECT_EQ(decal->getTexture().getMimeType().toString(), "image/png");
        EXPECT_EQ(decal->getTexture().toString().size(), 32u) << decal->getTexture().toString();
        EXPECT_EQ(lastWaypoint(), c.id == kDecal ? "InsertDecal" : "InsertTexture");
    }
    EXPECT_EQ(prompts.filters.front(),
              "Images (*.jpg;*.jpeg;*.tga;*.bmp;*.ico;*.png)|*.jpg; *.jpeg; *.tga; *.bmp; *.ico; *.png|All Files "
              "(*.*)|*.*||");
    // A file that cannot be read is reported; nothing is made.
    select({brick});
    prompts.filePath = folder.path + "/gone.png";
    command(*doc, kDecal);
    EXPECT_EQ(app.prompts, (std::vector<std::string>{"Unable to open " + folder.path + "/gone.png"}));
    // A file that is not an image is refused before anything is stored.
    const std::size_t children = brick->getChildren()->size();
    prompts.filePath = folder.path + "/notes.png";
    std::ofstream(prompts.filePath) << "a text renamed";
    command(*doc, kDecal);
    ASSERT_EQ(app.prompts.size(), 2u);
    // rfind with position 0 matches only at the start of the string, so the reason after the colon
    // is left open.
    EXPECT_EQ(app.prompts[1].rfind(prompts.filePath + " is not an image: ", 0), 0u) << app.prompts[1];
    EXPECT_EQ(brick->getChildren()->size(), children);
}

// The extension is compared without regard to case and taken from the file name only, so the dot
// in the folder "a.png" does not count. A .tga file gives an empty string although the file dialog
// offers that kind.
TEST(InsertVerbs, ImageKindsGiveTheirMimeTypes) {
    const std::pair<const char*, const char*> cases[] = {
        {"a/face.jpg", "image/jpeg"},
        {"face.JPEG", "image/jpeg"},
        {"face.bmp", "image/bmp"},
        {"face.ico", "image/vnd.microsoft.icon"},
        {"face.Png", "image/png"},
        {"face.tga", ""},
        {"face", ""},
        {"a.png/face", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imageMimeType(c.first), c.second) << c.first;
}

// The two helpers take their arguments in opposite order: acceptsChild() has the parent first,
// canBeChildOf() the child first.
TEST(InsertVerbs, AParentNeverTakesItselfAnAncestorOrAChildItHas) {
    auto model = Creatable<Instance>::create(&Name::lookup("Model"));
    auto part = Creatable<Instance>::create(&Name::lookup("Part"));
    EXPECT_TRUE(acceptsChild(model.get(), part.get()));
    part->setParent(model.get());
    // The same call was true before setParent(): a child the parent already has is not accepted
    // again.
    EXPECT_FALSE(acceptsChild(model.get(), part.get()));
    EXPECT_FALSE(acceptsChild(part.get(), model.get()));
    EXPECT_FALSE(acceptsChild(part.get(), part.get()));
    // A null parent means taking the instance out of the tree, which is allowed.
    EXPECT_TRUE(canBeChildOf(part.get(), nullptr));
    // The model is the part's parent by now, so this would close a loop.
    EXPECT_FALSE(canBeChildOf(model.get(), part.get()));
}

}  // namespace
}  // namespace VNT
