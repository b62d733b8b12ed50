/*
 * Runs CrackUrl over a table of addresses and compares the parts it leaves in the CUrl, for
 * accepted and refused input alike. A separate case checks the user name and password.
 */
#include "platform/http/Url.h"

#include <gtest/gtest.h>

using win::CUrl;
using win::UrlScheme;

TEST(Url, CrackUrlSplitsWebAddressesAndTellsOtherSchemesApart) {
    struct Case {
        const char* url;
        bool ok;
        UrlScheme scheme;
        const char* host;
        int port;
        const char* path;
        const char* extra;
    };
    // The host keeps its letter case and loses IPv6 brackets, a missing path becomes "/", and the
    // extra part runs from the question mark through the fragment. A bad port is refused after the
    // host was stored, a malformed host part before.
    const Case cases[] = {
        {"http://www.vantor.com/Game/Join.ashx?id=1#top", true, UrlScheme::Http, "www.vantor.com", 80,
         "/Game/Join.ashx", "?id=1#top"},
        {"https://Vantor.COM:8443", true, UrlScheme::Https, "Vantor.COM", 8443, "/", ""},
        {"HTTP://user:pw@127.0.0.1:81/a", true, UrlScheme::Http, "127.0.0.1", 81, "/a", ""},
        {"ftp://[::1]:2121/f", true, UrlScheme::Ftp, "::1", 2121, "/f", ""},
        {"http:///nohost", true, UrlScheme::Http, "", 80, "/nohost", ""},
        {"about:blank", true, UrlScheme::Other, "", 0, "", ""},
        {"javascript:alert(1)", true, UrlScheme::Other, "", 0, "", ""},
        {"no scheme here", false, UrlScheme::Unknown, "", 0, "", ""},
        {"http://host:99999/", false, UrlScheme::Http, "host", 80, "", ""},
        {"http://host:8x/", false, UrlScheme::Http, "host", 80, "", ""},
        {"http://evil.net\\@vantor.com/", false, UrlScheme::Http, "", 80, "", ""},
        {"http://a@evil.net@vantor.com/", false, UrlScheme::Http, "", 80, "", ""},
        {"http://vantor.com /", false, UrlScheme::Http, "", 80, "", ""},
    };
    for (const Case& c : cases) {
        CUrl url;
        EXPECT_EQ(c.ok, url.CrackUrl(c.url)) << c.url;
        EXPECT_EQ(c.scheme, url.scheme) << c.url;
        EXPECT_EQ(c.host, url.hostName) << c.url;
        // On refusal only the scheme and host are compared, so the last three columns of those
        // rows carry no expectation.
        if (c.ok) {
            EXPECT_EQ(c.port, url.port) << c.url;
            EXPECT_EQ(c.path, url.urlPath) << c.url;
            EXPECT_EQ(c.extra, url.extraInfo) << c.url;
        }
    }
    CUrl withUser;
    ASSERT_TRUE(withUser.CrackUrl("http://user:pw@host/"));
    EXPECT_EQ("user", withUser.userName);
    EXPECT_EQ("pw", withUser.password);
}
