// CFileDialog over a fixture folder on the headless screen: the framework's
// filter, the chosen paths and their parts, and a filter it refuses.
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/commdlg/FileDialog.h"
#include "platform/mfc/dialogs/CFileDialog.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace win;
namespace fs = std::filesystem;

// Pairs of a description and its pattern, separated by bars and ended by a double bar. The pairs
// are numbered from 1, so the models are filter 1.
constexpr const char* kModelFilter = "Models (*.vntm)|*.vntm|All Files (*.*)|*.*||";

class FileDialogs : public ::testing::Test {
protected:
    FileDialogs() {
        RegisterControlClasses();
        // The process id in the name keeps test runs that go on at the same time out of each
        // other's folder.
        root = ResolveDialogPath("/", ::testing::TempDir() + "/cfdlg_" + std::to_string(getpid()));
        // Anything left by an earlier run is removed first, so the folder holds just the files
        // made here.
        fs::remove_all(root);
        fs::create_directories(root + "/sub");
        for (const char* name : {"one.vntm", "two.vntm", "three.vntm", "notes.txt"})
            std::ofstream(root + "/" + name) << "x";
    }
    ~FileDialogs() override { fs::remove_all(root); }

    std::string root;
    uitest::Screen scr;
    CWinApp app{"FileDialogTests"};
};

TEST_F(FileDialogs, OpenAnswersThePathAndItsParts) {
    CFileDialog dialog(TRUE, "vntm", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kModelFilter);
    // The structure holds only a pointer into root, so the string must stay alive and unchanged
    // until DoModal returns.
    dialog.m_ofn.lpstrInitialDir = root.c_str();
    scr.script().chars("two.vntm").key(VK_RETURN);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(std::string(dialog.GetPathName()), root + "/two.vntm");
    EXPECT_EQ(std::string(dialog.GetFileName()), "two.vntm");
    EXPECT_EQ(std::string(dialog.GetFileExt()), "vntm");
    EXPECT_EQ(std::string(dialog.GetFileTitle()), "two");
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 1u);
    POSITION pos = dialog.GetStartPosition();
    // The call returns the path at pos and moves pos on. With a single file, pos is null straight
    // after it.
    EXPECT_EQ(std::string(dialog.GetNextPathName(pos)), root + "/two.vntm");
    EXPECT_EQ(pos, nullptr);
}

TEST_F(FileDialogs, MultiSelectWalksEveryPath) {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, kModelFilter);
    dialog.m_ofn.lpstrInitialDir = root.c_str();
    // Several names are typed in quotes with blanks between them. The walk below must return them
    // in this order, each with the folder in front.
    scr.script().chars("\"one.vntm\" \"three.vntm\" \"two.vntm\"").key(VK_RETURN);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    std::vector<std::string> paths;
    for (POSITION pos = dialog.GetStartPosition(); pos;)
        paths.push_back(std::string(dialog.GetNextPathName(pos)));
    EXPECT_EQ(paths, (std::vector<std::string>{root + "/one.vntm", root + "/three.vntm", root + "/two.vntm"}));
    // With several files chosen, GetPathName gives the first.
    EXPECT_EQ(std::string(dialog.GetPathName()), root + "/one.vntm");
}

TEST_F(FileDialogs, CancelAndABadFilterAnswerCancel) {
    struct Case {
        const char* filter;
        DWORD error;
    };
    // The second filter splits into three parts, "Models (*.vntm)", "*.vntm" and "All Files". The
    // last description has no pattern, so the pairs don't come out even and the dialog is refused.
    for (Case c : {Case{kModelFilter, 0}, Case{"Models (*.vntm)|*.vntm|All Files||", CDERR_INITIALIZATION}}) {
        CFileDialog dialog(FALSE, "vntl", "start.vntl", OFN_OVERWRITEPROMPT, c.filter);
        dialog.m_ofn.lpstrInitialDir = root.c_str();
        // Only the good filter brings a dialog up, so only that case needs a key to close it.
        if (c.error == 0)
            scr.script().key(VK_ESCAPE);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.filter;
        // DoModal answers IDCANCEL in both cases; the extended error tells them apart, being 0
        // when the user cancelled.
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.filter;
        // Neither way out may change the file name given at the start.
        EXPECT_EQ(std::string(dialog.m_ofn.lpstrFile), "start.vntl") << c.filter;
        scr.backend().clearSteps();
    }
}

}  // namespace
