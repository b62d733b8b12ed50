/*
 * Checks how a notifier delivers events to its listeners in the order they were added, above all
 * when a listener changes the list or raises another event in the middle of a delivery. Source is
 * the notifier under test and also records its own hooks. Scripted listeners write each event they
 * hear to a shared log and then run an action that a test has given them, so the log shows who was
 * called and in what order. The last tests cover exceptions: one derived from std::exception
 * becomes a warning on StandardOut, while one of another type leaves notify.
 */
#include "core/Notifier.h"

#include "core/StandardOut.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Source : VNT::Notifier<Source, int> {
    std::vector<std::string> hooks;
    void onListenerAdded(ListenerType*) override { hooks.push_back("added"); }
    void onListenerRemoved(ListenerType*) override { hooks.push_back("removed"); }
};

// log must be set before the first event, as it is used without a null check. The entry is the
// name followed by the event, such as "A1", and is written before the action runs, so a listener
// that throws or removes itself still shows up.
struct Scripted : VNT::Listener<Source, int> {
    std::string name;
    std::vector<std::string>* log = nullptr;
    std::function<void(Source*, int)> action;
    void onEvent(Source* source, const int& event) override {
        log->push_back(name + std::to_string(event));
        if (action)
            action(source, event);
    }
};

// Keeps copies of the messages, so they can be examined after the collector has been taken off
// StandardOut.
struct MessageCollector : VNT::Listener<VNT::StandardOut, VNT::StandardOutMessage> {
    std::vector<VNT::StandardOutMessage> messages;
    void onEvent(VNT::StandardOut*, const VNT::StandardOutMessage& m) override { messages.push_back(m); }
};

}  // namespace

// Three listeners A, B, C (and D, not added) change the list while events
// 1 (and 2) are delivered.
TEST(Notifier, ListenersChangingTheListDuringDelivery) {
    struct Case {
        const char* what;
        std::function<void(Scripted& a, Scripted& b, Scripted& c, Scripted& d)> script;
        std::vector<int> events;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"nothing changes", [](Scripted&, Scripted&, Scripted&, Scripted&) {}, {1}, {"A1", "B1", "C1"}},
        {"A removes itself",
         [](Scripted& a, Scripted&, Scripted&, Scripted&) {
             a.action = [&a](Source* s, int) { s->removeListener(&a); };
         },
         {1, 2},
         {"A1", "B1", "C1", "B2", "C2"}},
        {"B removes C, which has not run",
         [](Scripted&, Scripted& b, Scripted& c, Scripted&) {
             // C is still ahead in the running delivery when it is removed, and it must be skipped
             // at once, not from the next event on.
             b.action = [&c](Source* s, int) { s->removeListener(&c); };
         },
         {1},
         {"A1", "B1"}},
        {"B removes A, which has run",
         [](Scripted& a, Scripted& b, Scripted&, Scripted&) {
             // Taking out an entry that lies before the current one must not shift the delivery: C
             // still hears event 1 and is neither skipped nor called twice.
             b.action = [&a](Source* s, int) { s->removeListener(&a); };
         },
         {1, 2},
         {"A1", "B1", "C1", "B2", "C2"}},
        {"A adds D, which hears only the next event",
         [](Scripted& a, Scripted&, Scripted&, Scripted& d) {
             // A runs this on event 2 as well, when D is already in the list. The second add has
             // no effect, so D2 appears once.
             a.action = [&d](Source* s, int) { s->addListener(&d); };
         },
         {1, 2},
         {"A1", "B1", "C1", "A2", "B2", "C2", "D2"}},
        {"A raises the notifier again; the outer delivery goes on with B",
         [](Scripted& a, Scripted&, Scripted&, Scripted&) {
             a.action = [](Source* s, int e) {
                 // The test for event 1 ends the recursion; without it, A would raise event 2
                 // again from within event 2.
                 if (e == 1)
                     s->notify(2);
             };
         },
         {1},
         {"A1", "A2", "B2", "C2", "B1", "C1"}},
        {"C removes B inside a nested delivery; the outer one skips B",
         [](Scripted& a, Scripted& b, Scripted& c, Scripted&) {
             a.action = [](Source* s, int e) {
                 if (e == 1)
                     s->notify(2);
             };
             c.action = [&b](Source* s, int e) {
                 // B has heard event 2 by now, but in the outer delivery it is still waiting for
                 // event 1. The removal reaches that delivery too, so after A1 it goes straight on
                 // to C1.
                 if (e == 2)
                     s->removeListener(&b);
             };
         },
         {1},
         {"A1", "A2", "B2", "C2", "C1"}},
        {"C removes A and B, then itself",
         [](Scripted& a, Scripted& b, Scripted& c, Scripted&) {
             // The list becomes empty while it is being walked. C1 is in the log because the entry
             // precedes the action, and event 2 then finds nobody.
             c.action = [&a, &b, &c](Source* s, int) {
                 s->removeListener(&a);
                 s->removeListener(&b);
                 s->removeListener(&c);
             };
         },
         {1, 2},
         {"A1", "B1", "C1"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        Source source;
        Scripted a, b, cl, d;
        for (auto* l : {&a, &b, &cl, &d})
            l->log = &log;
        a.name = "A", b.name = "B", cl.name = "C", d.name = "D";
        // The script only installs actions; the listeners join afterwards, and D joins only if an
        // action adds it.
        c.script(a, b, cl, d);
        source.addListener(&a);
        source.addListener(&b);
        source.addListener(&cl);
        for (int e : c.events)
            source.notify(e);
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

TEST(Notifier, AddingTwiceDeliversOnceAndRemovingTheAbsentDoesNothing) {
    std::vector<std::string> log;
    Source source;
    Scripted a;
    a.name = "A", a.log = &log;
    source.addListener(&a);
    source.addListener(&a);
    source.notify(1);
    EXPECT_EQ(log, std::vector<std::string>{"A1"});
    EXPECT_EQ(source.numListeners(), 1u);
    source.removeListener(&a);
    source.removeListener(&a);
    EXPECT_FALSE(source.hasListeners());
    // The hooks follow real changes of the list, not calls: two adds and two removes give one
    // entry each.
    EXPECT_EQ(source.hooks, (std::vector<std::string>{"added", "removed"}));
}

// Every part of a place derives from eight notifiers and almost none of
// them ever gets a listener: one that never had one is its table pointer
// and one more word, and notifying or removing from it does nothing.
TEST(Notifier, OneThatNeverHadAListenerIsTwoWordsAndSilent) {
    EXPECT_LE(sizeof(VNT::Notifier<Source, int>), 2 * sizeof(void*));
    Source source;
    Scripted a;
    source.notify(1);
    source.removeListener(&a);
    EXPECT_FALSE(source.hasListeners());
    EXPECT_EQ(source.numListeners(), 0u);
    EXPECT_TRUE(source.hooks.empty());
}

TEST(Notifier, AThrowingListenerIsReportedAndTheNextStillRuns) {
    MessageCollector collector;
    VNT::StandardOut::singleton()->addListener(&collector);
    std::vector<std::string> log;
    Source source;
    Scripted a, b;
    a.name = "A", b.name = "B";
    a.log = b.log = &log;
    // The percent sign would be misread if the text were ever used as a printf format; the message
    // expected below still has it.
    a.action = [](Source*, int) { throw std::runtime_error("listener broke 100%"); };
    source.addListener(&a);
    source.addListener(&b);
    source.notify(1);
    // The collector is a local object and StandardOut outlives it, so it has to leave before the
    // ASSERT below, which can return from the test early.
    VNT::StandardOut::singleton()->removeListener(&collector);

    EXPECT_EQ(log, (std::vector<std::string>{"A1", "B1"}));
    ASSERT_EQ(collector.messages.size(), 1u);
    EXPECT_EQ(collector.messages[0].type, VNT::MessageType::Warning);
    EXPECT_EQ(collector.messages[0].message, "Exception caught in onEvent. listener broke 100%");
}

TEST(Notifier, ExceptionsOfOtherKindsPassThrough) {
    std::vector<std::string> log;
    Source source;
    Scripted a, b;
    a.name = "A", b.name = "B";
    a.log = b.log = &log;
    a.action = [](Source*, int) { throw 42; };
    source.addListener(&a);
    source.addListener(&b);
    // An int is not a std::exception, so it travels out through notify, and B, which comes after
    // A, never hears event 1.
    EXPECT_THROW(source.notify(1), int);
    EXPECT_EQ(log, std::vector<std::string>{"A1"});
    // The notifier is usable afterwards.
    a.action = nullptr;
    // The broken-off delivery must leave no trace in the notifier: event 2 reaches both listeners,
    // starting again from A.
    source.notify(2);
    EXPECT_EQ(log, (std::vector<std::string>{"A1", "A2", "B2"}));
}
