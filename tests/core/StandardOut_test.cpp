/*
 * Drives the process-wide output object through its print calls and checks what its listeners and
 * the log file receive. Collectors record the messages, and Connected keeps them registered for
 * the length of a scope. The output object is shared by all the tests here, so a test has to take
 * away its listeners and its log provider before it ends; the test that prints to nobody relies on
 * that. The last test prints from several threads while another thread adds and removes listeners.
 */
#include "core/StandardOut.h"

#include "core/ILogProvider.h"
#include "core/Log.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using VNT::MessageType;
using VNT::StandardOut;
using VNT::StandardOutMessage;

namespace {

// Records messages without a lock, so it suits tests that print from one thread; the threaded test
// below has its own listener.
struct Collector : VNT::Listener<StandardOut, StandardOutMessage> {
    std::vector<StandardOutMessage> messages;
    bool throwFirst = false;
    void onEvent(StandardOut*, const StandardOutMessage& m) override {
        messages.push_back(m);
        // The message is stored before the throw, and the size is 1 only for the first one. The
        // warning that the throw causes arrives as message 2 and is taken normally, so the failure
        // does not repeat itself.
        if (throwFirst && messages.size() == 1)
            throw std::runtime_error("output view is closed");
    }
};

// Gives every thread the same log file.
struct OneLog : VNT::ILogProvider {
    VNT::Log* log = nullptr;
    VNT::Log* provideLog() override { return log; }
};

// Connects listeners for one test and disconnects them afterwards.
struct Connected {
    std::vector<Collector*> collectors;
    explicit Connected(std::initializer_list<Collector*> list) : collectors(list) {
        for (Collector* c : collectors)
            StandardOut::singleton()->addListener(c);
    }
    // The output keeps running after the test, so the collectors must be taken off before they are
    // destroyed. Declaring the collectors ahead of this object gives that order, since locals are
    // destroyed in reverse.
    ~Connected() {
        for (Collector* c : collectors)
            StandardOut::singleton()->removeListener(c);
    }
};

}  // namespace

TEST(StandardOut, MessagesReachListenersWithTypeTextAndTime) {
    Collector a;
    Connected connected{&a};
    // Times are whole seconds, so the stamp is checked against a range from before the print to
    // after it, not against one value.
    const std::int64_t before = std::time(nullptr);
    StandardOut::singleton()->print(MessageType::Output, "%s has %d parts", "Model", 12);
    StandardOut::singleton()->print(MessageType::Error, "plain");
    ASSERT_EQ(a.messages.size(), 2u);
    EXPECT_EQ(a.messages[0].type, MessageType::Output);
    EXPECT_EQ(a.messages[0].message, "Model has 12 parts");
    EXPECT_GE(a.messages[0].time, before);
    EXPECT_LE(a.messages[0].time, std::time(nullptr));
    EXPECT_EQ(a.messages[1].type, MessageType::Error);
}

TEST(StandardOut, LongTextsAreFormattedWhole) {
    Collector a;
    Connected connected{&a};
    // With the two brackets the result has 2002 characters; a formatter with a shorter fixed
    // buffer would cut the end off and lose the closing bracket.
    const std::string long_(2000, 'x');
    StandardOut::singleton()->print(MessageType::Info, "<%s>", long_.c_str());
    ASSERT_EQ(a.messages.size(), 1u);
    EXPECT_EQ(a.messages[0].message, "<" + long_ + ">");
}

TEST(StandardOut, ExceptionTextsArePrintedLiterally) {
    Collector a;
    Connected connected{&a};
    // If this text were used as a format string, %s and %d would read arguments that were not
    // passed.
    StandardOut::singleton()->printException(MessageType::Warning, std::runtime_error("100% %s %d broken"));
    ASSERT_EQ(a.messages.size(), 1u);
    EXPECT_EQ(a.messages[0].message, "100% %s %d broken");
    EXPECT_EQ(a.messages[0].type, MessageType::Warning);
}

TEST(StandardOut, CallPrintingExceptions) {
    Collector a;
    Connected connected{&a};
    const auto fails = [] { throw std::runtime_error("request failed"); };
    // With false the exception ends inside the call after it is printed; with true it is printed
    // and then thrown on. That makes two messages, and the successful call further down adds none.
    StandardOut::singleton()->callPrintingExceptions(fails, MessageType::Error, false);
    EXPECT_THROW(StandardOut::singleton()->callPrintingExceptions(fails, MessageType::Error, true), std::runtime_error);
    bool ran = false;
    StandardOut::singleton()->callPrintingExceptions([&] { ran = true; }, MessageType::Error, true);
    EXPECT_TRUE(ran);
    ASSERT_EQ(a.messages.size(), 2u);
    EXPECT_EQ(a.messages[1].message, "request failed");
}

TEST(StandardOut, AThrowingListenerCostsAWarningAndTheNextStillHears) {
    Collector first, second;
    first.throwFirst = true;
    Connected connected{&first, &second};
    StandardOut::singleton()->print(MessageType::Info, "hello");
    // The warning is printed from inside the delivery, through the same
    // output, and reaches both listeners before the second hears "hello".
    ASSERT_EQ(second.messages.size(), 2u);
    EXPECT_EQ(second.messages[0].message, "Exception caught in onEvent. output view is closed");
    EXPECT_EQ(second.messages[0].type, MessageType::Warning);
    EXPECT_EQ(second.messages[1].message, "hello");
    // The first listener has "hello", on which it threw, and then the warning about its own
    // exception.
    EXPECT_EQ(first.messages.size(), 2u);
}

TEST(StandardOut, OnlyInfoWarningAndErrorReachTheLog) {
    testing_support::TempFolder temp;
    const std::string path = temp.path + "/out.txt";
    OneLog provider;
    {
        VNT::Log log(path, "test");
        provider.log = &log;
        StandardOut::setLogProvider(&provider);
        StandardOut::singleton()->print(MessageType::Output, "script print");
        StandardOut::singleton()->print(MessageType::Info, "info %d", 1);
        StandardOut::singleton()->print(MessageType::Warning, "warning");
        StandardOut::singleton()->print(MessageType::Error, "error");
        // A value other than the four types used above must not reach the log either.
        StandardOut::singleton()->print(static_cast<MessageType>(9), "unknown type");
        // The output would otherwise keep a pointer to a provider and a log that are about to be
        // destroyed. The log is still open for the next print, so a provider that was still in use
        // would show up as a sixth line.
        StandardOut::setLogProvider(nullptr);
        StandardOut::singleton()->print(MessageType::Error, "after the provider left");
    }
    const std::vector<std::string> lines = testing_support::readLines(path);
    // Read after the log's scope has ended, because the closing line is among the five: one
    // opening line, three messages and the closing line.
    ASSERT_EQ(lines.size(), 5u);
    const char* expected[] = {"          info 1", " Warning: warning", " Error:   error"};
    // Index i + 1 steps over the opening line, and substr(13) leaves the first 13 characters of
    // the line out of the comparison.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines[i + 1].substr(13), expected[i]) << lines[i + 1];
    EXPECT_NE(lines[4].find("End Log"), std::string::npos);
}

TEST(StandardOut, PrintingWithNobodyListeningDoesNothingElse) {
    // Holds only if the tests run before this one have removed their provider and listeners.
    EXPECT_EQ(StandardOut::getLogProvider(), nullptr);
    EXPECT_FALSE(StandardOut::singleton()->hasListeners());
    StandardOut::singleton()->print(MessageType::Error, "%s", "nobody hears this");
    EXPECT_EQ(StandardOut::singleton(), StandardOut::singleton());
}

namespace {

struct CountingListener : VNT::Listener<StandardOut, StandardOutMessage> {
    int count = 0;  // guarded by the output's notification lock
    void onEvent(StandardOut*, const StandardOutMessage&) override { ++count; }
};

}  // namespace

TEST(StandardOut, ThreadsPrintWhileListenersComeAndGo) {
    CountingListener steady;
    StandardOut::singleton()->addListener(&steady);
    std::atomic<bool> printing{true};
    std::thread churn([&] {
        while (printing) {
            // Lives for one turn of the loop and is destroyed right after its removal, so no
            // delivery may still be using it once removeListener returns.
            CountingListener passing;
            StandardOut::singleton()->addListener(&passing);
            StandardOut::singleton()->removeListener(&passing);
        }
    });
    std::vector<std::thread> printers;
    for (int t = 0; t < 4; ++t)
        printers.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                StandardOut::singleton()->print(MessageType::Output, "thread %d message %d", t, i);
        });
    for (auto& p : printers)
        p.join();
    // Cleared after the printers have finished, so listeners come and go during the whole
    // printing, and before the join, which would otherwise wait forever.
    printing = false;
    churn.join();
    StandardOut::singleton()->removeListener(&steady);
    // 4 threads with 200 messages make 800. The count is read without a lock, which is fine as the
    // threads are joined and the listener is removed.
    EXPECT_EQ(steady.count, 800);
}
