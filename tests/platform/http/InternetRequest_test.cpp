#include "platform/http/InternetRequest.h"

#include "platform/http/HttpTransfer.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::HttpRequest;
using testing_support::HttpResponse;
using testing_support::LoopbackHttpServer;

namespace {

// The HTTP library is loaded by the first request of the process (this
// one: nothing before it in this executable makes a request), which then
// goes out and reads the whole answer.
TEST(InternetRequest, TheFirstRequestLoadsTheLibraryAndIsAnswered) {
    LoopbackHttpServer server([](const HttpRequest& request, int) {
        HttpResponse response;
        response.status = 404;
        response.reason = "Not Here";
        response.headers.emplace_back("X-Seen", request.method + " " + request.target);
        response.body = "no page";
        return response;
    });
    win::InternetRequest request("Agent/1", "GET", server.url("/first"));
    ASSERT_TRUE(request.send()) << request.errorText();
    EXPECT_EQ(request.statusCode(), 404);
    EXPECT_EQ(request.statusText(), "Not Here");
    std::string seen;
    EXPECT_TRUE(request.queryHeader("x-seen", seen));
    EXPECT_EQ(seen, "GET /first");
    char body[32] = {};
    EXPECT_EQ(std::string(body, request.read(body, sizeof body)), "no page");
}

// A module that cannot be loaded answers no transfer and says why, in the
// words a request would fail with; the program's own loads.
TEST(InternetRequest, AModuleThatCannotBeLoadedSaysSo) {
    struct Case {
        const char* name;
        bool loads;
        const char* error;
    };
    const Case cases[] = {
        {"nonexistent", false, "the HTTP library could not be loaded: libvantor_nonexistent.so is not installed"},
        {"http", true, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        const win::HttpTransferModule* module = win::loadHttpTransferModule(c.name, &error);
        EXPECT_EQ(module != nullptr, c.loads) << c.name << ": " << error;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

}  // namespace
