#include "core/Visit.h"

#include "core/Creatable.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/StandardOut.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using testing_support::HttpRequest;
using testing_support::HttpResponse;
using testing_support::LoopbackHttpServer;
using VNT::Visit;

namespace {

std::shared_ptr<Visit> newVisit() { return VNT::Creatable<VNT::Instance>::createInstance<Visit>(); }

template <class P>
bool eventually(P predicate) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct Messages : VNT::Listener<VNT::StandardOut, VNT::StandardOutMessage> {
    int count = 0;
    Messages() { VNT::StandardOut::singleton()->addListener(this); }
    ~Messages() { VNT::StandardOut::singleton()->removeListener(this); }
    void onEvent(VNT::StandardOut*, const VNT::StandardOutMessage&) override { ++count; }
};

}  // namespace

TEST(Visit, ANewVisitHasNoUploadUrlAndItsFunctionsNeedIdentityFour) {
    auto visit = newVisit();
    EXPECT_EQ("Visit", visit->getName());
    EXPECT_EQ("NoVisit", visit->getUploadUrl());
    visit->setUploadUrl("");
    EXPECT_EQ("", visit->getUploadUrl());
    const auto& descriptor = Visit::classDescriptor();
    for (const char* name : {"SetUploadUrl", "GetUploadUrl", "SetPing"}) {
        const auto found = descriptor.functions.findDescriptor(name);
        ASSERT_NE(descriptor.functions.end(), found) << name;
        EXPECT_EQ(4, (*found)->security) << name;
    }
}

TEST(Visit, SetPingPingsUntilReplacedOrStopped) {
    testing_support::trustLoopback();
    LoopbackHttpServer first([](const HttpRequest&, int) { return HttpResponse(); });
    LoopbackHttpServer second([](const HttpRequest&, int) { return HttpResponse(); });
    auto visit = newVisit();
    visit->setPing(first.url("/ping"), 0);  // back to back
    ASSERT_TRUE(eventually([&] { return first.requestCount() >= 3; }));
    visit->setPing(second.url("/ping2"), 0);
    ASSERT_TRUE(eventually([&] { return second.requestCount() >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::size_t firstCount = first.requestCount();
    visit->setPing("", 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const std::size_t secondCount = second.requestCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(firstCount, first.requestCount());
    EXPECT_EQ(secondCount, second.requestCount());
    EXPECT_EQ("/ping2", second.requests().back().target);
}

TEST(Visit, AnUnreachablePingUrlIsSilent) {
    testing_support::trustLoopback();
    Messages messages;
    int port;
    {
        LoopbackHttpServer closed([](const HttpRequest&, int) { return HttpResponse(); });
        port = closed.port;
    }
    auto visit = newVisit();
    visit->setPing("http://127.0.0.1:" + std::to_string(port) + "/", 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    visit->setPing("", 0);
    EXPECT_EQ(0, messages.count);
}
