/*
 * Raises events for listeners and checks on which thread, in what order and how often they arrive.
 * Raising or posting only queues an event on a window shared by the listeners of one thread;
 * delivery happens when that thread runs dispatchAll. The window is counted by reference, so the
 * tests pair each forCurrentThread with a release and watch what the last release does to the
 * window and its queue.
 */
#include "studio/frame/CMarshalWindow.h"
#include "studio/frame/MarshaledListener.h"

#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace VNT {
namespace {

struct Source {};
struct Changed {
    int value;
};

// PeekMessage returns at once when the queue is empty, so the loop ends instead of blocking. It
// takes messages only from the calling thread's queue.
void dispatchAll() {
    win::MSG msg{};
    while (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE))
        win::DispatchMessage(&msg);
}

class Recorder : public MarshaledListener<Source, Changed> {
public:
    std::vector<int> values;
    std::vector<std::thread::id> threads;
    bool fail = false;

protected:
    void onMarshaledEvent(Source*, const Changed& event) override {
        // Recorded before the throw below, so a failing delivery still leaves its value.
        values.push_back(event.value);
        threads.push_back(std::this_thread::get_id());
        if (fail)
            throw std::runtime_error("listener failed");
    }
};

// An event that counts its deliveries and deletions.
struct Counted : EventDataBase {
    int* delivered;
    int* deleted;
    Counted(int* delivered, int* deleted) : delivered(delivered), deleted(deleted) {}
    ~Counted() override { ++*deleted; }
    void deliver() override { ++*delivered; }
};

TEST(CMarshalWindow, EventsOfOtherThreadsArriveOnTheListenersThreadInOrder) {
    Source source;
    Recorder recorder;
    std::thread raiser([&] {
        for (int i = 1; i <= 3; ++i)
            recorder.onEvent(&source, Changed{i});
    });
    // Joining first means all three events are queued before values is read, so finding it empty
    // shows that onEvent does not deliver by itself.
    raiser.join();
    EXPECT_TRUE(recorder.values.empty());
    dispatchAll();
    EXPECT_EQ(recorder.values, (std::vector<int>{1, 2, 3}));
    for (const auto& id : recorder.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(CMarshalWindow, TwoListenersShareOneWindowThatGoesWithTheLast) {
    win::HWND shared;
    {
        auto first = std::make_unique<Recorder>();
        CMarshalWindow* window = CMarshalWindow::forCurrentThread();
        // One reference is held by the listener and one by the forCurrentThread call above.
        EXPECT_EQ(window->references(), 2);
        shared = window->window();
        {
            Recorder second;
            EXPECT_EQ(window->references(), 3);
        }
        CMarshalWindow::release(window);
        // The window may still be read after release because the first recorder keeps the last
        // reference.
        EXPECT_EQ(window->references(), 1);
        EXPECT_TRUE(win::IsWindow(shared));
    }
    EXPECT_FALSE(win::IsWindow(shared));
    CMarshalWindow* fresh = CMarshalWindow::forCurrentThread();
    EXPECT_EQ(fresh->references(), 1);
    CMarshalWindow::release(fresh);
}

TEST(CMarshalWindow, EventsOfADestroyedListenerDoNothingAndAreDeletedOnce) {
    Source source;
    CMarshalWindow* keep = CMarshalWindow::forCurrentThread();
    auto recorder = std::make_unique<Recorder>();
    recorder->onEvent(&source, Changed{7});
    recorder->onEvent(&source, Changed{8});
    recorder.reset();
    int delivered = 0, deleted = 0;
    // Queued behind the two events of the dead recorder, so its delivery shows that the queue got
    // past them.
    keep->post(new Counted(&delivered, &deleted));
    dispatchAll();
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(deleted, 1);
    CMarshalWindow::release(keep);
}

TEST(CMarshalWindow, TheLastReleaseDeletesQueuedEventsUndelivered) {
    CMarshalWindow* window = CMarshalWindow::forCurrentThread();
    int delivered = 0, deleted = 0;
    window->post(new Counted(&delivered, &deleted));
    window->post(new Counted(&delivered, &deleted));
    // A null event is accepted and changes neither count.
    window->post(nullptr);
    CMarshalWindow::release(window);
    dispatchAll();
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(deleted, 2);
}

TEST(CMarshalWindow, AThrowingListenerDoesNotStopTheNextEvent) {
    Source source;
    Recorder recorder;
    recorder.fail = true;
    recorder.onEvent(&source, Changed{1});
    recorder.onEvent(&source, Changed{2});
    dispatchAll();
    // Value 2 is there only if the first exception did not escape the dispatch loop.
    EXPECT_EQ(recorder.values, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace VNT
