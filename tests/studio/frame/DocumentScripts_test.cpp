/*
 * Runs Lua given as a text, a file, an HTTP address and a command line, and checks the returned
 * flag or the printed lines. The fixture creates a DataModel ahead of the test body and closes it
 * afterwards. Where a test needs to see what a script printed, it declares an Output first, which
 * collects StandardOut messages as they arrive and unregisters before the model is closed.
 */
#include "studio/frame/DocumentScripts.h"

#include "core/StandardOut.h"
#include "world/model/DataModel.h"

#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace VNT {
namespace {

std::string writeFile(const std::string& name, const std::string& text) {
    const std::string path = std::string(std::getenv("HOME")) + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Printed lines and errors are kept apart, in arrival order; other message types are dropped. The
// destructor has to unregister, since the singleton outlives the test and would otherwise be left
// with a listener that no longer exists.
struct Output : Listener<StandardOut, StandardOutMessage> {
    std::vector<std::string> lines;
    std::vector<std::string> errors;
    Output() { StandardOut::singleton()->addListener(this); }
    ~Output() { StandardOut::singleton()->removeListener(this); }
    void onEvent(StandardOut*, const StandardOutMessage& m) override {
        if (m.type == MessageType::Output)
            lines.push_back(m.message);
        if (m.type == MessageType::Error)
            errors.push_back(m.message);
    }
};

class DocumentScripts : public testing::Test {
protected:
    void TearDown() override { DataModel::close(game, true); }
    std::shared_ptr<DataModel> game = DataModel::create(false);
};

TEST_F(DocumentScripts, FilesAreReadWholeWhateverTheirSize) {
    for (std::size_t size :
         {std::size_t(0), std::size_t(4095), std::size_t(2 * 4095), std::size_t(2 * 4095 + 1), std::size_t(10000)}) {
        // Every seventh character is a letter that depends on its position, so a repeated or
        // misplaced block shows. Offset 0 holds 'a', while offset 4095, also a multiple of 7,
        // holds 'a' + 13 = 'n'.
        std::string text(size, 'x');
        for (std::size_t i = 0; i < size; i += 7)
            text[i] = static_cast<char>('a' + i % 26);
        EXPECT_EQ(readScriptFile(writeFile("sized.lua", text)), text) << size;
    }
    // The second argument is a size limit in bytes: 100 bytes against a limit of 99 throw instead
    // of being cut.
    EXPECT_THROW(readScriptFile(writeFile("big.lua", std::string(100, 'x')), 99), std::runtime_error);
    EXPECT_THROW(readScriptFile(std::string(std::getenv("HOME")) + "/missing.lua"), std::runtime_error);
}

TEST_F(DocumentScripts, RunsFilesAndTextsReportingFailureAsFalse) {
    Output out;
    EXPECT_TRUE(runDocumentScriptFile(game, writeFile("empty.lua", "")));
    EXPECT_TRUE(runDocumentScriptFile(game, writeFile("hello.lua", "print('from file')")));
    EXPECT_TRUE(runDocumentScript(game, "print('from text')"));
    // The first text does not compile, the second compiles and fails while running; both give
    // false.
    EXPECT_FALSE(runDocumentScript(game, "this is not lua"));
    EXPECT_FALSE(runDocumentScript(game, "error('stops')"));
    EXPECT_FALSE(runDocumentScriptFile(game, std::string(std::getenv("HOME")) + "/missing.lua"));
    EXPECT_FALSE(runDocumentScript(nullptr, "print('x')"));
    EXPECT_NE(std::find(out.lines.begin(), out.lines.end(), "from file"), out.lines.end());
    EXPECT_NE(std::find(out.lines.begin(), out.lines.end(), "from text"), out.lines.end());
}

TEST_F(DocumentScripts, CommandBoxEchoesAndSurvivesErrors) {
    Output out;
    executeCommandLine(game, "this is not lua");
    executeCommandLine(game, "print('still here')");
    // Two echoes and one printed line make three. The check stops the test here, because lines[0]
    // and back() need a filled vector.
    ASSERT_GE(out.lines.size(), 3u);
    EXPECT_EQ(out.lines[0], "> this is not lua");
    EXPECT_NE(std::find(out.lines.begin(), out.lines.end(), "> print('still here')"), out.lines.end());
    EXPECT_EQ(out.lines.back(), "still here");
}

TEST_F(DocumentScripts, ScriptsAtHttpAddressesAreFetchedAndRun) {
    testing_support::trustLoopback();
    testing_support::LoopbackHttpServer server([](const testing_support::HttpRequest& request, int) {
        testing_support::HttpResponse response;
        if (request.target == "/hello.lua")
            response.body = "print('fetched')";
        else
            response.status = 404, response.reason = "Not Found";
        return response;
    });
    const std::string base = server.url("");
    Output out;
    EXPECT_TRUE(runDocumentScriptFile(game, base + "/hello.lua"));
    EXPECT_FALSE(runDocumentScriptFile(game, base + "/missing.lua"));
    executeCommandLine(game, base + "/hello.lua");
    // The echo shows the address, not the script.
    EXPECT_NE(std::find(out.lines.begin(), out.lines.end(), "> " + base + "/hello.lua"), out.lines.end());
    // One run comes from runDocumentScriptFile and one from the command line; the 404 answer adds
    // none.
    EXPECT_EQ(std::count(out.lines.begin(), out.lines.end(), "fetched"), 2);
}

}  // namespace
}  // namespace VNT
