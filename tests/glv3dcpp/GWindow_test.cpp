/*
 * Checks how the stack of loop bodies in GWindow decides which body runs and when runMainLoop
 * returns. The bodies log or count their own calls and pop themselves after a set number of
 * frames; one that never popped would keep the loop, and so the test, from ending. The last test
 * covers a window that asks for a main loop of its own without supplying one.
 */
#include "GLV3D/GWindow.h"
#include "HeadlessWindow.h"

#include <string>
#include <vector>

namespace {

using gt::HeadlessWindowTest;

// Records its calls; after `frames` frames pops itself, or runs `onFrame`.
struct RecordingBody : V3D::LoopBody {
    RecordingBody(V3D::GWindow& window, std::string name, std::vector<std::string>& calls, int frames)
        : window(window), name(std::move(name)), calls(calls), frames(frames) {}
    void beginRun() override { calls.push_back(name + " begin"); }
    void oneFrame() override {
        calls.push_back(name + " frame");
        if (onFrame)
            onFrame();
        // The count drops after onFrame has run, so onFrame sees 2 in the first of two frames. A
        // body that pushes another in its last frame would pop that new one here, not itself.
        if (--frames == 0)
            window.popLoopBody();
    }
    void endRun() override { calls.push_back(name + " end"); }

    V3D::GWindow& window;
    std::string name;
    std::vector<std::string>& calls;
    int frames;
    std::function<void()> onFrame;
};

TEST_F(HeadlessWindowTest, MainLoopRunsTheTopBodyUntilTheStackIsEmpty) {
    open();
    std::vector<std::string> calls;
    RecordingBody outer(*window, "outer", calls, 2);
    RecordingBody inner(*window, "inner", calls, 2);
    // The outer body's first frame pushes the inner one, which runs until
    // it pops itself; then the outer body runs again.
    outer.onFrame = [&] {
        // True in the first frame alone, as the count is 1 in the second; the inner body is
        // therefore pushed once.
        if (outer.frames == 2)
            window->pushLoopBody(&inner);
    };
    window->pushLoopBody(&outer);
    window->runMainLoop();
    // The outer body begins and ends once: being covered by the inner one neither ends nor
    // restarts it.
    const std::vector<std::string> expected = {"outer begin", "outer frame", "inner begin", "inner frame",
                                               "inner frame", "inner end",   "outer frame", "outer end"};
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(gt::reports().empty());
}

struct Counter {
    V3D::GWindow* window;
    int runs = 0;
};

void countToThree(void* data) {
    Counter* c = static_cast<Counter*>(data);
    if (++c->runs == 3)
        c->window->popLoopBody();
}

TEST_F(HeadlessWindowTest, FunctionBodyGetsItsDataAndEndsTheLoopByPopping) {
    open();
    Counter counter{window.get()};
    window->pushLoopBody(&countToThree, &counter);
    window->runMainLoop();
    EXPECT_EQ(counter.runs, 3);
    // Popping an empty stack and running it do nothing.
    window->popLoopBody();
    window->runMainLoop();
    EXPECT_EQ(counter.runs, 3);
}

TEST_F(HeadlessWindowTest, AWindowThatNeedsItsOwnLoopIsReported) {
    struct LoopWindow : gt::HeadlessWindow {
        using HeadlessWindow::HeadlessWindow;
        bool requiresMainLoop() const override { return true; }
    };
    // Made here and not by open(), which would build a plain HeadlessWindow. No body is pushed, so
    // the report comes from runMainLoop itself.
    window = std::make_unique<LoopWindow>(small());
    window->runMainLoop();
    ASSERT_EQ(gt::reports().size(), 1u);
    EXPECT_EQ(gt::reports()[0], "GLV3D/GWindow: This GWindow implementation failed to overwrite runMainLoop even "
                                "though it requires a main loop. [requiresMainLoop() == false]");
}

}  // namespace
