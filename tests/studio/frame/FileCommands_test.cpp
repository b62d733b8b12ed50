/*
 * Covers the file side of the Studio: telling kinds by extension, choosing where Save As starts,
 * finding data files, and the open, save and insert commands on real documents. The first tests
 * call plain functions with tables of cases. The document tests replace the file dialog by a
 * chooser that takes its paths from a list and records each question. A test fills answers, runs a
 * command, then looks at asked, app.prompts, the document and the bytes on disk.
 */
#include "studio/frame/FileCommands.h"

#include "studio/frame/DataFolder.h"
#include "StudioDocFixture.h"

#include "platform/mfc/window/CRecentFileList.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace VNT {
namespace {

using testing_support::readBytes;
using testing_support::TempFolder;

std::string fixture(const char* name) { return std::string(VANTOR_FIXTURES) + "/" + name; }

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TEST(FileCommandsTest, PathsNameTheirKindByExtension) {
    // The extension is compared without regard to case, and is looked for only after the last
    // slash and after the last dot. So "place.vntl.bak" counts as .bak, and the dot in
    // "/home/a.vntl/place" is ignored.
    const struct {
        const char* path;
        StudioFileKind kind;
    } cases[] = {
        {"/home/a/Sample.vntl", StudioFileKind::Place},
        {"/home/a/SAMPLE.VNTL", StudioFileKind::Place},
        {"/home/a b/é.vntl", StudioFileKind::Place},
        {"/home/a/gun.vntm", StudioFileKind::Model},
        {"/home/a/gun.Vntm", StudioFileKind::Model},
        {"/home/a/.vntl", StudioFileKind::Other},       // a hidden name, no extension
        {"/home/a.vntl/place", StudioFileKind::Other},  // the folder's dot is not the name's
        {"/home/a/place.vntl.bak", StudioFileKind::Other},
        {"/home/a/place", StudioFileKind::Other},
        {"", StudioFileKind::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(studioFileKind(c.path), c.kind) << c.path;
}

TEST(FileCommandsTest, SaveAsStartsAtTheOwnPathElseTheTitleAsAPlace) {
    // A path the document already has wins over title and folder. Otherwise the start is folder
    // plus title, with a slash added where the folder lacks one: "/work" and "Place1" give
    // "/work/Place1.vntl". An empty title becomes "Place", and an empty folder adds nothing in
    // front.
    const struct {
        const char* pathName;
        const char* title;
        const char* folder;
        const char* start;
    } cases[] = {
        {"/p/old.vntl", "old.vntl", "/p/", "/p/old.vntl"},
        {"", "Place1", "/work/", "/work/Place1.vntl"},
        {"", "Place1", "/work", "/work/Place1.vntl"},
        {"", "Level.VNTL", "/w/", "/w/Level.VNTL"},  // the extension is kept, not doubled
        {"", "a/b", "/w/", "/w/a_b.vntl"},           // a title never names another folder
        {"", "", "", "Place.vntl"},                  // the dialog's own start folder
    };
    for (const auto& c : cases)
        EXPECT_EQ(saveAsStart(c.pathName, c.title, c.folder), c.start) << c.title;
    // The folder comes back with its trailing slash, and the fallback gets one too when the path
    // is empty.
    EXPECT_EQ(folderOfPath("/a b/é.vntl", "/cwd"), "/a b/");
    EXPECT_EQ(folderOfPath("", "/cwd"), "/cwd/");
}

TEST(FileCommandsTest, DataFilesAreBesideTheProgramElseInTheInstalledDataFolder) {
    TempFolder root;
    const std::string bin = root.path + "/bin";
    const std::string share = root.path + "/share/vantor";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(share + "/AppSettings.xml.d");
    // This names the same directory as share, but spelled as a path from bin. The result is
    // compared as a string, so the unresolved ".." has to match.
    const std::string installed = bin + "/../share/vantor";
    const struct {
        bool besideBin;
        bool inShare;
        std::string folder;
    } cases[] = {
        {true, true, bin},         // a build folder's own file wins
        {false, true, installed},  // an installed program
        {true, false, bin},
        {false, false, bin},  // nowhere: the executable's folder, as before
    };
    for (const auto& c : cases) {
        // Both copies are removed first, so no row sees a file left by the one before. Removing a
        // file that does not exist is not an error here.
        std::filesystem::remove(bin + "/ReflectionMetadata.xml");
        std::filesystem::remove(share + "/ReflectionMetadata.xml");
        if (c.besideBin)
            writeText(bin + "/ReflectionMetadata.xml", "<x/>");
        if (c.inShare)
            writeText(share + "/ReflectionMetadata.xml", "<x/>");
        EXPECT_EQ(dataFolderOf(bin, "ReflectionMetadata.xml"), c.folder) << c.besideBin << c.inShare;
    }
    // A folder of the file's name is no file.
    EXPECT_EQ(dataFolderOf(bin, "AppSettings.xml"), bin);
}

// Every file dialog answers from a list of paths, recording what it asked.
class FileCommandsDocTest : public StudioDocTest {
protected:
    // The chooser captures this, so it must not outlive the fixture; TearDown takes it out again.
    // The question is recorded before an answer is looked for, so a cancelled dialog is counted as
    // well.
    void SetUp() override {
        setStudioFileChooser([this](const FileChoice& choice) {
            asked.push_back(choice);
            // An empty list acts as a cancelled dialog. Answers are used up one by one, so a test
            // sets the list again before each command that should get a path.
            if (answers.empty())
                return std::string();
            std::string answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
        app.LoadStdProfileSettings(4);
    }
    void TearDown() override { setStudioFileChooser(nullptr); }

    // Counts the Parts at any depth below parent, without parent itself. Only the exact class name
    // "Part" adds one, but the walk goes on below other instances too. A null child list counts as
    // zero.
    static std::size_t partsBelow(const Instance& parent) {
        std::size_t parts = 0;
        if (const auto children = parent.getChildren())
            for (const auto& child : *children)
                parts += (child->getClassName().toString() == "Part" ? 1 : 0) + partsBelow(*child);
        return parts;
    }
    // The model's lock is held for the whole walk, so the tree cannot change under the recursion.
    // Do not call this with the lock already held unless DataModel::Lock is known to allow it.
    std::size_t partsIn(CVantorDoc& doc) {
        DataModel::Lock lock(doc.GetDataModel());
        return partsBelow(*doc.GetDataModel()->getWorkspace());
    }

    TempFolder folder;
    std::vector<FileChoice> asked;
    std::vector<std::string> answers;
};

TEST_F(FileCommandsDocTest, SavingAnUntitledPlaceAsksForTheFileAndFollowsTheNewPath) {
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    {
        // The braces end the lock before the save command runs.
        DataModel::Lock lock(doc->GetDataModel());
        addPart(*doc, "Brick");
    }
    // Set by hand, so that the cleared flag further down can be credited to the save.
    doc->SetModifiedFlag(win::TRUE);
    const std::string target = folder.path + "/a b é.vntl";
    answers = {target};
    // Save of a place without a file is Save As.
    command(*doc, 57603);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].open);
    EXPECT_EQ(asked[0].kind, StudioFileKind::Place);
    // An untitled place offers its title with the extension and no folder, which leaves the folder
    // to the dialog.
    EXPECT_EQ(asked[0].start, "Place1.vntl");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(std::string(doc->GetPathName()), target);
    EXPECT_EQ(std::string(doc->GetTitle()), "a b é.vntl");
    ASSERT_TRUE(app.m_pRecentFileList);
    // Index 0 is the newest entry, so the saved path has to be at the front of the list.
    EXPECT_EQ(std::string((*app.m_pRecentFileList)[0]), target);
    EXPECT_NE(readBytes(target).find("Brick"), std::string::npos);

    // Save As again starts at the file; a cancel changes nothing.
    command(*doc, 57604);
    // The single answer was used by the first save, so this second dialog is cancelled and the
    // path has to stay as it was.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].start, target);
    EXPECT_EQ(std::string(doc->GetPathName()), target);

    // The saved file opens again with its part.
    auto again = std::make_unique<CVantorDoc>();
    // The unique_ptr owns the document. In MFC a document with auto-delete on deletes itself when
    // closed, which would free it twice.
    again->m_bAutoDelete = win::FALSE;
    ASSERT_TRUE(again->OnOpenDocument(target.c_str()));
    EXPECT_EQ(partsIn(*again), 1u);
    again->DeleteContents();
    doc->DeleteContents();
}

TEST_F(FileCommandsDocTest, AFailedSaveAsIsShownKeepsTheOldFileAndLeavesThePlaceModified) {
    const std::string notAFolder = folder.path + "/file";
    writeText(notAFolder, "x");
    const std::string readOnly = folder.path + "/readonly";
    std::filesystem::create_directory(readOnly);
    // The old file is written while the folder still allows it; the mode 0555 then takes away
    // write permission on the folder, not on the file. The refusal therefore comes from the
    // folder.
    writeText(readOnly + "/old.vntl", "old contents");
    ::chmod(readOnly.c_str(), 0555);
    // In the first row a plain file stands where a folder is needed, so the path cannot be
    // resolved and this fails for root too. The second row depends on permissions, which root
    // bypasses, so it is skipped for root.
    const struct {
        std::string target;
        std::string why;
        bool rootWrites;  // root writes where permissions say no
    } cases[] = {
        {notAFolder + "/p.vntl", "Not a directory", false},
        {readOnly + "/old.vntl", "Permission denied", true},
    };
    for (const auto& c : cases) {
        if (c.rootWrites && ::geteuid() == 0)
            continue;
        auto doc = makeDocument("Place1");
        ASSERT_TRUE(doc);
        doc->SetModifiedFlag(win::TRUE);
        // Prompts are cleared per row, so the count of one below belongs to this save alone.
        app.prompts.clear();
        answers = {c.target};
        command(*doc, 57604);
        EXPECT_TRUE(doc->IsModified()) << c.target;
        // The new path is taken over only after a successful save; here it has to stay empty.
        EXPECT_TRUE(std::string(doc->GetPathName()).empty()) << c.target;
        ASSERT_EQ(app.prompts.size(), 1u) << c.target;
        EXPECT_NE(app.prompts[0].find(c.why), std::string::npos) << app.prompts[0];
        doc->DeleteContents();
    }
    // A failed save must leave the earlier file byte for byte as it was, neither emptied nor half
    // written.
    EXPECT_EQ(readBytes(readOnly + "/old.vntl"), "old contents");
    ::chmod(readOnly.c_str(), 0755);
}

TEST_F(FileCommandsDocTest, SavingThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
    const std::string target = folder.path + "/real é.vntl";
    writeText(target, "old");
    const std::string link = folder.path + "/link.vntl";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    {
        DataModel::Lock lock(doc->GetDataModel());
        addPart(*doc, "Linked");
    }
    answers = {link};
    command(*doc, 57604);
    // Putting a new file in place of the link's own name would turn the link into a regular file
    // and leave the target with "old". These two checks catch both.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(readBytes(target).find("Linked"), std::string::npos);
    // The document keeps the name the user chose, not the resolved target.
    EXPECT_EQ(std::string(doc->GetPathName()), link);
    // No temporary is left beside the target.
    std::size_t entries = 0;
    // A name that starts with a dot counts as 100, so one hidden leftover gives 102 instead of 2.
    // The expected two entries are the target and the link.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        entries += entry.path().filename().string()[0] == '.' ? 100 : 1;
    EXPECT_EQ(entries, 2u);
    doc->DeleteContents();
}

TEST_F(FileCommandsDocTest, OpenRefusesWhatIsNoPlace) {
    const std::string truncated = folder.path + "/cut.vntl";
    const std::string whole = readBytes(fixture("places/bricks.vntl"));
    // Makes sure the half that is cut off below still leaves more than a trivial stub, so the file
    // fails for being incomplete rather than empty.
    ASSERT_GT(whole.size(), 200u);
    writeText(truncated, whole.substr(0, whole.size() / 2));
    const std::string garbage = folder.path + "/junk.vntl";
    writeText(garbage, "VNT_\x01\x02 not a place");
    // Three ways to be no place: a place cut in half, bytes that merely begin like one, and a file
    // with the model extension. Each has to return false and show exactly one prompt.
    for (const std::string& path : {truncated, garbage, fixture("model_with_part.vntm")}) {
        auto doc = std::make_unique<CVantorDoc>();
        doc->m_bAutoDelete = win::FALSE;
        app.prompts.clear();
        EXPECT_FALSE(doc->OnOpenDocument(path.c_str())) << path;
        EXPECT_EQ(app.prompts.size(), 1u) << path;
        doc->DeleteContents();
    }
}

TEST_F(FileCommandsDocTest, TheSelectionSavedAsAModelInsertsAsOneModel) {
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    // Saving a selection is disabled while nothing is selected and enabled once a part is, as the
    // second check shows.
    EXPECT_EQ(update(*doc, 32805).enabled, 0);
    {
        DataModel::Lock lock(doc->GetDataModel());
        std::shared_ptr<Instance> kept = addPart(*doc, "Kept");
        addPart(*doc, "Other");
        // Two parts exist but one is selected, so the saved file must hold "Kept" and not "Other".
        selectionOf(*doc)->setSelection(kept.get());
    }
    EXPECT_EQ(update(*doc, 32805).enabled, 1);
    const std::string model = folder.path + "/kept.vntm";
    answers = {model};
    command(*doc, 32805);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, StudioFileKind::Model);
    EXPECT_FALSE(asked[0].open);
    const std::string saved = readBytes(model);
    EXPECT_NE(saved.find("Kept"), std::string::npos);
    EXPECT_EQ(saved.find("Other"), std::string::npos);

    // Insert Model, Insert Model Raw and Insert Into from File each add
    // the file's part once.
    for (const unsigned id : {32800u, 32982u, 32801u}) {
        // Counted afresh on each pass, because every insert leaves its part in the place: the
        // count goes from 2 to 3, 4 and 5.
        const std::size_t before = partsIn(*doc);
        answers = {model};
        command(*doc, id);
        // The list of questions grows over the whole test, so the latest one is read from its end.
        EXPECT_EQ(asked.back().kind, StudioFileKind::Model) << id;
        EXPECT_TRUE(asked.back().open) << id;
        EXPECT_EQ(partsIn(*doc), before + 1) << id;
    }
    // A file that does not hold instances is reported and adds nothing.
    const std::string junk = folder.path + "/junk.vntm";
    // The markup breaks off inside an attribute, so the insert fails while reading and the part
    // count has to stay the same.
    writeText(junk, "<vantor><Item class=");
    const std::size_t before = partsIn(*doc);
    app.prompts.clear();
    answers = {junk};
    command(*doc, 32800);
    EXPECT_EQ(partsIn(*doc), before);
    EXPECT_EQ(app.prompts.size(), 1u);
    doc->DeleteContents();
}

}  // namespace
}  // namespace VNT
