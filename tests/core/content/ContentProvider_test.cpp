/*
 * Tests the content provider in two parts: static functions that set the asset folder, resolve
 * asset names and store content under its digest, and provider instances that download from a
 * loopback server. The asset folder is state of the whole process, so tests of its default run in
 * child processes, and a test that depends on a particular folder sets it first. TempUserFolders
 * puts the cache under a temporary root. Download tests start a server with fixed answers, issue
 * requests, wait for the callbacks, and then use the server's request count to tell a download
 * from a cached or refused answer.
 */
#include "core/content/ContentProvider.h"

#include "core/content/ContentId.h"
#include "core/Creatable.h"
#include "core/FileSystem.h"
#include "core/Instance.h"
#include "core/Name.h"
#include "core/StandardOut.h"
#include "core/worker_thread.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempFolder.h"
#include "support/Eventually.h"
#include "support/ThreadState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include <unistd.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace content_provider_test {

using VNT::ContentProvider;
using testing_support::ScopedEnv;
using testing_support::TempFolder;
using testing_support::TempUserFolders;

namespace {

// Listens from construction to destruction, so where it is declared decides which messages a test
// counts.
struct Messages : VNT::Listener<VNT::StandardOut, VNT::StandardOutMessage> {
    std::vector<VNT::StandardOutMessage> list;
    Messages() { VNT::StandardOut::singleton()->addListener(this); }
    ~Messages() { VNT::StandardOut::singleton()->removeListener(this); }
    void onEvent(VNT::StandardOut*, const VNT::StandardOutMessage& m) override { list.push_back(m); }
};

// Makes the parent folders first, because an output stream creates a file but not the folders
// above it.
void touch(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
}

}  // namespace

// The default is computed once per process, so each case runs in a freshly
// started copy of the test program.
TEST(ContentProviderDeathTest, DefaultIsTheCommonDataFolderWithVantorContent) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In this style the child runs the test body again from the top, so the folders and the
    // expected path it compares are its own.
    TempUserFolders folders;
    const std::string expected = folders.root.path + "/data/Vantor/content/";
    // The child exits with 0 only when the default folder and a resolved asset name are both
    // right. It prints the folder first, so a failure shows what was found; the printed text is
    // also what the last argument matches.
    EXPECT_EXIT(
        {
            const std::string folder = ContentProvider::assetFolder();
            std::fprintf(stderr, "asset folder [%s]\n", folder.c_str());
            std::exit(folder == expected && ContentProvider::assetFile("a\\b.txt") == expected + "a/b.txt" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "asset folder");
}

TEST(ContentProviderDeathTest, WithoutACommonDataFolderTheDefaultIsEmptyAndWarned) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With neither variable set there is nothing from which a data folder could be derived.
    ScopedEnv data("XDG_DATA_HOME", static_cast<const char*>(nullptr));
    ScopedEnv home("HOME", static_cast<const char*>(nullptr));
    // The folder is asked for twice but one warning is expected: an empty default counts as
    // computed and is not tried again.
    EXPECT_EXIT(
        {
            Messages messages;
            const std::string folder = ContentProvider::assetFolder();
            ContentProvider::assetFolder();
            int warnings = 0;
            for (const auto& m : messages.list)
                warnings +=
                    m.type == VNT::MessageType::Warning && m.message == "Failed to get asset folder from registry";
            // A bare relative name then stays relative to the current folder.
            std::exit(
                folder.empty() && warnings == 1 && ContentProvider::assetFile("No\\such.txt") == "No/such.txt" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ContentProviderDeathTest, ASetFolderIsNeverOverwrittenByTheDefault) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempUserFolders folders;
    TempFolder assets;
    // The folder is set before anyone has asked for it, so the query that follows is the first
    // chance for the default to be computed, and it must not replace the value set.
    EXPECT_EXIT(
        {
            ContentProvider::setAssetFolder(assets.path);
            std::exit(ContentProvider::assetFolder() == assets.path + "/" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ContentProvider, SetAssetFolderChecksThePathAndEndsItWithASeparator) {
    TempUserFolders folders;
    TempFolder assets;
    ContentProvider::setAssetFolder(assets.path);
    // A valid folder is in place before the table runs, so a refused path has a known earlier
    // value to leave untouched.
    const std::string start = ContentProvider::assetFolder();
    ASSERT_EQ(start, assets.path + "/");

    struct Case {
        std::string path;
        const char* error;  // null when the path is taken
        std::string stored;
    };
    // An absolute path starts with a slash here, so the one with a drive letter counts as
    // relative. The last two rows show that a separator is added when it is missing and not
    // doubled when it is there.
    const Case cases[] = {
        {"content", "The path 'content' is a relative path", ""},
        {"./content/", "The path './content/' is a relative path", ""},
        {"", "The path '' is a relative path", ""},
        {"C:\\Program Files\\Vantor\\content\\", "The path 'C:\\Program Files\\Vantor\\content\\' is a relative path",
         ""},
        {assets.path + "/missing", nullptr, ""},
        {assets.path, nullptr, assets.path + "/"},
        {assets.path + "/", nullptr, assets.path + "/"},
    };
    for (const Case& c : cases) {
        Messages messages;
        const std::string before = ContentProvider::assetFolder();
        std::string error;
        try {
            ContentProvider::setAssetFolder(c.path);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        // This row has a null error although the path is refused: its message contains the
        // temporary path, so it is put together below instead of standing in the table.
        const bool missing = c.path == assets.path + "/missing";
        if (c.error) {
            EXPECT_EQ(error, c.error) << c.path;
            // A refused path must leave the earlier folder in force.
            EXPECT_EQ(ContentProvider::assetFolder(), before) << c.path;
        } else if (missing) {
            EXPECT_EQ(error, "The path '" + c.path + "' does not exist");
            EXPECT_EQ(ContentProvider::assetFolder(), before) << c.path;
        } else {
            EXPECT_EQ(error, "") << c.path;
            EXPECT_EQ(ContentProvider::assetFolder(), c.stored) << c.path;
        }
        // The announcement comes first even when the path is then refused, so it is printed before
        // the checks.
        ASSERT_FALSE(messages.list.empty()) << c.path;
        EXPECT_EQ(messages.list[0].type, VNT::MessageType::Info) << c.path;
        EXPECT_EQ(messages.list[0].message, "setAssetFolder " + c.path);
    }
}

TEST(ContentProvider, AFileIsNotAFolder) {
    TempUserFolders folders;
    TempFolder assets;
    touch(assets.path + "/plain.txt");
    EXPECT_THROW(
        {
            try {
                ContentProvider::setAssetFolder(assets.path + "/plain.txt");
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()), "The path '" + assets.path + "/plain.txt' does not exist");
                // Thrown on so that the outer check sees the exception type after the text has
                // been compared here.
                throw;
            }
        },
        std::runtime_error);
}

TEST(ContentProvider, AssetFilesResolveWindowsNamesWithoutRegardToCase) {
    TempUserFolders folders;
    TempFolder assets;
    touch(assets.path + "/Sounds/Victory.WAV");
    touch(assets.path + "/fonts/character.vntm");
    touch(assets.path + "/Textures/Sub/ArrowCursor.png");
    ContentProvider::setAssetFolder(assets.path);
    const std::string root = assets.path + "/";

    // Each part of a name is matched on its own: in "textures\\sub\\arrowcursor.PNG" the two
    // folders and the file all get the spelling found on disk. For "sounds\\Defeat.wav" the folder
    // is corrected to Sounds, while the missing file keeps its spelling. An empty name gives the
    // folder itself.
    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"Sounds\\Victory.WAV", root + "Sounds/Victory.WAV"},
        {"sounds\\victory.wav", root + "Sounds/Victory.WAV"},
        {"SOUNDS/VICTORY.wav", root + "Sounds/Victory.WAV"},
        {"Fonts\\Character.VNTM", root + "fonts/character.vntm"},
        {"textures\\sub\\arrowcursor.PNG", root + "Textures/Sub/ArrowCursor.png"},
        // Missing files keep the name as written from the first missing part.
        {"sounds\\Defeat.wav", root + "Sounds/Defeat.wav"},
        {"Music\\Theme.ogg", root + "Music/Theme.ogg"},
        {"sounds", root + "Sounds"},
        {"", root},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContentProvider::assetFile(c.name), c.expected) << c.name;
}

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Gives an empty string for a file that cannot be opened, so comparing with expected bytes
    // also checks that the file exists. The extra parentheses keep the line from being read as a
    // function declaration.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(ContentProvider, StoreHashedContentKeepsOneFilePerDigest) {
    TempUserFolders folders;
    const std::string cache = folders.root.path + "/cache/Vantor/Cache/";
    // "abc" and its MD5 digest.
    const std::string digest = "900150983cd24fb0d6963f7d28e17f72";
    std::istringstream stream("abc");
    std::string skipped;
    stream >> skipped;  // read to the end: the store starts from the first byte anyway
    const VNT::ContentId id = ContentProvider::storeHashedContent(stream, VNT::Name::declare("text/plain"));
    EXPECT_EQ(digest, id.toString());
    EXPECT_EQ("text/plain", id.getMimeType().toString());
    EXPECT_EQ("abc", readFile(cache + digest));

    // An existing file under the digest is left untouched.
    std::ofstream(cache + digest, std::ios::trunc) << "kept";
    // The file now says "kept" instead of "abc", so storing the same content again would reveal a
    // rewrite.
    std::istringstream again("abc");
    EXPECT_EQ(digest, ContentProvider::storeHashedContent(again, VNT::Name::getNullName()).toString());
    EXPECT_EQ("kept", readFile(cache + digest));
    // Nothing but the content file is left in the folder.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(cache))
        files += entry.is_regular_file() ? 1 : 0;
    // A temporary file left over from writing would raise the count to 2.
    EXPECT_EQ(1, files);
}

TEST(ContentProvider, StoreHashedContentReportsAFolderItCannotWrite) {
    TempUserFolders folders;
    const std::string cache = folders.root.path + "/cache/Vantor/Cache";
    std::filesystem::create_directories(cache);
    // Reading and entering stay allowed, so the folder can be listed while new files are refused.
    std::filesystem::permissions(cache, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // True when the process can write despite the permissions just set.
    if (::access(cache.c_str(), W_OK) == 0) {
        // Permissions do not stop the superuser; a folder of the process
        // file system refuses new files to everyone.
        std::filesystem::remove(cache);
        std::filesystem::create_directory_symlink("/proc/self/fdinfo", cache);
    }
    const auto listing = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(cache))
            names.insert(entry.path().filename().string());
        return names;
    };
    // Taken before the store, so that a partly written or temporary file would show as a
    // difference afterwards.
    const std::set<std::string> before = listing();
    Messages messages;
    std::istringstream stream("abc");
    // The digest comes from the bytes alone, so the caller gets the id even though nothing could
    // be saved.
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72",
              ContentProvider::storeHashedContent(stream, VNT::Name::getNullName()).toString());
    ASSERT_EQ(1u, messages.list.size());
    EXPECT_EQ(VNT::MessageType::Error, messages.list[0].type);
    EXPECT_FALSE(std::filesystem::exists(cache + "/900150983cd24fb0d6963f7d28e17f72"));
    // The process folder has one entry for each open descriptor, so its listing changes by itself
    // and is not compared. Permissions are given back only to the real folder, since changing them
    // through the link would act on its target.
    if (!std::filesystem::is_symlink(cache)) {
        EXPECT_EQ(before, listing());
        std::filesystem::permissions(cache, std::filesystem::perms::owner_all);
    }
}

TEST(ContentProvider, StoreHashedContentWithoutACacheFolderIsReported) {
    TempUserFolders folders;
    // A file where the cache folder should be: the folder cannot be made.
    touch(folders.root.path + "/cache/Vantor/Cache");
    Messages messages;
    std::istringstream stream("abc");
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72",
              ContentProvider::storeHashedContent(stream, VNT::Name::getNullName()).toString());
    // One failed store must give one error, not one for each step that fails.
    ASSERT_EQ(1u, messages.list.size());
    EXPECT_EQ(VNT::MessageType::Error, messages.list[0].type);
}

// The provider service: downloads from a server on the loopback address.

using testing_support::HttpRequest;
using testing_support::HttpResponse;
using testing_support::LoopbackHttpServer;

namespace {

std::shared_ptr<ContentProvider> newProvider() {
    return VNT::Creatable<VNT::Instance>::createInstance<ContentProvider>();
}

HttpResponse served(const std::string& body, int status = 200, const char* reason = "OK") {
    HttpResponse r;
    r.body = body;
    r.status = status;
    r.reason = reason;
    return r;
}

using testing_support::eventually;

// Collects answers as text. Callbacks run on the provider's thread or on the caller's, so the list
// is guarded.
struct Answers {
    std::mutex mutex;
    std::vector<std::string> list;  // "<tag> <result> <thread> <body>"
    void add(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        list.push_back(text);
    }
    // Takes the lock because tests poll it while the provider's thread may be adding.
    std::size_t size() {
        std::lock_guard<std::mutex> lock(mutex);
        return list.size();
    }
    ContentProvider::Callback callback(const std::string& tag) {
        // Holds a bare pointer to this object but its own copy of the tag. A test must therefore
        // wait for its queued answers before the object goes out of scope.
        return [this, tag](ContentProvider::RequestResult result, std::istream* stream) {
            // The stream is read whatever the result, so a failed request has to pass one too; an
            // empty one gives an entry that ends in a space.
            std::string body((std::istreambuf_iterator<char>(*stream)), std::istreambuf_iterator<char>());
            // The thread name shows whether the answer was queued or given directly. In the tests
            // below 1 stands beside served content and 2 beside a failure.
            add(tag + " " + std::to_string(result) + " " + VNT::getThreadName() + " " + body);
        };
    }
};

const char placeDocument[] = "<vantor version=\"4\"><Item class=\"ObjectValue\" referent=\"VNT0\"><Properties>"
                             "<string name=\"Name\">Served</string></Properties></Item></vantor>";

}  // namespace

TEST(ContentProviderService, TwoQueuedRequestsForOneAddressMakeOneGetAndAnswerBothInOrder) {
    testing_support::trustLoopback();
    TempUserFolders folders;
    LoopbackHttpServer server([](const HttpRequest&, int) {
        HttpResponse r = served("the content");
        r.delayMilliseconds = 200;  // the second request arrives while the first is served
        return r;
    });
    auto provider = newProvider();
    Answers answers;
    provider->requestStream(VNT::ContentId(server.url("/a")), answers.callback("first"));
    provider->requestStream(VNT::ContentId(server.url("/a")), answers.callback("second"));
    // Once both answers are in, no other callback is pending, so the list can be read without the
    // lock.
    ASSERT_TRUE(eventually([&] { return answers.size() == 2; }));
    EXPECT_EQ("first 1 vnt_content the content", answers.list[0]);
    EXPECT_EQ("second 1 vnt_content the content", answers.list[1]);
    EXPECT_EQ(1u, server.requestCount());

    // Cached now: answered at once on the calling thread, without a request.
    provider->requestStream(VNT::ContentId(server.url("/a")), answers.callback("third"));
    // There is no waiting here on purpose: the answer must be in the list by the time
    // requestStream returns.
    ASSERT_EQ(3u, answers.size());
    EXPECT_EQ("third 1 " + VNT::getThreadName() + " the content", answers.list[2]);
    EXPECT_EQ("the content", *provider->getContentString(VNT::ContentId(server.url("/a"))));
    EXPECT_EQ(1u, server.requestCount());
}

TEST(ContentProviderService, AFailedAddressIsRefusedWithoutARequestForTheRememberedTime) {
    testing_support::trustLoopback();
    TempUserFolders folders;
    LoopbackHttpServer server([](const HttpRequest&, int) { return served("gone", 404, "Not Found"); });
    // Taken before the provider exists, so its worker can later be told apart from threads of the
    // same name.
    const std::vector<long> before = testing_support::threadsNamed("vnt_content");
    auto provider = newProvider();
    Messages messages;
    Answers answers;
    const VNT::ContentId id(server.url("/gone"));
    std::string path;
    // This starts the download and returns at once. The stream request after it joins the same
    // download, whose two tries are the only requests counted below.
    EXPECT_EQ(ContentProvider::Waiting, provider->requestFile(id, path));
    provider->requestStream(id, answers.callback("queued"));
    ASSERT_TRUE(eventually([&] { return answers.size() == 1; }));
    // The body is empty: the text of the server's 404 page is not passed to the callback.
    EXPECT_EQ("queued 2 vnt_content ", answers.list[0]);
    const std::size_t requests = server.requestCount();  // the attempt and its retry
    EXPECT_EQ(2u, requests);
    bool reported = false;
    for (const auto& m : messages.list)
        reported |= m.message == "Content failed for " + id.toString() + " because Not Found";
    EXPECT_TRUE(reported);

    // Within the remembered time: no request, and the answer comes at once.
    EXPECT_EQ(ContentProvider::Failed, provider->requestFile(id, path));
    EXPECT_EQ(nullptr, provider->getContentString(id));
    provider->requestStream(id, answers.callback("again"));
    ASSERT_EQ(2u, answers.size());
    EXPECT_EQ("again 2 " + VNT::getThreadName() + " ", answers.list[1]);
    // The provider's worker was woken: once it waits again, it made no
    // request.
    ASSERT_TRUE(testing_support::eventuallyWaiting(testing_support::threadNamedSince(before, "vnt_content")));
    EXPECT_EQ(requests, server.requestCount());

    // A request made at once tries regardless and passes the server's error on.
    try {
        provider->getContent(id);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Not Found", e.what());
    }
    // The direct call makes its own attempt and retry, so the count goes from 2 to 4 although the
    // failure is still remembered.
    EXPECT_EQ(requests + 2, server.requestCount());
}

TEST(ContentProviderService, GetFileWritesDownloadedBytesOnceUnderTheirDigest) {
    testing_support::trustLoopback();
    TempUserFolders folders;
    LoopbackHttpServer server([](const HttpRequest&, int) { return served("abc"); });
    auto provider = newProvider();
    const VNT::ContentId id(server.url("/file"));
    const std::string path = provider->getFile(id);
    EXPECT_EQ(folders.root.path + "/cache/Vantor/Cache/900150983cd24fb0d6963f7d28e17f72", path);
    EXPECT_EQ("abc", readFile(path));
    std::filesystem::remove(path);
    // The provider remembers the path it handed out and does not look at the disk again, so the
    // removed file is neither noticed nor written anew.
    EXPECT_EQ(path, provider->getFile(id));  // the entry keeps its file
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(1u, server.requestCount());
    // A new provider finds the stored content by its digest without a request.
    std::istringstream again("abc");
    // Puts the removed file back, so the new provider, which has nothing in memory, has something
    // to find.
    ContentProvider::storeHashedContent(again, VNT::Name::getNullName());
    auto other = newProvider();
    EXPECT_TRUE(other->hasContent(VNT::ContentId("900150983cd24fb0d6963f7d28e17f72")));
    EXPECT_EQ("abc", *other->getContentString(VNT::ContentId("900150983cd24fb0d6963f7d28e17f72")));
}

TEST(ContentProviderService, AddressesNeverReachFilesOutsideTheContentFolders) {
    TempUserFolders folders;
    TempFolder root;
    // The secret file lies right beside the asset folder, so a single step up from the assets
    // would reach it.
    std::filesystem::create_directories(root.path + "/assets/Sounds");
    std::ofstream(root.path + "/assets/Sounds/ok.wav") << "sound";
    std::ofstream(root.path + "/secret.txt") << "secret";
    ContentProvider::setAssetFolder(root.path + "/assets");
    const std::string cache = VNT::FileSystem::getCacheDirectory(true);
    // This file does exist in the cache, so it can only be turned down because of its name, not
    // because it is absent.
    std::ofstream(cache + "/notadigest") << "x";
    // A digest name is 32 hexadecimal digits, and capitals and small letters may be mixed.
    std::ofstream(cache + "/0123456789abcdef0123456789ABCDEF") << "hex";
    auto provider = newProvider();
    struct Case {
        std::string id;
        bool found;
    };
    // The targets of several refused rows exist: "Sounds\\..\\..\\secret.txt" goes up from Sounds
    // to the assets and from there to the root, where secret.txt lies. Not finding it therefore
    // shows that the path was refused. Absolute paths, a leading separator and a drive letter are
    // covered as well.
    const Case cases[] = {
        {"vntasset://Sounds\\ok.wav", true},
        {"vntasset://../secret.txt", false},
        {"vntasset://Sounds\\..\\..\\secret.txt", false},
        {"vntasset://" + root.path + "/secret.txt", false},
        {"vntasset://\\secret.txt", false},
        {"vntasset://C:\\secret.txt", false},
        {"notadigest", false},
        {"../../secret.txt", false},
        {"0123456789abcdef0123456789ABCDEF", true},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.found, provider->hasContent(VNT::ContentId(c.id))) << c.id;
        if (!c.found) {
            try {
                // The other ways in must agree with hasContent: the direct call throws, and the
                // queued one reports failure immediately instead of Waiting.
                provider->getContent(VNT::ContentId(c.id));
                ADD_FAILURE() << c.id;
            } catch (const std::runtime_error& e) {
                EXPECT_EQ("Unable to load " + c.id, e.what());
            }
            std::string path;
            EXPECT_EQ(ContentProvider::Failed, provider->requestFile(VNT::ContentId(c.id), path)) << c.id;
        }
    }
    // Embedded content under a name that is no digest is skipped, not written.
    std::istringstream embedded("payloadtail");
    // The 7 bytes are "payload". They are read past even though the name is refused, so the stream
    // stands at "tail" for whoever reads next.
    provider->storeEmbeddedContent("../../../escaped", embedded, 7);
    std::string rest;
    embedded >> rest;
    EXPECT_EQ("tail", rest);
    EXPECT_FALSE(std::filesystem::exists(cache + "/../../../escaped"));
    EXPECT_FALSE(std::filesystem::exists(root.path + "/escaped"));
}

TEST(ContentProviderService, ConcurrentStoresOfOneContentLeaveOneWholeFile) {
    TempUserFolders folders;
    std::string content(200000, '\0');
    // The values run from 0 to 250 and repeat after 251 bytes, for example 9 * 31 = 279 gives 28.
    // A missing or misplaced piece would therefore usually show in the comparison.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 31 % 251);
    std::vector<std::thread> threads;
    // Sized before the threads start and not resized, so each thread can write its own element
    // without a lock.
    std::vector<std::string> digests(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            std::istringstream stream(content);
            digests[static_cast<std::size_t>(t)] =
                ContentProvider::storeHashedContent(stream, VNT::Name::getNullName()).toString();
        });
    for (auto& thread : threads)
        thread.join();
    const std::string cache = VNT::FileSystem::getCacheDirectory(false);
    for (const std::string& digest : digests)
        EXPECT_EQ(digests[0], digest);
    // Compares all 200000 bytes, so a file mixed from two writers or cut short would not pass.
    EXPECT_EQ(content, readFile(cache + "/" + digests[0]));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(cache))
        files += entry.is_regular_file() ? 1 : 0;
    // Eight stores of the same bytes must share one file, with no temporary files remaining.
    EXPECT_EQ(1, files);
}

TEST(ContentProviderService, QueuedInstanceLoadsAlwaysComplete) {
    testing_support::trustLoopback();
    TempUserFolders folders;
    // Covers three outcomes: a valid document, a document that arrives intact but breaks off in
    // the middle of an item, and a server error.
    LoopbackHttpServer server([](const HttpRequest& request, int) {
        if (request.target == "/place")
            return served(placeDocument);
        if (request.target == "/garbage")
            return served("<vantor version=\"4\"><Item class=");
        return served("", 500, "Server Error");
    });
    auto provider = newProvider();
    std::mutex mutex;
    std::map<std::string, std::pair<int, std::size_t>> done;
    for (const char* path : {"/place", "/garbage", "/error"}) {
        const std::string name = path;
        provider->loadInstances(
            VNT::ContentId(server.url(path)),
            [&, name](ContentProvider::RequestResult result, std::shared_ptr<const VNT::Instances> instances) {
                std::lock_guard<std::mutex> lock(mutex);
                // 99 stands for a null list, so the 0 expected for the failures proves that they
                // receive an empty list and not a null one.
                done[name] = {result, instances ? instances->size() : 99};
            });
    }
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return done.size() == 3;
    }));
    EXPECT_EQ(std::make_pair(1, std::size_t(1)), done["/place"]);
    // The download itself succeeded; it is the parsing that fails, and the caller sees the same
    // result as for the server error.
    EXPECT_EQ(std::make_pair(2, std::size_t(0)), done["/garbage"]);
    EXPECT_EQ(std::make_pair(2, std::size_t(0)), done["/error"]);

    // Addresses that cannot be downloaded complete at once.
    bool called = false;
    provider->loadInstances(VNT::ContentId("vntasset://no/such.vntm"),
                            [&](ContentProvider::RequestResult result, std::shared_ptr<const VNT::Instances> list) {
                                // Checked right after the call without waiting, so the callback
                                // must have run before loadInstances returned.
                                called = result == ContentProvider::Failed && list && list->empty();
                            });
    EXPECT_TRUE(called);
}

TEST(ContentProviderService, ClearFileCacheKeepsSubfolders) {
    TempUserFolders folders;
    const std::string cache = VNT::FileSystem::getCacheDirectory(true);
    std::ofstream(cache + "/900150983cd24fb0d6963f7d28e17f72") << "abc";
    std::filesystem::create_directories(cache + "/sub");
    // Creates a file one level down; clearing removes the files directly in the cache folder and
    // must not descend to this one.
    std::ofstream(cache + "/sub/kept") << "k";
    ContentProvider::clearFileCache();
    EXPECT_FALSE(std::filesystem::exists(cache + "/900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_TRUE(std::filesystem::exists(cache + "/sub/kept"));
}

}  // namespace content_provider_test
