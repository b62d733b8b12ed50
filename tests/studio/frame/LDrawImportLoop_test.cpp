// The studio's loop around an LDraw import: the frame's status line, and
// what a message waiting between two steps does to the import and where it
// goes.
#include "studio/frame/LDrawImportLoop.h"

#include "studio/frame/LDrawImport.h"
#include "core/content/ContentProvider.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include "LDrawBricks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VNT {
namespace {

// What the frame's window took: the status texts ("" for the idle
// prompt) and the messages that were neither.
struct Taken {
    // Texts are kept in order of arrival, as the tests check them by position.
    std::vector<std::string> status;
    std::vector<win::UINT> other;
};
// A window procedure is a plain function and gets no pointer to the fixture, so it finds the
// running test's record through this global.
Taken* taken = nullptr;

// The messages the cases post.
bool isWatched(win::UINT message) {
    // WM_QUIT belongs to the thread's queue and is not sent to a window; it is listed for
    // dispatchAll, which shares this check.
    return message == win::WM_COMMAND || message == win::WM_SYSCOMMAND || message == win::WM_KEYDOWN ||
           message == win::WM_LBUTTONDOWN || message == win::WM_QUIT;
}

win::LRESULT frameProc(win::HWND h, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (message == win::WM_SETMESSAGESTRING) {
        // The text is copied at once, since the sender's pointer need not outlive the call. A null
        // pointer stands for the idle prompt.
        taken->status.push_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
        return 0;
    }
    if (isWatched(message)) {
        // Ends here without DefWindowProc, which would answer SC_CLOSE by closing the frame that
        // later rows still use.
        taken->other.push_back(message);
        return 0;
    }
    return win::DefWindowProc(h, message, wParam, lParam);
}

class LDrawImportLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ContentProvider::setAssetFolder(std::string(VANTOR_FIXTURES) + "/../../content");
        game = DataModel::create(false);
        // Set before the window is created, because creation itself already sends messages to
        // frameProc.
        taken = &frameTaken;
        win::WNDCLASS wc;
        wc.lpfnWndProc = frameProc;
        wc.lpszClassName = "LDrawImportLoopTest";
        win::RegisterClass(&wc);
        frame = win::CreateWindowEx(0, "LDrawImportLoopTest", "frame", win::WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        // Goes before the global is cleared, as destroying a window still sends it messages.
        win::DestroyWindow(frame);
        taken = nullptr;
        DataModel::close(game, true);
    }
    // Whatever the loop left in the queue, handled now; answers the
    // watched messages among them.
    std::vector<win::UINT> dispatchAll() {
        std::vector<win::UINT> left;
        win::MSG msg{};
        while (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
            if (isWatched(msg.message))
                left.push_back(msg.message);
            // WM_QUIT has no window to go to, so it is only noted. The others reach frameProc and
            // are added to frameTaken.other.
            if (msg.message != win::WM_QUIT)
                win::DispatchMessage(&msg);
        }
        return left;
    }

    testing_support::TempFolder folder;
    std::shared_ptr<DataModel> game;
    Taken frameTaken;
    win::HWND frame = nullptr;
};

TEST_F(LDrawImportLoopTest, TheStatusLineShowsTheProgressThenTheIdlePrompt) {
    // With 600 bricks there is a text at the start, one when 500 are placed, and the idle prompt
    // at the end. A count of 500 or fewer might not show the middle one.
    LDrawImport import(game, test::writeLDrawBricks(folder.path, 600));
    runLDrawImport(import, frame);
    EXPECT_EQ(import.state(), LDrawImport::State::Finished);
    ASSERT_EQ(frameTaken.status.size(), 3u);
    EXPECT_EQ(frameTaken.status[0].find("Importing bricks.ldr: "), 0u) << frameTaken.status[0];
    EXPECT_NE(frameTaken.status[1].find("500 bricks placed"), std::string::npos) << frameTaken.status[1];
    EXPECT_EQ(frameTaken.status[2], "");
}

// A message waiting when the first step ends.
TEST_F(LDrawImportLoopTest, WaitingMessagesCancelWaitOrAreDropped) {
    struct Row {
        const char* name;
        win::UINT message;
        win::WPARAM wParam;
        LDrawImport::State state;
        bool seenDuring;                   // reached the window while the import ran
        std::vector<win::UINT> leftAfter;  // in the queue after the loop
    } rows[] = {
        {"Escape cancels",
         win::WM_KEYDOWN,
         static_cast<win::WPARAM>(win::VK_ESCAPE),
         LDrawImport::State::Cancelled,
         false,
         {}},
        {"another key is dropped", win::WM_KEYDOWN, 'A', LDrawImport::State::Finished, false, {}},
        {"a click is dropped", win::WM_LBUTTONDOWN, 0, LDrawImport::State::Finished, false, {}},
        {"a command waits", win::WM_COMMAND, 32800, LDrawImport::State::Finished, false, {win::WM_COMMAND}},
        {"closing cancels and waits",
         win::WM_SYSCOMMAND,
         win::SC_CLOSE,
         LDrawImport::State::Cancelled,
         false,
         {win::WM_SYSCOMMAND}},
        {"the end cancels and stays", win::WM_QUIT, 0, LDrawImport::State::Cancelled, false, {win::WM_QUIT}},
    };
    for (const Row& row : rows) {
        // Assigned in place, so the global pointer still points at this record.
        frameTaken = Taken();
        LDrawImport import(game, test::writeLDrawBricks(folder.path, 400));
        // The message is posted before the loop starts, so it is already waiting at the first look
        // into the queue. The quit message needs its own call, as it is meant for the thread and
        // not for the frame.
        if (row.message == win::WM_QUIT)
            win::PostQuitMessage(0);
        else
            win::PostMessage(frame, row.message, row.wParam, 0);
        runLDrawImport(import, frame);
        EXPECT_EQ(import.state(), row.state) << row.name;
        // Must be checked before dispatchAll, which hands the messages left over to the same
        // window and would fill this list.
        EXPECT_EQ(!frameTaken.other.empty(), row.seenDuring) << row.name;
        // This also empties the queue; otherwise the command left by one row would turn up in the
        // next row's import.
        EXPECT_EQ(dispatchAll(), row.leftAfter) << row.name;
        // All rows share one game. A finished import leaves its model there, so it is taken out
        // before the next row looks for its own by the same name. The lock ends with this block,
        // before the next import starts.
        if (import.state() == LDrawImport::State::Finished) {
            DataModel::Lock lock(game);
            std::shared_ptr<Instance> model = game->getWorkspace()->findFirstChild("LDrawModel");
            ASSERT_NE(model, nullptr) << row.name;
            model->setParent(nullptr);
        }
    }
}

}  // namespace
}  // namespace VNT
