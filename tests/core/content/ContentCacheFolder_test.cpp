/*
 * Checks which contents the cache folder keeps when its size is bounded and which it turns away.
 * Both tests set a bound of ten bytes, run a table of steps against a temporary folder, and
 * compare the files and the printed warnings after each step. The steps build on one another: what
 * a row expects depends on the files and the order of use left by the rows before it, so rows
 * cannot be moved or removed alone.
 */
#include "core/content/ContentCacheFolder.h"

#include "core/content/ContentProvider.h"
#include "core/content/MD5Hasher.h"
#include "core/Creatable.h"
#include "core/Instance.h"
#include "core/Name.h"
#include "support/PrintedErrors.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using VNT::ContentCacheFolder;
using VNT::ContentProvider;

namespace {

// Gives the name under which the folder files these bytes.
std::string digestOf(const std::string& bytes) {
    std::unique_ptr<VNT::MD5Hasher> hasher(VNT::MD5Hasher::create());
    hasher->addData(bytes);
    return hasher->digest();
}

// The content of the folder's files.
std::set<std::string> cached(const std::string& folder) {
    std::set<std::string> contents;
    // With an error code the iterator does not throw when the folder is missing; it is simply at
    // its end, and the result is an empty set.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // A set merges equal contents, so this tells what is kept, not how many files hold it.
        contents.insert(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    return contents;
}

// The warnings printed while it lives.
struct Warnings : testing_support::PrintedErrors {
    Warnings() : PrintedErrors(VNT::MessageType::Warning) {}
};

// A bound of a few bytes for one test.
struct SmallBound {
    explicit SmallBound(std::uint64_t bytes) { ContentCacheFolder::setBound(bytes); }
    // The bound is static and outlives the test, so the default has to come back for the tests
    // that follow.
    ~SmallBound() { ContentCacheFolder::setBound(ContentCacheFolder::defaultBoundBytes); }
};

}  // namespace

// Held to ten bytes, the folder keeps what was used last: the same content
// stored again is its one file, used anew; content larger than the bound
// is not stored.
TEST(ContentCacheFolder, PastTheBoundTheLeastRecentlyUsedContentGoes) {
    testing_support::TempUserFolders folders;
    const std::string folder = folders.root.path + "/cache/Vantor/Cache/";
    SmallBound bound(10);
    // After a and b the folder holds 8 bytes, and cccc would make 12. As a has just been looked
    // up, b is the oldest and goes. Storing a again renews it, so dddd pushes out c. Eleven bytes
    // are refused without removing anything, while exactly ten are accepted and push out the rest.
    const struct {
        const char* what;
        std::string store;  // stored through the provider, or
        std::string use;    // looked up
        std::set<std::string> kept;
        bool warned;
    } steps[] = {
        {"a", "aaaa", "", {"aaaa"}, false},
        {"b", "bbbb", "", {"aaaa", "bbbb"}, false},
        {"a used", "", "aaaa", {"aaaa", "bbbb"}, false},
        {"c: b goes", "cccc", "", {"aaaa", "cccc"}, false},
        {"larger than the bound", "xxxxxxxxxxx", "", {"aaaa", "cccc"}, true},
        {"a again", "aaaa", "", {"aaaa", "cccc"}, false},
        {"d: c goes", "dddd", "", {"aaaa", "dddd"}, false},
        {"ten bytes: all else goes", "0123456789", "", {"0123456789"}, false},
    };
    for (const auto& step : steps) {
        Warnings warnings;
        if (!step.store.empty()) {
            std::istringstream stream(step.store);
            ContentProvider::storeHashedContent(stream, VNT::Name::getNullName());
        } else {
            // The lookup is the step itself: finding a file counts as using it, which is why a
            // survives the next store.
            EXPECT_FALSE(ContentCacheFolder::find(digestOf(step.use)).empty()) << step.what;
        }
        EXPECT_EQ(cached(folder), step.kept) << step.what;
        EXPECT_EQ(!warnings.lines.empty(), step.warned) << step.what;
        if (step.warned)
            EXPECT_NE(warnings.lines[0].find("is larger than the content cache's 10: not stored"), std::string::npos)
                << warnings.lines[0];
    }
}

// Content of an instance file is stored under its name only when the name
// is the digest of its bytes, and read past in step either way.
TEST(ContentCacheFolder, EmbeddedContentIsKeptOnlyUnderItsOwnDigest) {
    testing_support::TempUserFolders folders;
    const std::string folder = folders.root.path + "/cache/Vantor/Cache/";
    SmallBound bound(10);
    // The hasher's digest has small letters, and the capital form must be accepted as the same
    // digest.
    std::string upper = digestOf("cccc");
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return char(std::toupper(c)); });
    // The first row must stay ahead of the second, which needs the digest of aaaa to be in the
    // folder already. Its bytes bbbb do not match that name, yet they are skipped without a
    // warning.
    const struct {
        const char* what;
        std::string name, bytes;
        bool stored;
        const char* warning;
    } cases[] = {
        {"its digest", digestOf("aaaa"), "aaaa", true, nullptr},
        {"another content's digest", digestOf("aaaa"), "bbbb", false, nullptr},  // known: skipped
        {"a digest of nothing here", digestOf("zzzz"), "bbbb", false, "is not what its name says"},
        {"its digest in capitals", upper, "cccc", true, nullptr},
        {"larger than the bound", digestOf("xxxxxxxxxxx"), "xxxxxxxxxxx", false, "is larger than the content cache's"},
    };
    auto provider = VNT::Creatable<VNT::Instance>::createInstance<ContentProvider>();
    for (const auto& c : cases) {
        Warnings warnings;
        // The word after the content shows where reading stopped: a store that consumed too few or
        // too many bytes would leave something other than "after".
        std::istringstream stream(c.bytes + "after");
        provider->storeEmbeddedContent(c.name, stream, static_cast<std::uint32_t>(c.bytes.size()));
        std::string rest;
        stream >> rest;
        EXPECT_EQ(rest, "after") << c.what;
        // The second row stores nothing, but the file of its name exists from the first row, hence
        // the extra condition.
        EXPECT_EQ(std::filesystem::exists(folder + c.name), c.stored || c.name == digestOf("aaaa")) << c.what;
        // Looks for the bytes themselves, so bbbb written under a wrong name would be noticed.
        EXPECT_EQ(cached(folder).count(c.bytes) != 0, c.stored) << c.what;
        EXPECT_EQ(!warnings.lines.empty(), c.warning != nullptr) << c.what;
        if (c.warning && !warnings.lines.empty())
            EXPECT_NE(warnings.lines[0].find(c.warning), std::string::npos) << warnings.lines[0];
    }
}
