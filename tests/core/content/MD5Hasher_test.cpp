/*
 * Checks the MD5 hasher against fixed digests, fed by strings, raw bytes and streams, and checks
 * the shortened digest text. A test takes ownership of a new hasher from create(), feeds it, then
 * reads digest() or toString(), after which the hash is closed to more data. A refused call shows
 * up as an error message on the StandardOut singleton, so tests that expect or exclude errors put
 * a listener on the stack before the first hasher call.
 */
#include "core/content/MD5Hasher.h"

#include "core/StandardOut.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using VNT::MD5Hasher;

namespace {

// The singleton is given this object's own address, so the destructor has to take it back before
// the memory goes. Messages of other types are dropped, which lets the tests compare exact counts.
struct Errors : VNT::Listener<VNT::StandardOut, VNT::StandardOutMessage> {
    std::vector<std::string> texts;
    Errors() { VNT::StandardOut::singleton()->addListener(this); }
    ~Errors() { VNT::StandardOut::singleton()->removeListener(this); }
    void onEvent(VNT::StandardOut*, const VNT::StandardOutMessage& m) override {
        if (m.type == VNT::MessageType::Error)
            texts.push_back(m.message);
    }
};

struct Known {
    std::string input;
    const char* digest;
};

// RFC 1321's test suite.
const Known known[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

std::string hashOf(const std::string& text) {
    std::unique_ptr<MD5Hasher> hasher(MD5Hasher::create());
    hasher->addData(text);
    return hasher->toString();
}

}  // namespace

TEST(MD5Hasher, DigestsAreTheStandardLowerCaseHexText) {
    Errors errors;
    for (const Known& k : known) {
        std::unique_ptr<MD5Hasher> byString(MD5Hasher::create());
        byString->addData(k.input);
        EXPECT_STREQ(byString->toString(), k.digest) << '"' << k.input << '"';
        EXPECT_EQ(byString->digest(), k.digest) << '"' << k.input << '"';

        std::unique_ptr<MD5Hasher> byBytes(MD5Hasher::create());
        // The length parameter is signed, hence the cast. For the empty input this passes length
        // 0, which must give the empty digest and no error message.
        byBytes->addData(k.input.data(), static_cast<std::int32_t>(k.input.size()));
        EXPECT_EQ(byBytes->digest(), k.digest) << '"' << k.input << '"';
    }
    EXPECT_TRUE(errors.texts.empty());
}

TEST(MD5Hasher, PiecesHashLikeTheWhole) {
    std::unique_ptr<MD5Hasher> hasher(MD5Hasher::create());
    hasher->addData("mess");
    // The length counts the four characters and leaves out the literal's terminating zero, which
    // would change the digest.
    hasher->addData("age ", 4);
    hasher->addData("");
    hasher->addData("digest");
    EXPECT_EQ(hasher->digest(), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(MD5Hasher, StreamsHashFromTheirFirstByteWhateverTheirState) {
    // Longer than one 1024-byte block, and not a multiple of it.
    std::string big;
    // 3000 is two full blocks of 1024 plus 952 bytes, so the short last read is covered too.
    for (int i = 0; i < 3000; ++i)
        big += static_cast<char>('a' + i % 26);
    const std::string expectedBig = hashOf(big);

    struct Case {
        const char* name;
        std::string content;
        void (*prepare)(std::istream&);
    };
    // Reading a word from "abc" runs into the end and sets eofbit; reading an int from it sets
    // failbit. Either state would make a plain read return nothing, so addStream has to clear the
    // state and rewind before it reads.
    const Case cases[] = {
        {"fresh", "abc", [](std::istream&) {}},
        {"at end", "abc",
         [](std::istream& s) {
             std::string all;
             s >> all;
         }},
        {"failed", "abc",
         [](std::istream& s) {
             int number;
             s >> number;
         }},
        {"midway", big, [](std::istream& s) { s.seekg(1500); }},
        {"empty", "", [](std::istream&) {}},
    };
    for (const Case& c : cases) {
        std::istringstream stream(c.content);
        c.prepare(stream);
        std::unique_ptr<MD5Hasher> hasher(MD5Hasher::create());
        hasher->addStream(stream);
        EXPECT_EQ(hasher->digest(), c.content == big ? expectedBig : hashOf(c.content)) << c.name;
    }
    // Ties hashOf to a fixed digest. Without this, the comparisons above would only show that
    // streams and strings agree with each other.
    EXPECT_EQ(hashOf("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Hasher, TheHashIsFinishedOnceAndLaterDataIsRefused) {
    Errors errors;
    std::unique_ptr<MD5Hasher> hasher(MD5Hasher::create());
    hasher->addData("abc");
    const char* first = hasher->toString();
    hasher->addData("more");
    // Both sides are const char*, so this compares addresses: the second call must return the same
    // buffer, not an equal copy. The text itself is compared on the next line.
    EXPECT_EQ(hasher->toString(), first);
    EXPECT_STREQ(hasher->toString(), "900150983cd24fb0d6963f7d28e17f72");
    ASSERT_EQ(errors.texts.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test. The error
    // number that follows is left open.
    EXPECT_EQ(errors.texts[0].rfind("Error during CryptHashData. GetLastError = ", 0), 0u) << errors.texts[0];
}

TEST(MD5Hasher, ANegativeLengthHashesNothingAndIsReported) {
    Errors errors;
    std::unique_ptr<MD5Hasher> hasher(MD5Hasher::create());
    hasher->addData("abc", -1);
    // The refused call must leave the hasher usable, so this data still gives the plain digest of
    // "abc".
    hasher->addData("abc");
    EXPECT_EQ(hasher->digest(), "900150983cd24fb0d6963f7d28e17f72");
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_EQ(errors.texts[0].rfind("Error during CryptHashData. GetLastError = ", 0), 0u) << errors.texts[0];
}

// The digest is taken as 16 groups of two digits, and a group below 0x10 is written with one
// digit: 8f 00 b2 04 becomes 8f0b24. The result is therefore 16 to 32 characters long, and sixteen
// 00 groups give sixteen zeros.
TEST(MD5Hasher, ShortDigestTextDropsTheLeadingZeroOfEachGroup) {
    const struct {
        const char* digest;
        const char* expected;
    } cases[] = {
        {"900150983cd24fb0d6963f7d28e17f72", "90150983cd24fb0d6963f7d28e17f72"},
        {"00000000000000000000000000000000", "0000000000000000"},
        {"0102030405060708090a0b0c0d0e0f10", "123456789abcdef10"},
        {"d41d8cd98f00b204e9800998ecf8427e", "d41d8cd98f0b24e980998ecf8427e"},
        {"11223344556677889911aabbccddeeff", "11223344556677889911aabbccddeeff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VNT::shortDigestText(c.digest), c.expected) << c.digest;
}
