/*
 * Ties page input elements to instance properties through a hand-made page, and checks both
 * directions of the link. Binding asks the page for a hook number; elementChanged() with that
 * number writes the text to the bound properties at once. A property change goes the other way
 * only through a queued message, so tests call runPostedUpdates() before looking at the element
 * again. The page counts writes and records released hooks, which lets tests show that something
 * did not happen.
 */
#include "web/HtmlElementBinder.h"

#include "core/Creatable.h"
#include "core/Instance.h"
#include "core/Name.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/settings/DebugSettings.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "web/Marshaller.h"
#include "world/model/DataModel.h"

#include "support/PrintedErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace VNT {
namespace {

// A page of input elements answered by hand: hook answers wait until
// answer() unless `prompt` is set.
class FakePage : public HtmlInputHooks {
public:
    // A hook of 0 means the element is not hooked.
    struct Element {
        bool input = true;
        std::string value;
        int hook = 0;
    };

    // The page is examined when the answer runs, not when the hook is asked for, so a delayed
    // answer sees the page as it is by then. The id is captured by copy because the caller's
    // string may be gone by that time.
    void hook(const std::string& id, int fresh, Hooked done) override {
        pending.push_back([this, id, fresh, done] {
            if (!loaded)
                return done(0, "The HtmlDocument is not loaded");
            auto at = elements.find(id);
            if (at == elements.end())
                return done(0, id + " not found");
            if (!at->second.input)
                return done(0, id + " is not an input element");
            // An element that is already hooked keeps its number and the fresh one goes unused. A
            // second bind to "speed" therefore gets the first bind's number back, which is how two
            // bindings come to share one binder.
            if (at->second.hook == 0)
                at->second.hook = fresh;
            done(at->second.hook, std::string());
        });
        if (prompt)
            answer();
    }
    void unhook(int hook) override {
        for (auto& e : elements)
            if (e.second.hook == hook)
                e.second.hook = 0;
        // Recorded even when no element carries the number, so a test sees each release that was
        // asked for.
        unhooked.push_back(hook);
    }
    void setValue(int hook, const std::string& text) override {
        for (auto& e : elements)
            if (e.second.hook == hook)
                e.second.value = text;
        // Counts calls rather than changed texts: writing the same text twice adds two.
        ++values;
    }
    // The list is moved out before it is run, because a callback may ask for another hook and so
    // add to pending during the loop.
    void answer() {
        auto waiting = std::move(pending);
        pending.clear();
        for (auto& run : waiting)
            run();
    }

    std::map<std::string, Element> elements;
    std::vector<std::function<void()>> pending;
    std::vector<int> unhooked;
    int values = 0;
    bool loaded = true;
    bool prompt = true;
};

// Empties this thread's message queue without waiting, including messages posted by the handlers
// it runs.
void runPostedUpdates() {
    win::MSG msg{};
    while (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE))
        win::DispatchMessage(&msg);
}

// Gives null when the instance's class has no such property. The fixture's helpers dereference the
// result directly, so they need a name that exists.
const Reflection::PropertyDescriptor* property(const Instance& instance, const char* name) {
    const auto& properties = instance.getDescriptor().properties;
    const auto found = properties.findDescriptor(Name::lookup(name));
    return found == properties.end() ? nullptr : *found;
}

class HtmlBinder : public testing::Test {
protected:
    // The marshaller is set to this thread so that refreshes land in the queue the tests drain.
    // Messages left over from an earlier test are run off before anything is bound.
    HtmlBinder() {
        setUiMarshaller(Marshaller::forCurrentThread());
        runPostedUpdates();
        page->elements["speed"] = {true, "", 0};
        page->elements["label"] = {false, "", 0};
        game = DataModel::create(false);
        first = part();
        second = part();
    }
    // The order matters: a queued refresh can keep a binder and its instance alive after the
    // binders are gone, so the queue is drained before the game is closed.
    ~HtmlBinder() override {
        binders.reset();
        runPostedUpdates();
        DataModel::close(game, false);
    }
    std::shared_ptr<Instance> part() { return Creatable<Instance>::create(&Name::lookup("Part")); }
    std::string shown() const { return page->elements.at("speed").value; }
    int speedHook() const { return page->elements.at("speed").hook; }
    void bind(const std::shared_ptr<Instance>& instance, const char* name, const std::string& id = "speed") {
        binders->bind(instance, property(*instance, name), id);
    }
    void set(const std::shared_ptr<Instance>& instance, const char* name, const std::string& text) {
        property(*instance, name)->fromString(instance.get(), text);
    }
    std::string text(const std::shared_ptr<Instance>& instance, const char* name) {
        return property(*instance, name)->toString(instance.get());
    }

    // Declared ahead of binders, whose initializer uses it; members are initialized in declaration
    // order.
    std::shared_ptr<FakePage> page = std::make_shared<FakePage>();
    std::shared_ptr<DataModel> game;
    std::unique_ptr<HtmlElementBinders> binders = std::make_unique<HtmlElementBinders>(game, page);
    std::shared_ptr<Instance> first, second;
};

TEST_F(HtmlBinder, TheElementShowsThePropertyAndItsChangeWritesItBack) {
    bind(first, "Transparency");
    EXPECT_EQ(shown(), "0");
    ASSERT_EQ(binders->binderCount(), 1u);

    binders->elementChanged(speedHook(), "0.5");
    EXPECT_EQ(text(first, "Transparency"), "0.5");
    // The write queued one refresh, run on the user-interface thread.
    page->elements["speed"].value = "typed";
    // The element was set to "typed" by hand, so seeing "0.5" afterwards proves the refresh really
    // wrote to it.
    runPostedUpdates();
    EXPECT_EQ(shown(), "0.5");

    // A change of the property itself refreshes the element.
    set(first, "Transparency", "0.25");
    runPostedUpdates();
    EXPECT_EQ(shown(), "0.25");
    // A change of another property does not.
    const int before = page->values;
    set(first, "Reflectance", "0.75");
    runPostedUpdates();
    EXPECT_EQ(page->values, before);
}

// Both bindings share one hook and one binder. With texts "0" and "0" the element shows "0"; once
// the second is "1" there is no common text and it goes blank. A change made in the page reaches
// both, so they agree again at "0.5".
TEST_F(HtmlBinder, OneElementBoundTwiceShowsTheCommonTextAndWritesBoth) {
    bind(first, "Transparency");
    bind(second, "Transparency");
    ASSERT_EQ(binders->binderCount(), 1u);
    EXPECT_EQ(binders->bindingCount(speedHook()), 2u);
    EXPECT_EQ(shown(), "0");

    set(second, "Transparency", "1");
    runPostedUpdates();
    EXPECT_EQ(shown(), "") << "the two disagree";

    binders->elementChanged(speedHook(), "0.5");
    EXPECT_EQ(text(first, "Transparency"), "0.5");
    EXPECT_EQ(text(second, "Transparency"), "0.5");
    runPostedUpdates();
    EXPECT_EQ(shown(), "0.5");
}

// Bindings are written in the order they were made. "fast" is a valid Name but not a number, so
// the first write succeeds, the second fails and the third is not tried; the first is not rolled
// back.
TEST_F(HtmlBinder, ATextAPropertyCannotTakeStopsAtThatBindingWithAWarning) {
    bind(first, "Name");
    bind(second, "Transparency");
    bind(first, "Reflectance");
    testing_support::PrintedErrors warnings(MessageType::Warning);
    binders->elementChanged(speedHook(), "fast");
    EXPECT_EQ(text(first, "Name"), "fast") << "the binding before keeps its write";
    EXPECT_EQ(text(second, "Transparency"), "0");
    EXPECT_EQ(text(first, "Reflectance"), "0") << "the binding after is not written";
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("Transparency"), std::string::npos) << warnings.lines[0];
}

TEST_F(HtmlBinder, AReadOnlyPropertyIsNeverWrittenByThePage) {
    std::shared_ptr<Instance> settings = shared_from(DebugSettings::singleton());
    const Reflection::PropertyDescriptor* count = property(*settings, "CpuCount");
    ASSERT_NE(count, nullptr);
    ASSERT_TRUE(count->isReadOnly());
    const std::string before = count->toString(settings.get());
    // Binding a read-only property is allowed, and the element shows its value; only the way back
    // is closed.
    binders->bind(settings, count, "speed");
    EXPECT_EQ(shown(), before);
    testing_support::PrintedErrors warnings(MessageType::Warning);
    binders->elementChanged(speedHook(), "64");
    EXPECT_EQ(count->toString(settings.get()), before);
    EXPECT_EQ(warnings.lines, (std::vector<std::string>{"CpuCount is read-only"}));
}

// The hook answers inside bind() here, so the error is printed by the time bind() returns. In the
// last row the id is a proper input element, which leaves the unloaded page as the only cause.
// Each row has its own collector and so sees just its own message.
TEST_F(HtmlBinder, ElementsThatCannotBeBoundPrintWhyAndBindNothing) {
    struct Case {
        const char* id;
        bool loaded;
        const char* error;
    } cases[] = {
        {"missing", true, "missing not found"},
        {"label", true, "label is not an input element"},
        {"speed", false, "The HtmlDocument is not loaded"},
    };
    for (const Case& c : cases) {
        page->loaded = c.loaded;
        testing_support::PrintedErrors errors;
        bind(first, "Transparency", c.id);
        EXPECT_EQ(errors.lines, (std::vector<std::string>{c.error})) << c.id;
        EXPECT_EQ(binders->binderCount(), 0u) << c.id;
    }
}

TEST_F(HtmlBinder, UnbindStopsBothDirectionsAndReleasesTheHooks) {
    bind(first, "Transparency");
    // Saved beforehand, because unbinding sets the element's hook back to 0.
    const int hook = speedHook();
    binders->unbindAll();
    EXPECT_EQ(binders->binderCount(), 0u);
    EXPECT_EQ(page->unhooked, (std::vector<int>{hook}));

    // A late change carrying the old number finds no binder and is dropped, so the property stays
    // "0".
    binders->elementChanged(hook, "0.5");
    EXPECT_EQ(text(first, "Transparency"), "0");
    const int before = page->values;
    set(first, "Transparency", "1");
    runPostedUpdates();
    EXPECT_EQ(page->values, before);
}

// At the time of unbindAll() no number has been given, so there is nothing to release. The late
// answer then marks the element as hooked, and the binders must release that number at once or the
// element would stay hooked for nobody.
TEST_F(HtmlBinder, AHookAnsweredAfterUnbindIsTakenBack) {
    page->prompt = false;
    bind(first, "Transparency");
    binders->unbindAll();
    page->answer();
    EXPECT_EQ(binders->binderCount(), 0u);
    EXPECT_EQ(page->unhooked.size(), 1u);
    EXPECT_EQ(speedHook(), 0);
}

// Three changes from the writer thread cause one page write, not three, and it shows the last
// value, "0.5". The writer holds the game's lock while it changes the property. Joining it first
// means the page count is read with no other thread running.
TEST_F(HtmlBinder, ChangesFromAnotherThreadQueueOneRefreshWithTheNewestValue) {
    bind(first, "Transparency");
    const int before = page->values;
    std::thread writer([&] {
        DataModel::Lock lock(game);
        for (const char* value : {"0.25", "0.75", "0.5"})
            set(first, "Transparency", value);
    });
    writer.join();
    EXPECT_EQ(page->values, before) << "nothing touches the page off the user-interface thread";
    runPostedUpdates();
    EXPECT_EQ(page->values, before + 1);
    EXPECT_EQ(shown(), "0.5");
}

// The part has no parent, so after first.reset() only the queued refresh can keep it alive.
// Running the queue ends that hold, and the weak pointer shows that nothing else kept a reference.
TEST_F(HtmlBinder, AQueuedRefreshOutlivesUnbindAndThenLetsGo) {
    bind(first, "Transparency");
    std::weak_ptr<Instance> watched = first;
    set(first, "Transparency", "1");
    binders->unbindAll();
    first.reset();
    EXPECT_FALSE(watched.expired()) << "the queued refresh still holds the binder and its instance";
    runPostedUpdates();
    EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace VNT
