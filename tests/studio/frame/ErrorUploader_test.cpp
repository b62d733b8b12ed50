/*
 * Builds crash dumps and logs in a temporary folder, moves them into its archive subfolder and
 * posts them to a loopback HTTP server. The first test covers collecting alone; the fixture tests
 * call uploadErrorFiles, which collects as well and then sends in the background. That is why they
 * poll with a deadline, first for the requests the server has recorded and then for isUploading()
 * to turn false.
 */
#include "studio/frame/ErrorUploader.h"

#include "studio/frame/ErrorFiles.h"

#include "support/LoopbackHttpServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace VNT {
namespace {

using testing_support::HttpRequest;
using testing_support::HttpResponse;
using testing_support::LoopbackHttpServer;

// A path as the request carries it: the blank encoded.
std::string encoded(std::string path) {
    // The search resumes at the replaced spot, which is enough because "%20" holds no blank
    // itself.
    for (std::size_t at = path.find(' '); at != std::string::npos; at = path.find(' ', at))
        path.replace(at, 1, "%20");
    return path;
}

// Names have a fixed width and sort by run: run 3 gives log_a0003, nine characters that fit the
// buffer with room to spare.
std::string runName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "log_%05x", 0xa0000 + i);
    return name;
}

// The dump of run i and its main and thread logs, older runs first.
void writeRun(const std::string& folder, int i, const std::string& dump) {
    const std::string run = runName(i);
    // Each stream is a temporary that closes at the end of its statement, so the three files are
    // complete on disk and created in the order dump, main log, thread log.
    std::ofstream(folder + run + " 0.1.0.0.dmp") << dump;
    std::ofstream(folder + run + ".txt") << "main log " << i;
    std::ofstream(folder + run + "_vnt_thread_7.txt") << "thread log " << i;
    // Distinct creation times keep the runs in order.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

TEST(ErrorFiles, CollectingMovesEveryDumpAndItsRunsLogsIntoTheArchive) {
    testing_support::TempFolder temp;
    const std::string folder = temp.path + "/logs/";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 3; ++i)
        writeRun(folder, i, "dump");
    std::ofstream(folder + "log_fffff.txt") << "a run that did not crash";
    EXPECT_TRUE(hasCrashDumps(folder));
    // The returned list is compared in order as well as content: runs from oldest to newest, and
    // within a run the dump, then the main log, then the thread log.
    const std::vector<std::string> moved = collectCrashFiles(folder);
    const std::string archive = folder + "archive/";
    const std::vector<std::string> expected = {
        archive + runName(0) + " 0.1.0.0.dmp",
        archive + runName(0) + ".txt",
        archive + runName(0) + "_vnt_thread_7.txt",
        archive + runName(1) + " 0.1.0.0.dmp",
        archive + runName(1) + ".txt",
        archive + runName(1) + "_vnt_thread_7.txt",
        archive + runName(2) + " 0.1.0.0.dmp",
        archive + runName(2) + ".txt",
        archive + runName(2) + "_vnt_thread_7.txt",
    };
    EXPECT_EQ(moved, expected);
    for (const std::string& path : expected)
        EXPECT_TRUE(exists(path)) << path;
    EXPECT_FALSE(hasCrashDumps(folder));
    // A log whose run left no dump is not collected and stays where it was.
    EXPECT_TRUE(exists(folder + "log_fffff.txt"));
}

// Member order matters: folder is built from temp.path, so temp has to be declared before it. The
// server answers each request with the same "OK" and keeps the requests for the tests to read. The
// logs folder is created in the constructor body, once folder has its value.
class ErrorUploaderTest : public testing::Test {
protected:
    ErrorUploaderTest()
        : server([](const HttpRequest&, int) {
              HttpResponse response;
              response.body = "OK";
              return response;
          }) {
        testing_support::trustLoopback();
        std::filesystem::create_directories(folder);
    }

    // Polls every 20 ms for up to 60 seconds and returns whatever has arrived, which may be fewer
    // than count. Callers therefore assert the size before they index into the result.
    std::vector<HttpRequest> waitForRequests(std::size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (server.requests().size() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return server.requests();
    }

    testing_support::TempFolder temp;
    std::string folder = temp.path + "/logs/";
    LoopbackHttpServer server;
};

TEST_F(ErrorUploaderTest, SendsTheLastTwelveFilesGzippedWithTheirNamesOnly) {
    // Five runs make fifteen files: only the last twelve are sent.
    for (int i = 0; i < 5; ++i)
        writeRun(folder, i, "dump bytes " + std::to_string(i));
    std::vector<std::string> collected;
    {
        // The inner scope destroys the uploader before the archive is looked at.
        ErrorUploader uploader;
        uploader.uploadErrorFiles(folder, server.url("/Error/Dmp.ashx"));
        const std::vector<HttpRequest> requests = waitForRequests(12);
        ASSERT_EQ(requests.size(), 12u);
        // The first sent file is run 1's dump: run 0's three files are cut.
        // The address names the file, never the folder it lies in.
        EXPECT_EQ(requests[0].method, "POST");
        // For run 1 the expected query ends in log_a0001%200.1.0.0.dmp: the blank is encoded and
        // no folder appears.
        EXPECT_EQ(requests[0].target, "/Error/Dmp.ashx?filename=" + encoded(runName(1) + " 0.1.0.0.dmp"));
        EXPECT_EQ(testing_support::gunzipText(requests[0].body), "dump bytes 1");
        // The remaining requests keep the collected order: 15 files less the first 3 leave runs 1
        // to 4, so index 1 is run 1's main log and the last is run 4's thread log.
        EXPECT_EQ(testing_support::gunzipText(requests[1].body), "main log 1");
        EXPECT_EQ(requests.back().target, "/Error/Dmp.ashx?filename=" + runName(4) + "_vnt_thread_7.txt");
        // The server records a request before the uploader has necessarily dealt with the answer,
        // so twelve recorded requests do not yet mean that it is done. This second wait covers the
        // gap.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (uploader.isUploading() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(uploader.isUploading());
    }
    // Every file stays in the archive, the five cut ones too.
    EXPECT_TRUE(exists(folder + "archive/" + runName(0) + " 0.1.0.0.dmp"));
    EXPECT_FALSE(hasCrashDumps(folder));
}

TEST_F(ErrorUploaderTest, AnEmptyFileIsSentAsEmptyMarker) {
    // Opening the stream and writing nothing leaves a file of zero bytes.
    std::ofstream(folder + "log_00001 0.1.0.0.dmp");
    ErrorUploader uploader;
    uploader.uploadErrorFiles(folder, server.url("/Error/Dmp.ashx"));
    const std::vector<HttpRequest> requests = waitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    // The marker text stands in for the missing contents and is gzipped like any other body.
    EXPECT_EQ(testing_support::gunzipText(requests[0].body), "Empty!!!");
}

TEST_F(ErrorUploaderTest, AFailingPostDropsTheFileAndGoesOn) {
    // One run makes three files, so the uploader has to get past several failed posts before it
    // reports that it is idle.
    writeRun(folder, 0, "dump");
    ErrorUploader uploader;
    // Nothing listens on port 1: each post fails and is printed.
    uploader.uploadErrorFiles(folder, "http://127.0.0.1:1/Error/Dmp.ashx");
    // Without the deadline, an uploader stuck on a failed post would hang the test; with it, the
    // check below fails instead.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (uploader.isUploading() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(uploader.isUploading());
}

}  // namespace
}  // namespace VNT
