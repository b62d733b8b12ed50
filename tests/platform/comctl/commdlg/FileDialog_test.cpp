// The file dialog's rules over a fixture folder: filters, listings, typed
// names, the overwrite question and the answers written to the caller.
#include "platform/comctl/commdlg/FileDialog.h"
#include "platform/comctl/commdlg/FileDialogBox.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/combobox/ComboBoxMessages.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/listview/ListViewMessages.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/comctl/commdlg/FileDialogSession.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace win;
namespace fs = std::filesystem;

// A folder holding models, a text file and two sub-folders, removed after
// the test.
class FileDialogFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests running side by side out of each other's folder.
        // The path goes through ResolveDialogPath because the tests compare root as plain text
        // with the folder the session reports.
        root = ResolveDialogPath("/", fs::path(::testing::TempDir()).string() + "/fdlg_" + std::to_string(getpid()) +
                                          "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left files behind, and they would show up in the
        // listings.
        fs::remove_all(root);
        fs::create_directories(root + "/zeta");
        fs::create_directories(root + "/Models");
        // The names are created out of order and in mixed case, so a sorted listing can't come
        // about by luck. The folders have to exist by now, since write does not create them.
        for (const char* name : {"gamma.vntm", "Beta.VNTM", "alpha.vntm", "notes.txt", "Models/inner.vntm"})
            write(name, "x");
    }
    void TearDown() override { fs::remove_all(root); }

    // The stream is a temporary, so the file is flushed and closed when the statement ends and the
    // next line can rely on its contents.
    void write(const std::string& name, const std::string& text) { std::ofstream(root + "/" + name) << text; }
    // A missing file reads as an empty string, the same as an empty one.
    std::string read(const std::string& name) {
        std::ifstream in(root + "/" + name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The record borrows filter, file and root from the fixture, so it must not outlive the test.
    // Each call rebuilds filter but leaves the contents of file alone, so a name copied there is
    // offered by the dialog, and a second record writes to the same buffer.
    OPENFILENAMEA record(DWORD flags, const char* defExt = nullptr) {
        FrameworkFilterToNulForm("Models (*.vntm)|*.vntm|All Files (*.*)|*.*||", filter);
        OPENFILENAMEA ofn;
        ofn.lStructSize = OPENFILENAME_SIZE;
        ofn.lpstrFilter = filter.c_str();
        // Filter indexes count from 1, so this is the models filter.
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof(file);
        ofn.lpstrInitialDir = root.c_str();
        ofn.lpstrDefExt = defExt;
        ofn.Flags = flags;
        return ofn;
    }

    // Folders are put in brackets so that one list of strings can check order and kind together.
    static std::vector<std::string> names(const FolderListing& listing) {
        std::vector<std::string> out;
        for (const FolderEntry& e : listing.entries)
            out.push_back((e.isFolder ? "[" : "") + e.name + (e.isFolder ? "]" : ""));
        return out;
    }

    std::string root;
    std::string filter;
    char file[300] = {};
};

TEST(FileDialogFilters, BothFormsGiveThePairsAndRefuseAMissingPattern) {
    struct Case {
        const char* framework;
        bool ok;
        std::vector<std::string> strings;  // description, patterns, ...
    };
    // A single closing bar is enough, and an empty string is a valid filter with no pairs.
    // "Models|*.vntm|All Files||" is refused because its second description has no pattern after
    // it.
    const Case cases[] = {
        {"Models (*.vntm)|*.vntm|All Files (*.*)|*.*||", true, {"Models (*.vntm)", "*.vntm", "All Files (*.*)", "*.*"}},
        {"Text|*.txt;*.log|", true, {"Text", "*.txt;*.log"}},
        {"Models|*.vntm|All Files||", false, {}},
        {"Models||", false, {}},
        {"", true, {}},
    };
    for (const Case& c : cases) {
        std::vector<FileFilter> filters;
        EXPECT_EQ(ParseFrameworkFileFilter(c.framework, filters), c.ok) << c.framework;
        std::string nul;
        EXPECT_EQ(FrameworkFilterToNulForm(c.framework, nul), c.ok) << c.framework;
        if (!c.ok)
            continue;
        // Parsing the converted text again checks both steps at once: a separator lost in the
        // conversion would shift the descriptions and patterns in the result.
        std::vector<FileFilter> again;
        ASSERT_TRUE(ParseFileFilter(nul.c_str(), again)) << c.framework;
        std::vector<std::string> got;
        for (const FileFilter& f : again) {
            got.push_back(f.description);
            got.push_back(f.patterns);
        }
        EXPECT_EQ(got, c.strings) << c.framework;
    }
    // The caller's form: an odd count, or no closing empty string within
    // the bound, is refused without reading past it.
    std::vector<FileFilter> filters;
    // Three strings can't form pairs: "All" has no pattern of its own.
    EXPECT_FALSE(ParseFileFilter("Models\0*.vntm\0All\0\0", filters));
    // This text has no empty string to close it, so the parser must stop at its own bound, before
    // the 40960 letters run out.
    std::string endless(40 * 1024, 'a');
    EXPECT_FALSE(ParseFileFilter(endless.c_str(), filters));
}

TEST(FileDialogFilters, PatternsMatchWithoutCase) {
    struct Case {
        const char* name;
        const char* patterns;
        bool match;
    };
    // "*.*" also takes README, which has no dot. A blank after the semicolon is skipped, and "?"
    // stands for exactly one character, so "a?.c" takes "ab.c" but not "abc.c". The pattern has to
    // cover the whole name, which is why "beta.vntm.bak" fails.
    const Case cases[] = {
        {"Beta.VNTM", "*.vntm", true}, {"beta.vntm.bak", "*.vntm", false},
        {"README", "*.*", true},       {"a.log", "*.txt; *.log", true},
        {"ab.c", "a?.c", true},        {"abc.c", "a?.c", false},
        {"x.vntmx", "*.vntm", false},  {"", "*.vntm", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFilePatterns(c.name, c.patterns), c.match) << c.name << " " << c.patterns;
}

TEST_F(FileDialogFolder, OpenListsFoldersFirstAndOnlyTheFilteredFiles) {
    FileDialogSession session;
    // The second argument is false for opening and true for saving. The last one is the folder to
    // fall back on when the record's own can't be read.
    ASSERT_TRUE(session.Begin(record(OFN_FILEMUSTEXIST | OFN_EXPLORER), false, "/"));
    EXPECT_EQ(session.folder(), root);
    // Case is ignored in the order: by plain character codes "Beta.VNTM" would come before
    // "alpha.vntm". notes.txt is missing because the models filter is active.
    EXPECT_EQ(names(session.listing()),
              (std::vector<std::string>{"[Models]", "[zeta]", "alpha.vntm", "Beta.VNTM", "gamma.vntm"}));
    session.SelectFilter(2);
    EXPECT_EQ(names(session.listing()).back(), "notes.txt");
    session.SelectFilter(1);

    // A typed folder name and Enter enter it; Up comes back.
    EXPECT_EQ(session.Accept("Models"), FileDialogSession::Outcome::EnteredFolder);
    EXPECT_EQ(session.folder(), root + "/Models");
    EXPECT_EQ(names(session.listing()), (std::vector<std::string>{"inner.vntm"}));
    EXPECT_TRUE(session.Up());
    EXPECT_EQ(session.folder(), root);

    // OFN_FILEMUSTEXIST turns the unknown name into a refusal, and the session stays usable for
    // the next Accept.
    EXPECT_EQ(session.Accept("missing.vntm"), FileDialogSession::Outcome::Refused);
    ASSERT_EQ(session.Accept("alpha.vntm"), FileDialogSession::Outcome::Accepted);
    // Accept only settles the choice inside the session. Finish is the step that writes it to a
    // record, here a fresh one.
    OPENFILENAMEA ofn = record(OFN_FILEMUSTEXIST);
    ASSERT_EQ(session.Finish(ofn), 0u);
    const std::string path = root + "/alpha.vntm";
    EXPECT_EQ(std::string(file), path);
    // Both offsets are indexes into the returned path. nFileOffset points at the "a" of
    // "alpha.vntm", and nFileExtension at the character after the dot.
    EXPECT_EQ(ofn.nFileOffset, path.size() - std::strlen("alpha.vntm"));
    EXPECT_EQ(std::string(file + ofn.nFileExtension), "vntm");
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    char title[16];
    EXPECT_EQ(GetFileTitle(file, title, sizeof(title)), 0);
    EXPECT_EQ(std::string(title), "alpha");
}

TEST_F(FileDialogFolder, ASmallBufferGetsOnlyTheNeededSize) {
    FileDialogSession session;
    ASSERT_TRUE(session.Begin(record(OFN_FILEMUSTEXIST), false, "/"));
    ASSERT_EQ(session.Accept("alpha.vntm"), FileDialogSession::Outcome::Accepted);
    OPENFILENAMEA ofn = record(OFN_FILEMUSTEXIST);
    ofn.nMaxFile = 10;
    // The fill makes a write beyond the claimed 10 bytes visible at index 10.
    std::memset(file, 'q', sizeof(file));
    EXPECT_EQ(session.Finish(ofn), FNERR_BUFFERTOOSMALL);
    WORD needed = 0;
    // The needed size sits in the buffer's first two bytes as a WORD. It is copied out because a
    // char array need not be aligned for one.
    std::memcpy(&needed, file, sizeof(needed));
    // "/alpha.vntm" is 11 characters and the closing NUL is one more, so the answer is root's
    // length plus 12.
    EXPECT_EQ(needed, root.size() + std::strlen("/alpha.vntm") + 1);
    EXPECT_EQ(file[10], 'q');  // nothing past the caller's size
}

TEST_F(FileDialogFolder, MultiSelectAnswersFolderThenNames) {
    FileDialogSession session;
    ASSERT_TRUE(session.Begin(record(OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST), false, "/"));
    ASSERT_EQ(session.Accept("\"alpha.vntm\" \"Beta.VNTM\" \"gamma.vntm\""), FileDialogSession::Outcome::Accepted);
    OPENFILENAMEA ofn = record(OFN_ALLOWMULTISELECT);
    ASSERT_EQ(session.Finish(ofn), 0u);
    // The length is given because the text holds NULs and would otherwise end at the first. It is
    // 1 for the NUL after the folder, 10 + 1, 9 + 1 and 10 + 1 for the names with theirs, and 1
    // for the closing empty string, 34 in all.
    const std::string expected = root + std::string("\0alpha.vntm\0Beta.VNTM\0gamma.vntm\0\0", 34);
    EXPECT_EQ(std::string(file, expected.size()), expected);
    // With several names the offset leads past the folder's NUL to the first name.
    EXPECT_EQ(ofn.nFileOffset, root.size() + 1);

    struct Bad {
        const char* typed;
    };
    // In turn these are a quote left open, an empty name, a bare word after a quoted one, and a
    // name that leads into another folder, although the list has a single folder for all its
    // names.
    for (Bad bad :
         {Bad{"\"alpha.vntm"}, Bad{"\"\" \"b\""}, Bad{"\"a\" b"}, Bad{"\"Models/inner.vntm\" \"alpha.vntm\""}})
        EXPECT_EQ(session.Accept(bad.typed), FileDialogSession::Outcome::Refused) << bad.typed;
}

TEST_F(FileDialogFolder, SaveAsksBeforeTouchingAnExistingFile) {
    write("place.vntl", "kept");
    FileDialogSession session;
    // place.vntl does not match the models filter, but the filter only limits the listing: the
    // overwrite check still has to find the file.
    ASSERT_TRUE(session.Begin(record(OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, "vntl"), true, "/"));
    // The default extension makes "place" "place.vntl", which exists.
    ASSERT_EQ(session.Accept("place"), FileDialogSession::Outcome::AskOverwrite);
    // Saying no drops the pending choice, so the name has to go through Accept again before it can
    // be confirmed.
    EXPECT_EQ(session.ConfirmOverwrite(false), FileDialogSession::Outcome::Refused);
    EXPECT_TRUE(session.chosen().empty());
    EXPECT_EQ(read("place.vntl"), "kept");

    ASSERT_EQ(session.Accept("place"), FileDialogSession::Outcome::AskOverwrite);
    ASSERT_EQ(session.ConfirmOverwrite(true), FileDialogSession::Outcome::Accepted);
    OPENFILENAMEA ofn = record(0, "vntl");
    ASSERT_EQ(session.Finish(ofn), 0u);
    EXPECT_EQ(std::string(file), root + "/place.vntl");
    EXPECT_EQ(read("place.vntl"), "kept");  // the dialog never writes

    // A new name is accepted without a question and not created.
    ASSERT_EQ(session.Accept("fresh"), FileDialogSession::Outcome::Accepted);
    EXPECT_FALSE(fs::exists(root + "/fresh.vntl"));
    // OFN_PATHMUSTEXIST lets a new file through but not a folder that doesn't exist.
    EXPECT_EQ(session.Accept("nowhere/fresh"), FileDialogSession::Outcome::Refused);
}

TEST_F(FileDialogFolder, BadRecordsAndNamesGiveTheirErrors) {
    FileDialogSession session;
    OPENFILENAMEA ofn = record(0);
    // 12 matches neither of the two sizes the tests use as valid ones.
    ofn.lStructSize = 12;
    EXPECT_FALSE(session.Begin(ofn, false, "/"));
    EXPECT_EQ(session.error(), CDERR_STRUCTSIZE);

    ofn = record(0);
    // The shorter size of the older record is valid too, so the error below comes from the filter,
    // whose last description has no pattern. The same record begins without trouble once the
    // filter is null.
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400;
    ofn.lpstrFilter = "Models\0*.vntm\0All\0\0";
    EXPECT_FALSE(session.Begin(ofn, false, "/"));
    EXPECT_EQ(session.error(), CDERR_INITIALIZATION);

    ofn.lpstrFilter = nullptr;
    ASSERT_TRUE(session.Begin(ofn, false, "/"));
    const std::string tooLong(300, 'n');
    // The explicit length keeps the NUL and the letters after it in the string.
    const std::string withNul("ab\0cd", 5);
    // The record has no flags, so nothing requires the file to exist. The refusal is about the
    // name itself, and the error code says so.
    for (const std::string& typed : {tooLong, withNul, std::string("   ")}) {
        EXPECT_EQ(session.Accept(typed), FileDialogSession::Outcome::Refused);
        EXPECT_EQ(session.error(), FNERR_INVALIDFILENAME);
    }
    // An unreadable start folder falls back to the default one.
    ofn.lpstrInitialDir = "/no/such/folder";
    ASSERT_TRUE(session.Begin(ofn, false, root));
    EXPECT_EQ(session.folder(), root);
    // A folder that can't be entered leaves the session where it was.
    EXPECT_FALSE(session.EnterFolder("/no/such/folder"));
    EXPECT_EQ(session.folder(), root);
}

// The dialog on the headless screen, answered by scripted keys.
class FileDialogBoxes : public FileDialogFolder {
protected:
    // The rows of the open dialog's list view.
    static std::vector<std::string> rows() {
        HWND list = GetDlgItem(GetActiveWindow(), kFileDialogList);
        std::vector<std::string> out;
        // Reads the rows from the control itself, so the tests see what the user would see. The
        // list view marks a folder with a slash at its end, unlike the brackets that names adds to
        // a session's listing.
        int count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[64] = {};
            LVITEM item;
            item.pszText = text;
            item.cchTextMax = sizeof(text);
            // The row travels in wParam, while the item supplies the buffer and its size. Longer
            // texts are cut to 63 characters.
            SendMessage(list, LVM_GETITEMTEXT, i, reinterpret_cast<LPARAM>(&item));
            out.push_back(text);
        }
        return out;
    }

    uitest::Screen scr;
};

TEST_F(FileDialogBoxes, TypedFolderThenFileAnswersTheFullPath) {
    std::vector<std::string> first, inside;
    bool shown = false;
    // The first Enter enters Models and keeps the dialog open. "inner" is then refused, so one
    // Enter answers the message box before typing goes on. The refused name stays selected, so the
    // next characters replace it instead of being added to it.
    scr.script()
        .call([&] {
            first = rows();
            HWND dialog = GetActiveWindow();
            // shown begins as false and turns true only here, so a step that never ran counts as a
            // failure. One hidden control makes it false again.
            shown = true;
            for (int id : {kFileDialogList, kFileDialogName, kFileDialogTypeCombo, kFileDialogFolderCombo, int(IDOK)})
                shown = shown && IsWindowVisible(GetDlgItem(dialog, id));
        })
        .chars("Models")
        .key(VK_RETURN)
        .call([&] { inside = rows(); })
        .chars("inner")
        .key(VK_RETURN)  // refused: no such file, and the message box says so
        .key(VK_RETURN)
        .chars("inner.vntm")  // replaces the selected name
        .key(VK_RETURN);
    OPENFILENAMEA ofn = record(OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_HIDEREADONLY);
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_TRUE(shown);
    EXPECT_EQ(first, (std::vector<std::string>{"Models/", "zeta/", "alpha.vntm", "Beta.VNTM", "gamma.vntm"}));
    EXPECT_EQ(inside, (std::vector<std::string>{"inner.vntm"}));
    EXPECT_EQ(std::string(file), root + "/Models/inner.vntm");
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    ASSERT_EQ(scr.backend().messageBoxesShown().size(), 1u);
    EXPECT_NE(scr.backend().messageBoxesShown()[0].find("not found"), std::string::npos);
}

TEST_F(FileDialogBoxes, TypingCompletesAFolderName) {
    struct Case {
        const char* typed;
        std::string folder;  // where Enter leads
    };
    // "mo" becomes "Models" while typing, so Enter leads into that folder. "ga" stays as typed
    // although gamma.vntm begins with it, and is refused as a missing file.
    const Case cases[] = {
        {"mo", "/Models"},  // completed without regard to case
        {"ze", "/zeta"},
        {"ga", ""},  // files are not completed: "ga" is no file, refused
    };
    for (const Case& c : cases) {
        std::string folder;
        scr.script().chars(c.typed).key(VK_RETURN);
        // A refusal opens a message box, which has to be closed before the next step can find the
        // dialog as the active window.
        if (c.folder.empty())
            scr.script().key(VK_RETURN);  // the refusal's box
        scr.script()
            .call([&] {
                char text[300] = {};
                HWND combo = GetDlgItem(GetActiveWindow(), kFileDialogFolderCombo);
                // The folder box's selected entry holds the full path of the current folder, so it
                // shows where Enter led.
                SendMessage(combo, CB_GETLBTEXT, SendMessage(combo, CB_GETCURSEL, 0, 0),
                            reinterpret_cast<LPARAM>(text));
                folder = text;
            })
            .key(VK_ESCAPE);
        OPENFILENAMEA ofn = record(OFN_FILEMUSTEXIST);
        EXPECT_FALSE(GetOpenFileName(&ofn)) << c.typed;
        EXPECT_EQ(folder, root + c.folder) << c.typed;
        scr.backend().clearSteps();
    }
}

TEST_F(FileDialogBoxes, SaveOverAnExistingFileAsksAndNoKeepsTheDialogOpen) {
    write("place.vntl", "kept");
    std::string afterNo;
    // The N answers the question box, not the dialog. The dialog must still be there for the next
    // step, and Escape then cancels it.
    scr.script()
        .chars("place")
        .key(VK_RETURN)
        .key('N')
        .call([&] { afterNo = read("place.vntl") + (IsWindow(GetActiveWindow()) ? " open" : " closed"); })
        .key(VK_ESCAPE);
    OPENFILENAMEA ofn = record(OFN_OVERWRITEPROMPT, "vntl");
    // The text is both the name offered at the start and a marker: a cancelled dialog has to leave
    // the caller's buffer exactly as it was.
    std::strcpy(file, "untouched");
    EXPECT_FALSE(GetSaveFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);  // cancelled, not failed
    EXPECT_EQ(afterNo, "kept open");
    EXPECT_EQ(std::string(file), "untouched");
    EXPECT_EQ(read("place.vntl"), "kept");
    ASSERT_EQ(scr.backend().messageBoxesShown().size(), 1u);
    EXPECT_NE(scr.backend().messageBoxesShown()[0].find("place.vntl already exists"), std::string::npos);

    // Yes accepts the name; the file is still the caller's to write.
    scr.script().chars("place").key(VK_RETURN).key('Y');
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(std::string(file), root + "/place.vntl");
    EXPECT_EQ(read("place.vntl"), "kept");
}

TEST_F(FileDialogBoxes, TheCallersNameStartsInTheEditSelected) {
    // Enter takes the offered name; a typed one replaces it whole.
    const struct {
        const char* given;
        const char* typed;
        std::string answer;
    } cases[] = {
        {"/elsewhere/offered.vntl", "", "/offered.vntl"},
        {"offered.vntl", "mine", "/mine.vntl"},
    };
    for (const auto& c : cases) {
        std::string shown;
        scr.script()
            .call([&] {
                char text[300] = {};
                GetDlgItemText(GetActiveWindow(), kFileDialogName, text, sizeof text);
                shown = text;
            })
            .chars(c.typed)
            .key(VK_RETURN);
        OPENFILENAMEA ofn = record(OFN_OVERWRITEPROMPT, "vntl");
        // file still holds the previous case's answer, so the offered name must be copied in
        // before the dialog opens.
        std::strcpy(file, c.given);
        ASSERT_TRUE(GetSaveFileName(&ofn)) << c.given;
        EXPECT_EQ(shown, "offered.vntl");
        EXPECT_EQ(std::string(file), root + c.answer);
        scr.backend().clearSteps();
    }
}

TEST_F(FileDialogBoxes, ASmallBufferFailsWithTheNeededSize) {
    // The user's choice is fine here. The call fails afterwards, when the path is written back, so
    // a caller can read the size and try again with a larger buffer.
    scr.script().chars("alpha.vntm").key(VK_RETURN);
    OPENFILENAMEA ofn = record(OFN_FILEMUSTEXIST);
    ofn.nMaxFile = 10;
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    WORD needed = 0;
    std::memcpy(&needed, file, sizeof(needed));
    EXPECT_EQ(needed, root.size() + std::strlen("/alpha.vntm") + 1);
}

TEST_F(FileDialogBoxes, TheReadOnlyBoxShowsUnlessHiddenAndAnswersInTheFlags) {
    struct Case {
        const char* what;
        DWORD flags;
        bool click;
        bool shown;
        bool readOnly;  // OFN_READONLY after the answer
    };
    // OFN_READONLY works both ways: it sets the box's first state and carries its last state back.
    // In the third case the flag goes in set, one click clears the box, and the flag has to come
    // back cleared.
    const Case cases[] = {
        {"shown, left alone", 0, false, true, false},
        {"shown, checked", 0, true, true, true},
        {"shown checked, unchecked", OFN_READONLY, true, true, false},
        {"hidden", OFN_HIDEREADONLY, false, false, false},
    };
    for (const Case& c : cases) {
        bool shown = false;
        scr.script().call([&] {
            HWND box = GetDlgItem(GetActiveWindow(), kFileDialogReadOnly);
            // A hidden box may be absent or merely invisible, and both count as not shown.
            shown = box && IsWindowVisible(box);
            if (c.click)
                SendMessage(box, BM_CLICK, 0, 0);
        });
        scr.script().chars("alpha.vntm").key(VK_RETURN);
        OPENFILENAMEA ofn = record(c.flags);
        ASSERT_TRUE(GetOpenFileName(&ofn)) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ((ofn.Flags & OFN_READONLY) != 0, c.readOnly) << c.what;
        scr.backend().clearSteps();
    }
}

TEST_F(FileDialogBoxes, DetailsShowSizeAndDateAndIconsTellFoldersFromFiles) {
    // 1500 bytes are about 1.46 KB, so the "2 KB" expected below shows that sizes are rounded up
    // and not to the nearest.
    write("gamma.vntm", std::string(1500, 'x'));
    std::vector<std::string> row;
    std::vector<int> images;
    // 99 is neither of the expected views, so a step that didn't run can't pass.
    DWORD viewBefore = 99, viewAfter = 99;
    scr.script()
        .call([&] {
            HWND dialog = GetActiveWindow();
            HWND list = GetDlgItem(dialog, kFileDialogList);
            viewBefore = DWORD(SendMessage(list, LVM_GETVIEW, 0, 0));
            SendDlgItemMessage(dialog, kFileDialogDetails, BM_CLICK, 0, 0);
            viewAfter = DWORD(SendMessage(list, LVM_GETVIEW, 0, 0));
            const int gamma = 4;  // Models/, zeta/, alpha, Beta, gamma
            // The columns are name, size and date.
            for (int sub = 0; sub < 3; ++sub) {
                char text[64] = {};
                LVITEM item;
                item.iSubItem = sub;
                item.pszText = text;
                item.cchTextMax = sizeof(text);
                SendMessage(list, LVM_GETITEMTEXT, gamma, reinterpret_cast<LPARAM>(&item));
                row.push_back(text);
            }
            for (int i : {0, gamma}) {
                LVITEM item;
                item.mask = LVIF_IMAGE;
                // LVM_GETITEM takes the row from the item, where LVM_GETITEMTEXT above takes it
                // from wParam.
                item.iItem = i;
                SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
                images.push_back(item.iImage);
            }
        })
        .key(VK_ESCAPE);
    OPENFILENAMEA ofn = record(OFN_FILEMUSTEXIST);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(viewBefore, LV_VIEW_LIST);
    EXPECT_EQ(viewAfter, LV_VIEW_DETAILS);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0], "gamma.vntm");
    EXPECT_EQ(row[1], "2 KB");
    // The file was written during the test, so its date is not known beforehand and only the
    // length of the format is compared.
    EXPECT_EQ(row[2].size(), std::strlen("2026-12-13 19:05")) << row[2];
    EXPECT_EQ(images, (std::vector<int>{0, 1}));
}

TEST_F(FileDialogBoxes, CallerHooksAndTemplatesAreRefusedBeforeAnythingShows) {
    struct Case {
        DWORD flags;
        DWORD error;
    };
    const Case cases[] = {
        {OFN_ENABLEHOOK, CDERR_NOHOOK},
        {OFN_ENABLETEMPLATE, CDERR_NOTEMPLATE},
        {OFN_ENABLETEMPLATEHANDLE, CDERR_NOTEMPLATE},
    };
    // No steps are queued, so both calls must fail without waiting for a user, and the name in the
    // caller's buffer has to survive them.
    for (const Case& c : cases) {
        OPENFILENAMEA ofn = record(c.flags | OFN_EXPLORER);
        std::strcpy(file, "kept");
        EXPECT_FALSE(GetOpenFileName(&ofn)) << c.flags;
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.flags;
        EXPECT_FALSE(GetSaveFileName(&ofn)) << c.flags;
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.flags;
        EXPECT_EQ(std::string(file), "kept") << c.flags;
    }
}

TEST(FileDialogTitle, NameWithoutFolderOrExtension) {
    struct Case {
        const char* path;
        WORD size;
        short answer;
        const char* title;
    };
    // The answer is 0 for success, -1 when there is no name, or the size needed. "model" with its
    // NUL takes 6, so a buffer of 3 gets 6 back and stays empty. The dot that begins ".hidden"
    // does not start an extension.
    const Case cases[] = {
        {"/a/b/model.vntm", 16, 0, "model"}, {"model", 16, 0, "model"}, {"/a/.hidden", 16, 0, ".hidden"},
        {"/a/b/model.vntm", 3, 6, ""},       {"/a/b/", 16, -1, ""},     {"", 16, -1, ""},
    };
    for (const Case& c : cases) {
        char buffer[16] = {};
        EXPECT_EQ(GetFileTitle(c.path, buffer, c.size), c.answer) << c.path;
        EXPECT_EQ(std::string(buffer), c.title) << c.path;
    }
    EXPECT_EQ(GetFileTitle(nullptr, nullptr, 0), -1);
}

}  // namespace
