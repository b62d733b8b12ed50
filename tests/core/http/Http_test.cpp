/*
 * Runs Http against a loopback server in the test program and checks both what the server received
 * and what the caller gets back. A test gives the server a handler that builds each answer, sends
 * requests through Http, then reads the recorded requests. Backend and timeouts are static
 * settings shared by the whole process, so the fixture puts them back after each test. The rules
 * for which addresses are accepted run in child processes, which report through their exit code
 * and a line on stderr.
 */
#include "core/http/Http.h"

#include "core/content/MD5Hasher.h"
#include "platform/http/InternetRequest.h"
#include "platform/win/Registry.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

using testing_support::HttpRequest;
using testing_support::HttpResponse;
using testing_support::LoopbackHttpServer;
using VNT::Http;

namespace {

// Turns a throw into text so that tests can compare messages. Only std::runtime_error is caught;
// another exception type escapes and fails the test. The marker text stands for a normal return,
// and some tests only check that it did not come back.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

HttpResponse ok(const std::string& body) {
    HttpResponse r;
    r.body = body;
    return r;
}

std::string md5(const std::string& data) {
    std::unique_ptr<VNT::MD5Hasher> hasher(VNT::MD5Hasher::create());
    hasher->addData(data);
    return hasher->digest();
}

class HttpTest : public testing::Test {
protected:
    // Loopback is not among the addresses Http accepts by itself, so without this call the
    // requests would end in a trust check error before reaching the server.
    void SetUp() override { testing_support::trustLoopback(); }
    void TearDown() override {
        // Runs after a failed ASSERT as well, so a test may change the backend or the timeouts and
        // leave early without affecting the next one. Backend 0 is the one that announces itself
        // as WinInet, 1 as WinHttp.
        Http::setBackend(0);
        win::InternetRequest::setTimeouts(30, 300);
    }
};

}  // namespace

// The encoding name is compared with its case: "gzip" is unpacked, while "GZIP" leaves the packed
// bytes as they came, just like an answer with no encoding header.
TEST_F(HttpTest, AGzipAnswerIsDecodedAndAnyOtherEncodingCopiedUnchanged) {
    const std::string text(5000, 'v');
    const std::string packed = testing_support::gzipText(text);
    LoopbackHttpServer server([&](const HttpRequest& request, int) {
        HttpResponse r = ok(packed);
        if (request.target == "/gzip")
            r.headers.emplace_back("Content-Encoding", "gzip");
        else if (request.target == "/capitals")
            r.headers.emplace_back("Content-Encoding", "GZIP");
        return r;
    });
    // The text already in the string must survive, because get appends the decoded body to it.
    std::string response = "kept:";
    Http(server.url("/gzip")).get(response);
    EXPECT_EQ("kept:" + text, response);
    for (const char* path : {"/capitals", "/plain"}) {
        std::string raw;
        Http(server.url(path)).get(raw);
        EXPECT_EQ(packed, raw) << path;
    }
}

TEST_F(HttpTest, AnErrorStatusThrowsItsReasonPhraseAfterTheErrorPageWasRead) {
    LoopbackHttpServer server([](const HttpRequest& request, int) {
        HttpResponse r = ok("no such page");
        r.status = request.target == "/missing" ? 404 : 500;
        r.reason = request.target == "/missing" ? "Not Found" : "";
        return r;
    });
    std::string response;
    // The lambda fills the outer response before the throw, so the error page is still there for
    // the next check.
    EXPECT_EQ("Not Found", errorOf([&] { Http(server.url("/missing")).get(response); }));
    EXPECT_EQ("no such page", response);
    // Without a reason phrase the status code is the text.
    EXPECT_EQ("statusCode = 500", errorOf([&] {
                  std::string r;
                  Http(server.url("/broken")).get(r);
              }));
}

TEST_F(HttpTest, TheServerSeesTheAgentTheGzipOfferAndTheAdditionalHeaders) {
    LoopbackHttpServer server([](const HttpRequest&, int) { return ok("x"); });
    Http http(server.url("/Game/Join.ashx?id=7"));
    // The text goes in as raw header lines, each ended by CRLF.
    http.additionalHeaders = "Vantor-Place: 12\r\nCookie: a=b\r\n";
    std::string response;
    http.get(response);
    Http::setBackend(1);
    // A new Http object starts without additional headers, and the backend set just before applies
    // to it although it is passed nowhere.
    Http(server.url("/second")).get(response);
    const auto requests = server.requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    EXPECT_EQ("/Game/Join.ashx?id=7", requests[0].target);
    EXPECT_EQ("gzip", requests[0].header("Accept-Encoding"));
    EXPECT_EQ("Vantor/WinInet", requests[0].header("User-Agent"));
    EXPECT_EQ("12", requests[0].header("Vantor-Place"));
    EXPECT_EQ("a=b", requests[0].header("Cookie"));
    EXPECT_EQ("Vantor/WinHttp", requests[1].header("User-Agent"));
    EXPECT_FALSE(requests[1].hasHeader("Vantor-Place"));
}

TEST_F(HttpTest, PostSendsTheBodyFromTheReadPositionCompressedWhenAsked) {
    LoopbackHttpServer server([](const HttpRequest& request, int) { return ok("got " + request.method); });
    std::istringstream body("skip:the body");
    // Skips the five characters of "skip:", so only "the body" may arrive. Rewinding the stream
    // before sending would break this.
    body.seekg(5);
    std::string response;
    Http(server.url("/upload")).post(body, true, response);
    EXPECT_EQ("got POST", response);
    std::istringstream plain("plain text");
    Http(server.url("/plain")).post(plain, false, response);
    const auto requests = server.requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("gzip", requests[0].header("Content-Encoding"));
    EXPECT_EQ("the body", testing_support::gunzipText(requests[0].body));
    EXPECT_FALSE(requests[1].hasHeader("Content-Encoding"));
    EXPECT_EQ("plain text", requests[1].body);
}

TEST_F(HttpTest, UploadsAboveTenThousandBytesCarryTheirSizeAndDigest) {
    LoopbackHttpServer server([](const HttpRequest&, int) { return ok(""); });
    // The two end bytes differ from the filling and from each other, so a mixed-up first and last
    // header would be noticed.
    std::string big(10001, 'a');
    big.front() = static_cast<char>(0xFF);
    big.back() = 'z';
    struct Case {
        int backend;
        std::size_t size;
        bool labelled;
        bool firstAndLast;
    };
    // The limit is exclusive: 10000 bytes carry no extra headers, 10001 do. Backend 1 sends size
    // and hash but not the first and last byte.
    const Case cases[] = {{0, 10000, false, false}, {0, 10001, true, true}, {1, 10001, true, false}};
    for (const Case& c : cases) {
        Http::setBackend(c.backend);
        // Takes the tail of the big string: size 10001 starts at offset 0 and keeps the 0xFF byte,
        // size 10000 starts at offset 1 and loses it.
        std::istringstream body(big.substr(big.size() - c.size));
        std::string response;
        Http(server.url("/big")).post(body, false, response);
        const HttpRequest seen = server.requests().back();
        ASSERT_EQ(c.size, seen.body.size());
        EXPECT_EQ(c.labelled, seen.hasHeader("Vantor-Content-Size")) << c.backend << " " << c.size;
        EXPECT_EQ(c.firstAndLast, seen.hasHeader("Vantor-Content-First")) << c.backend << " " << c.size;
        if (c.labelled) {
            EXPECT_EQ(std::to_string(c.size), seen.header("Vantor-Content-Size"));
            EXPECT_EQ(md5(seen.body), seen.header("Vantor-Content-Hash"));
        }
        if (c.firstAndLast) {
            // Both bytes are sent as signed decimal numbers: 0xFF reads as -1, and 'z' is 122.
            EXPECT_EQ("-1", seen.header("Vantor-Content-First"));
            EXPECT_EQ("122", seen.header("Vantor-Content-Last"));
        }
    }
    // With a gzip upload the threshold applies to the compressed bytes.
    Http::setBackend(0);
    // 20000 equal characters shrink far below 10000 bytes, so the headers must be absent although
    // the source is over the limit.
    std::istringstream compressible(std::string(20000, 'c'));
    std::string response;
    Http(server.url("/packed")).post(compressible, true, response);
    EXPECT_FALSE(server.requests().back().hasHeader("Vantor-Content-Size"));
}

TEST_F(HttpTest, BadAddressesFailBeforeAnyNetworkCall) {
    std::string response;
    EXPECT_EQ("empty url", errorOf([&] { Http("").get(response); }));
    // Nothing stands between the second and third slash, so the host name is empty and "nohost" is
    // already the path.
    EXPECT_EQ("'http:///nohost' is missing a hostName", errorOf([&] { Http("http:///nohost").get(response); }));
    // Only http and https are spoken.
    EXPECT_NE("(no error)", errorOf([&] { Http("file:///etc/passwd").get(response); }));
}

TEST_F(HttpTest, WithoutABackEndNothingIsRequested) {
    LoopbackHttpServer server([](const HttpRequest&, int) { return ok("x"); });
    // -1 selects neither backend. Both calls must then return without throwing, since nothing here
    // would catch an exception, and must leave the response as it was.
    Http::setBackend(-1);
    std::string response = "as given";
    Http(server.url("/")).get(response);
    std::istringstream body("b");
    Http(server.url("/")).post(body, true, response);
    EXPECT_EQ("as given", response);
    EXPECT_EQ(0u, server.requestCount());
}

TEST_F(HttpTest, ARedirectIsNotFollowed) {
    LoopbackHttpServer server([](const HttpRequest&, int) {
        HttpResponse r = ok("moved");
        r.status = 302;
        r.reason = "Found";
        // Points to another port, so a client that followed it would end with a different error
        // than the reason phrase "Found".
        r.headers.emplace_back("Location", "http://127.0.0.1:1/elsewhere");
        return r;
    });
    std::string response;
    EXPECT_EQ("Found", errorOf([&] { Http(server.url("/go")).get(response); }));
    // The first attempt and its retry, both to the given address.
    for (const HttpRequest& r : server.requests())
        EXPECT_EQ("/go", r.target);
}

TEST_F(HttpTest, ASilentServerTimesOut) {
    // Short timeouts keep the test brief; TearDown puts the usual ones back.
    win::InternetRequest::setTimeouts(1, 1);
    // The answer is held back until the request has failed: only the
    // client's own timeout can end it (waiting for the answer would hang).
    std::atomic<bool> answer{false};
    // The handler refers to the flag, so the flag is declared first and outlives the server. The
    // loop gives up after 12000 waits of 5 ms, about a minute, so the handler ends even if the
    // flag is never set.
    LoopbackHttpServer server([&answer](const HttpRequest&, int) {
        for (int i = 0; i < 12000 && !answer; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return ok("late");
    });
    std::string response;
    const std::string error = errorOf([&] { Http(server.url("/slow")).get(response); });
    // Lets the handler finish now, rather than run out its full wait while the server is being
    // shut down.
    answer = true;
    EXPECT_NE(std::string::npos, error.find("HttpSendRequest failed")) << error;
    EXPECT_GE(server.requestCount(), 1u);
}

TEST_F(HttpTest, ARetriedGetStartsItsBodyAfresh) {
    // The first answer announces 100 bytes but holds only the 7 of "PARTIAL", so reading it fails
    // and the request is sent again. Before the second try the response must be cut back to what
    // the caller passed in: "given:" stays and "PARTIAL" goes.
    LoopbackHttpServer server([](const HttpRequest&, int index) {
        HttpResponse r = ok(index == 0 ? "PARTIAL" : "whole");
        if (index == 0)
            r.announcedLength = 100;  // the connection ends early
        return r;
    });
    std::string response = "given:";
    Http(server.url("/flaky")).get(response);
    EXPECT_EQ("given:whole", response);
    EXPECT_EQ(2u, server.requestCount());
}

TEST_F(HttpTest, HttpsSpeaksTls) {
    LoopbackHttpServer server([](const HttpRequest&, int) { return ok("plain"); });
    const std::string url = "https://127.0.0.1:" + std::to_string(server.port) + "/secure";
    std::string response;
    // The server answers in plain text, so the handshake cannot succeed and some error must come.
    // The proof lies in the bytes the client sent first.
    EXPECT_NE("(no error)", errorOf([&] { Http(url).get(response); }));
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    // A TLS handshake record, not a plain request line.
    ASSERT_GE(requests[0].raw.size(), 2u);
    // 0x16 marks a handshake record and 0x03 is the major version byte that follows it.
    EXPECT_EQ(0x16, static_cast<unsigned char>(requests[0].raw[0]));
    EXPECT_EQ(0x03, static_cast<unsigned char>(requests[0].raw[1]));
}

// The trust check reads its registry flag once per process, so each case
// runs in a freshly started copy of the test program with its own registry.
namespace {

// Creates the key if it is not there yet. With a null value the key exists but holds no flag,
// which is a different state from having no key.
void setSkip(win::HKEY root, const char* key, const win::DWORD* value) {
    win::HKEY opened = nullptr;
    win::RegCreateKeyEx(root, key, 0, nullptr, 0, win::KEY_ALL_ACCESS, nullptr, &opened, nullptr);
    if (value)
        win::RegSetValueEx(opened, "SkipTrustCheck", 0, win::REG_DWORD, reinterpret_cast<const win::BYTE*>(value),
                           sizeof *value);
    win::RegCloseKey(opened);
}

// Counts the addresses whose answer differs from the table and prints each one to stderr, so a
// failing child shows which rule broke.
int failedTrustCases() {
    struct Case {
        const char* url;
        bool trusted;
    };
    std::string module;
    {
        char buffer[300];
        // readlink does not write a terminating zero, so the text is taken by the returned length.
        // On failure that is -1 and the path stays empty.
        const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        module.assign(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    std::string modulePage = "res://" + module + "/page.htm";
    std::string escaped = modulePage;
    // After a replacement the search resumes at the same place, which now holds '%', so it moves
    // on to the next space. A path without spaces just tests the same page twice.
    for (std::size_t at = escaped.find(' '); at != std::string::npos; at = escaped.find(' ', at))
        escaped.replace(at, 1, "%20");
    const Case cases[] = {
        {"http://vantor.com/", true},
        {"https://www.vantor.com:8443/Game/Join.ashx", true},
        {"http://WWW.VANTOR.COM/", true},
        {"ftp://files.vantor.com/a", true},
        {"http://evilvantor.com/", false},
        {"http://vantor.com.evil.net/", false},
        {"http://vantor.com@evil.net/", false},
        {"http://user@www.vantor.com/", true},
        {"http://evil.net\\@vantor.com/", false},
        {"http://127.0.0.1/", false},
        {"gopher://vantor.com/", false},
        {"about:blank", true},
        {"ABOUT:BLANK", false},
        {"javascript:void(0)", true},
        {"jscript:x", true},
        {"JavaScript:void(0)", false},
        {"res://mshtml.dll/dnserror.htm", true},
        {"res://ieframe.dll/x", true},
        {"res://shdoclc.dll/x", true},
        {"res://other.dll/x", false},
        {modulePage.c_str(), true},
        {escaped.c_str(), true},
    };
    int failed = 0;
    for (const Case& c : cases)
        if (Http::isTrusted(c.url) != c.trusted) {
            std::fprintf(stderr, "wrong: %s\n", c.url);
            ++failed;
        }
    return failed;
}

}  // namespace

TEST(HttpTrustDeathTest, OnlyTheOwnDomainAtADotBoundaryAndBuiltInPagesAreTrusted) {
    // This style makes the child start the program anew instead of only forking, so nothing cached
    // in the parent is carried over. GoogleTest restores its flags after each test, so every death
    // test sets it again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testing_support::TempUserFolders folders;
            const int failed = failedTrustCases();
            std::fprintf(stderr, "trust cases checked\n");
            Http::setBackend(0);
            std::string response;
            std::string error;
            try {
                // Shows that get applies the same check as isTrusted. The error has to be the
                // trust message; a connection error would mean that the request had been tried.
                Http("http://127.0.0.1:1/").get(response);
            } catch (const std::exception& e) {
                error = e.what();
            }
            std::exit(failed == 0 && error == "trust check failed for http://127.0.0.1:1/" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "trust cases checked");
}

// The web service the user set is trusted on its host and port alone;
// setting another forgets the first. Answers the number of wrong answers.
namespace {

// Host and port must both match, while the scheme may differ: https on port 8123 is accepted, but
// http with no port means 80 and is refused. Names are not resolved, so localhost does not stand
// for 127.0.0.1. The own domain stays accepted beside the base address.
int failedBaseUrlCases() {
    Http::setTrustedBaseUrl("http://127.0.0.1:8123");
    struct UrlCase {
        const char* url;
        bool trusted;
    };
    const UrlCase cases[] = {
        {"http://127.0.0.1:8123/IDE/Start.aspx", true},
        {"https://127.0.0.1:8123/x", true},
        {"http://127.0.0.1:8124/IDE/Start.aspx", false},
        {"http://127.0.0.1/", false},
        {"http://127.0.0.2:8123/", false},
        {"http://localhost:8123/", false},
        {"http://vantor.com/", true},
        {"http://evil.example/", false},
    };
    int failed = 0;
    // Both functions must give the expected answer for these addresses; if either differs, the
    // address counts as one failure.
    for (const UrlCase& c : cases)
        if (Http::isTrusted(c.url) != c.trusted || Http::isTrustedDomain(c.url) != c.trusted) {
            std::fprintf(stderr, "wrong: %s\n", c.url);
            ++failed;
        }
    // With no port given, http means 80, so example.org:80 matches, and the host is compared
    // without regard to case. The earlier 8123 address must be refused from here on.
    Http::setTrustedBaseUrl("http://Example.ORG");
    failed += int(!Http::isTrusted("http://example.org:80/a")) + int(Http::isTrusted("http://127.0.0.1:8123/"));
    // Text that does not parse as an address still replaces the old setting, leaving no base
    // address at all.
    Http::setTrustedBaseUrl("not a url");
    failed += int(Http::isTrusted("http://example.org/"));
    return failed;
}

}  // namespace

TEST(HttpTrustDeathTest, TheBaseUrlsHostAndPortAreTrustedLikeTheOwnDomain) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testing_support::TempUserFolders folders;
            const int failed = failedBaseUrlCases();
            std::fprintf(stderr, "base url cases checked\n");
            std::exit(failed);
        },
        testing::ExitedWithCode(0), "base url cases checked");
}

// The flag has to be in the registry before the first isTrusted call, because the answer is kept
// for the rest of the process. ABOUT:BLANK is included since the normal rules refuse it for its
// capitals.
TEST(HttpTrustDeathTest, TheRegistryFlagTrustsEverything) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testing_support::TempUserFolders folders;
            const win::DWORD on = 1;
            setSkip(win::HKEY_LOCAL_MACHINE, "Software\\Vantor", &on);
            std::fprintf(stderr, "flag set\n");
            std::exit(Http::isTrusted("http://evil.example/") && Http::isTrusted("ABOUT:BLANK") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "flag set");
}

// The user's key is looked at first, and its mere existence settles the matter: without a flag in
// it the machine key is not consulted, and the normal rules apply. Falling back to the machine
// flag would accept the address and give exit code 1.
TEST(HttpTrustDeathTest, AUserKeyWithoutTheFlagHidesTheMachineFlag) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testing_support::TempUserFolders folders;
            const win::DWORD on = 1;
            setSkip(win::HKEY_LOCAL_MACHINE, "Software\\Vantor", &on);
            setSkip(win::HKEY_CURRENT_USER, "Software\\VANTOR Corporation\\Vantor", nullptr);
            std::fprintf(stderr, "keys set\n");
            std::exit(!Http::isTrusted("http://evil.example/") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "keys set");
}
