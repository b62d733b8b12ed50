/*
 * Checks how a content id is classified by the beginning of its text, and how it keeps that text
 * and its mime type. The classification is purely textual: nothing is opened or requested, so
 * incomplete addresses are valid input.
 */
#include "core/content/ContentId.h"

#include "core/Name.h"

#include <gtest/gtest.h>

using VNT::ContentId;

TEST(ContentId, FormsAreRecognisedByTheirCaseSensitiveBeginning) {
    struct Case {
        const char* text;
        bool asset, http, httpUrl;
    };
    // The asset form needs all 11 characters of its prefix. The http test is looser than the http
    // URL test: "httpx" and "http:/" pass the first because they begin with http, but fail the
    // second, which needs "://" after http or https.
    const Case cases[] = {
        {"vntasset://Sounds\\victory.wav", true, false, false},
        {"vntasset://", true, false, false},
        {"vntasset:/", false, false, false},  // 10 characters
        {"vntasset", false, false, false},
        {"VNTASSET://Sounds\\victory.wav", false, false, false},
        {"http://www.example.com/asset/?id=1", false, true, true},
        {"https://www.example.com/asset/?id=1", false, true, true},
        {"HTTP://www.example.com/", false, false, false},
        {"Https://www.example.com/", false, false, false},
        {"ftp://www.example.com/file", false, false, false},
        {"httpx", false, true, false},
        {"http:/", false, true, false},
        {"http", false, true, false},
        {"htt", false, false, false},
        {"900150983cd24fb0d6963f7d28e17f72", false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        const ContentId id(c.text);
        EXPECT_EQ(id.isAsset(), c.asset) << c.text;
        EXPECT_EQ(id.isHttp(), c.http) << c.text;
        EXPECT_EQ(id.isHttpUrl(), c.httpUrl) << c.text;
        // The static form takes plain text and must agree with the member.
        EXPECT_EQ(ContentId::isHttpUrl(std::string(c.text)), c.httpUrl) << c.text;
    }
}

TEST(ContentId, FromAssetsPrefixesThePathUnchangedWithNoMimeType) {
    const ContentId a = ContentId::fromAssets("Sounds\\victory.wav");
    const ContentId b = ContentId::fromAssets(std::string("Sounds\\victory.wav"));
    // Both overloads have to give the same id, with the backslash left as it is.
    for (const ContentId& id : {a, b}) {
        EXPECT_EQ(id.toString(), "vntasset://Sounds\\victory.wav");
        EXPECT_TRUE(id.getMimeType().isNull());
        EXPECT_TRUE(id.isAsset());
        EXPECT_FALSE(id.isNull());
    }
}

TEST(ContentId, ConstructionKeepsTextAndMimeType) {
    const ContentId none;
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.toString(), "");
    EXPECT_TRUE(none.getMimeType().isNull());

    const VNT::Name& png = VNT::Name::declare("image/png");
    ContentId typed("http://www.example.com/a.png", png);
    // Addresses are compared, not texts: the id must refer to the very name object that was
    // declared, and a copy must too.
    EXPECT_EQ(&typed.getMimeType(), &png);

    ContentId copy;
    copy = typed;
    EXPECT_EQ(copy.toString(), "http://www.example.com/a.png");
    EXPECT_EQ(&copy.getMimeType(), &png);

    // The cast selects the const char* constructor; a null pointer gives the null id.
    EXPECT_TRUE(ContentId(static_cast<const char*>(nullptr)).isNull());
}
