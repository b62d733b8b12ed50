/*
 * Checks the life of the log files of one run, from their naming to their filing. A manager
 * registers itself as the provider of logs for standard output, gives each logging thread its own
 * file, and moves a finished file to "archive" or "error". Several tests therefore keep the
 * manager in an inner block and look at the folders once it is gone. Temporary user folders are
 * set up before the manager and outlive it, so its closing work still finds them. The remaining
 * tests cover pruning, an unusable folder, and the reports of the math library and the runtime.
 */
#include "logs/LogManager.h"

#include "core/Guid.h"
#include "core/Log.h"
#include "core/StandardOut.h"
#include "core/worker_thread.h"
#include "platform/win/CRuntime.h"
#include "platform/win/Threads.h"
#include "support/TempFolder.h"

#include "V3D/Assertions.h"
#include "V3D/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <regex>
#include <set>
#include <thread>

using testing_support::readLines;
using testing_support::TempUserFolders;
using VNT::MessageType;
using VNT::StandardOut;
namespace fs = std::filesystem;

namespace {

// Ends in a slash, as the callers append file and folder names directly.
std::string logsOf(const TempUserFolders& folders) { return folders.root.path + "/data/Vantor/logs/"; }

// Skips the "VNT" of the run id and takes the first five hex digits: "VNT0A1B2C..." gives
// "log_0A1B2".
std::string prefixOf(const MainLogManager& manager) { return "log_" + manager.getRunId().substr(3, 5); }

// The pattern must cover the whole line, so stray text before or after it fails the check.
bool matches(const std::string& line, const std::string& pattern) {
    return std::regex_match(line, std::regex(pattern));
}

// Both patterns end in a space. Only the opening and closing lines of a log carry the date; the
// lines between have just the time.
const std::string date = "\\d{2}\\.\\d{2}\\.\\d{4} ", timeOfDay = "\\d{2}:\\d{2}:\\d{2}\\.\\d{3} ";

// Gives an empty set for a folder that does not exist, where the directory iterator would throw.
// Subfolders and their contents are left out.
std::set<std::string> filesIn(const std::string& folder) {
    std::set<std::string> names;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

TEST(LogManager, RunIdAndFileNames) {
    TempUserFolders folders;
    MainLogManager manager("Vantor");
    const std::string& runId = manager.getRunId();
    EXPECT_TRUE(matches(runId, "VNT[0-9A-F]{32}")) << runId;
    const std::string base = logsOf(folders) + prefixOf(manager);
    EXPECT_EQ(manager.logFileName(), base + ".txt");
    // The suffix is joined on without a separator, so a caller who wants an underscore must pass
    // it, as the next line does.
    EXPECT_EQ(manager.makeLogFileName("gfx"), base + "gfx.txt");
    EXPECT_EQ(manager.makeLogFileName("_V3D"), base + "_V3D.txt");
    EXPECT_EQ(MainLogManager::logsFolder(), logsOf(folders));
    EXPECT_EQ(MainLogManager::mainLogManager(), &manager);
    EXPECT_EQ(StandardOut::getLogProvider(), &manager);
    EXPECT_NE(VNT::Guid::makeScopeText(), runId);
}

// The thread that made the manager writes the main log; any other thread
// its own log, which is filed into "archive" when the thread ends.
TEST(LogManager, MainAndThreadLogs) {
    TempUserFolders folders;
    std::string threadLog, archived, mainName;
    {
        // Leaving this block destroys the manager, which closes and files the main log for the
        // checks further down.
        MainLogManager manager("Vantor");
        mainName = prefixOf(manager) + ".txt";
        StandardOut::singleton()->print(MessageType::Info, "main thread %d", 1);
        StandardOut::singleton()->print(MessageType::Output, "never logged");

        std::uint32_t id = 0;
        // Set once the worker has printed its line. The wait shows that the work was done; the
        // join below is still needed, since the log is filed only when the thread ends.
        std::promise<void> worked;
        VNT::worker_thread worker(
            [&] {
                id = win::GetCurrentThreadId();
                // provideLog answers for the calling thread, so the path has to be asked for in
                // here. The thread id is taken here too, as it is part of the file name.
                threadLog = MainLogManager::mainLogManager()->provideLog()->getPath();
                StandardOut::singleton()->print(MessageType::Warning, "content slow");
                worked.set_value();
                // Ends the worker after one pass; setting the promise a second time would throw.
                return VNT::worker_thread::done;
            },
            "vnt_content");
        worked.get_future().wait();
        worker.join();

        const std::string threadFile = prefixOf(manager) + "_vnt_content_" + std::to_string(id) + ".txt";
        EXPECT_EQ(threadLog, logsOf(folders) + threadFile);
        archived = logsOf(folders) + "archive/" + threadFile;
        EXPECT_FALSE(fs::exists(threadLog));

        const std::vector<std::string> mainLines = readLines(logsOf(folders) + mainName);
        // The header and the Info line. A third line would mean that the Output message had been
        // logged.
        ASSERT_EQ(mainLines.size(), 2u);
        EXPECT_TRUE(matches(mainLines[0], date + timeOfDay + "Log \"Vantor\"")) << mainLines[0];
        // The ten spaces fill the column where " Warning: " and " Error:   " stand, so message
        // texts line up whatever their type.
        EXPECT_TRUE(matches(mainLines[1], timeOfDay + "          main thread 1")) << mainLines[1];
    }
    const std::vector<std::string> lines = readLines(archived);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(matches(lines[0], date + timeOfDay + "Log \"vnt_content\"")) << lines[0];
    EXPECT_TRUE(matches(lines[1], timeOfDay + " Warning: content slow")) << lines[1];
    EXPECT_TRUE(matches(lines[2], date + timeOfDay + "End Log")) << lines[2];

    // The main log is filed when the manager goes, and the manager withdraws.
    EXPECT_FALSE(fs::exists(logsOf(folders) + mainName));
    const std::vector<std::string> mainLines = readLines(logsOf(folders) + "archive/" + mainName);
    // The log had two lines while it was open; closing it added "End Log".
    ASSERT_EQ(mainLines.size(), 3u);
    EXPECT_TRUE(matches(mainLines[2], date + timeOfDay + "End Log")) << mainLines[2];
    // Logs hold paths and script output, as dumps do: only their owner may
    // read them, whatever the process's umask.
    const std::string libraryLog = mainName.substr(0, mainName.size() - 4) + "_V3D.txt";
    for (const std::string& path :
         {archived, logsOf(folders) + "archive/" + mainName, logsOf(folders) + "archive/" + libraryLog})
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << path;
    EXPECT_EQ(MainLogManager::mainLogManager(), nullptr);
    EXPECT_EQ(StandardOut::getLogProvider(), nullptr);
}

TEST(LogManager, AnUnnamedThreadLogsAsVntThread) {
    TempUserFolders folders;
    MainLogManager manager("Vantor");
    std::uint32_t id = 0;
    std::thread([&] {
        id = win::GetCurrentThreadId();
        StandardOut::singleton()->print(MessageType::Error, "from a plain thread");
    }).join();
    // A thread without a name of its own gets "vnt_thread" in its place. The file can be read at
    // once, because it is filed before the join returns.
    const std::string name = prefixOf(manager) + "_vnt_thread_" + std::to_string(id) + ".txt";
    const std::vector<std::string> lines = readLines(logsOf(folders) + "archive/" + name);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(matches(lines[1], timeOfDay + " Error:   from a plain thread")) << lines[1];
    // A thread that never logs leaves no file.
    std::thread([] {}).join();
    // The one file is that of the first thread. The main log is not in "archive" yet, as the
    // manager is still alive.
    EXPECT_EQ(filesIn(logsOf(folders) + "archive").size(), 1u);
}

TEST(LogManager, ALogOfSeverityTwoIsFiledAsAnError) {
    TempUserFolders folders;
    std::string name;
    {
        MainLogManager manager("Vantor");
        name = prefixOf(manager) + ".txt";
        // The severity is set while the log is open and decides where it goes when the manager
        // closes it.
        manager.getLog()->setSeverity(2);
    }
    EXPECT_TRUE(fs::exists(logsOf(folders) + "error/" + name));
    EXPECT_FALSE(fs::exists(logsOf(folders) + "archive/" + name));
}

TEST(LogManager, PruningKeepsTheNewest32OfEachFolder) {
    TempUserFolders folders;
    const std::string logs = logsOf(folders);
    struct Case {
        std::string folder;
        int files;
    };
    // The empty name is the logs folder itself. The rows lie well above the limit of 32, one above
    // it, and below it.
    const Case cases[] = {{"", 40}, {"error/", 33}, {"archive/", 5}};
    for (const Case& c : cases) {
        fs::create_directories(logs + c.folder);
        for (int i = 0; i < c.files; ++i) {
            // Counting from 100 keeps the numbers at three digits, so the names sort in the order
            // in which the files were made.
            std::ofstream(logs + c.folder + "old" + std::to_string(100 + i) + ".txt") << i;
            // Spaces out the write times, so that the files have a clear order of age.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // A folder among the logs must survive the pruning, which is for files.
    fs::create_directories(logs + "keep_this_folder");
    MainLogManager manager("Vantor");
    for (const Case& c : cases) {
        // The new run's own files (its library log) come after the pruning.
        std::set<std::string> left = filesIn(logs + c.folder);
        // Drops the names that do not begin with "old". erase returns the next position, so the
        // loop advances by one of the two branches and never uses an erased iterator.
        for (auto it = left.begin(); it != left.end();)
            it = it->rfind("old", 0) == 0 ? std::next(it) : left.erase(it);
        // With 40 files 32 stay, so i from 8 up survives: old108 to old139. With 33 only old100
        // goes, and with 5 nothing does.
        const int kept = std::min(c.files, 32);
        EXPECT_EQ(static_cast<int>(left.size()), kept) << c.folder;
        // The oldest ones went.
        for (int i = 0; i < c.files; ++i)
            EXPECT_EQ(left.count("old" + std::to_string(100 + i) + ".txt"), i >= c.files - kept ? 1u : 0u)
                << c.folder << i;
    }
    EXPECT_TRUE(fs::is_directory(logs + "keep_this_folder"));
}

TEST(LogManager, MovingOntoAnExistingFileDeletesTheLog) {
    TempUserFolders folders;
    // An output stream does not create folders, so the writes below rely on the logs folder being
    // there once logsFolder() has answered.
    const std::string logs = MainLogManager::logsFolder();
    std::ofstream(logs + "a.txt") << "new";
    fs::create_directories(logs + "archive");
    std::ofstream(logs + "archive/a.txt") << "old";
    // The file already in "archive" wins: it keeps its "old" text, the moved log is deleted, and
    // the path returned is the same as for a move that succeeded.
    EXPECT_EQ(LogManager::moveToFolder(logs + "a.txt", "archive/"), logs + "archive/a.txt");
    EXPECT_FALSE(fs::exists(logs + "a.txt"));
    EXPECT_EQ(readLines(logs + "archive/a.txt"), std::vector<std::string>{"old"});

    // With no file in the way the content moves along. The test does not make "error" itself; the
    // caller need not prepare it.
    std::ofstream(logs + "b.txt") << "b";
    EXPECT_EQ(LogManager::moveToFolder(logs + "b.txt", "error/"), logs + "error/b.txt");
    EXPECT_EQ(readLines(logs + "error/b.txt"), std::vector<std::string>{"b"});
}

TEST(LogManager, NoLogsWhenTheFolderIsUnavailable) {
    TempUserFolders folders;
    fs::create_directories(folders.root.path + "/data/Vantor");
    // A plain file under the folder's name keeps the folder from being created.
    std::ofstream(folders.root.path + "/data/Vantor/logs") << "a file in the way";
    MainLogManager manager("Vantor");
    EXPECT_EQ(manager.logFileName(), "");
    EXPECT_EQ(manager.provideLog(), nullptr);
    StandardOut::singleton()->print(MessageType::Error, "goes nowhere");
    // A non-null start value, never dereferenced, so that the null found afterwards must have come
    // from provideLog.
    VNT::Log* threadLog = reinterpret_cast<VNT::Log*>(1);
    std::thread([&] { threadLog = manager.provideLog(); }).join();
    EXPECT_EQ(threadLog, nullptr);
}

namespace {

// Keeps copies of the messages without a lock, so it suits tests that print from their own thread
// only.
struct Collector : VNT::Listener<StandardOut, VNT::StandardOutMessage> {
    std::vector<VNT::StandardOutMessage> messages;
    void onEvent(StandardOut*, const VNT::StandardOutMessage& m) override { messages.push_back(m); }
};

}  // namespace

TEST(LogManager, ReportedMessagesByKind) {
    Collector collector;
    StandardOut::singleton()->addListener(&collector);
    struct Case {
        int kind;
        bool printed;
        MessageType type;
    };
    // Kinds 0, 4 and 8 print as Info, 1 and 16 as Error, and the rest print nothing; the type in
    // those last rows is not compared.
    const Case cases[] = {{0, true, MessageType::Info},    {4, true, MessageType::Info},
                          {8, true, MessageType::Info},    {1, true, MessageType::Error},
                          {16, true, MessageType::Error},  {2, false, MessageType::Output},
                          {3, false, MessageType::Output}, {32, false, MessageType::Output}};
    for (const Case& c : cases) {
        collector.messages.clear();
        // The percent signs must come through untouched: the text is a message and not a format
        // string, and "%s" has no argument here.
        MainLogManager::reportMessage(c.kind, "50% done %s");
        ASSERT_EQ(collector.messages.size(), c.printed ? 1u : 0u) << c.kind;
        if (c.printed) {
            EXPECT_EQ(collector.messages[0].type, c.type) << c.kind;
            EXPECT_EQ(collector.messages[0].message, "50% done %s") << c.kind;
        }
    }
    // The collector is a local, so it has to leave the singleton's listeners before it is
    // destroyed.
    StandardOut::singleton()->removeListener(&collector);
}

TEST(LogManager, FailedCheckTexts) {
    EXPECT_EQ(MainLogManager::assertionText("x > 0", "x must be positive", "Vector3.cpp", 42),
              "Assertion failed: x > 0\n\nMessage: x must be positive\n\nVector3.cpp(42)");
    // An empty message drops the whole message block, and the file name then follows after a
    // single line break. A null message does the same below.
    EXPECT_EQ(MainLogManager::assertionText("x > 0", "", "Vector3.cpp", 42),
              "Assertion failed: x > 0\nVector3.cpp(42)");
    EXPECT_EQ(MainLogManager::failureText("ptr", "no memory", "System.cpp", 7),
              "V3D Error: ptr\n\nMessage: no memory\n\nSystem.cpp(7)");
    EXPECT_EQ(MainLogManager::failureText("ptr", nullptr, "System.cpp", 7), "V3D Error: ptr\nSystem.cpp(7)");
}

// The manager opens the math library's log of the run, which becomes the
// library's common log, and routes the library's failed checks into the
// engine's logs: an assertion goes on as a warning, a failure ends the
// process after logging.
TEST(LogManager, LibraryLogAndCheckHooks) {
    TempUserFolders folders;
    std::string libraryName, mainName;
    {
        MainLogManager manager("Vantor");
        libraryName = prefixOf(manager) + "_V3D.txt";
        mainName = prefixOf(manager) + ".txt";
        EXPECT_EQ(V3D::Log::commonFileName(), logsOf(folders) + libraryName);

        bool ignoreAlways = false;
        EXPECT_FALSE(V3D::assertionHook()("x > 0", "must be positive", "Thing.cpp", 12, ignoreAlways, false));
        // The report spans several lines, and only the first has the time and the "Warning:" mark,
        // so the count is a lower bound and just that line is matched.
        const std::vector<std::string> lines = readLines(logsOf(folders) + mainName);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_TRUE(matches(lines[1], timeOfDay + " Warning: Assertion failed: x > 0")) << lines[1];

        // The failure runs in a child process, so this one lives on to check the filing. The empty
        // pattern accepts any output; only the death counts.
        EXPECT_DEATH(V3D::failureHook()("false", "", "Thing.cpp", 7, ignoreAlways, false), "");
    }
    EXPECT_FALSE(fs::exists(logsOf(folders) + libraryName));
    EXPECT_TRUE(fs::exists(logsOf(folders) + "archive/" + libraryName));
}

namespace {

// Echoes standard output on standard error, where a death test reads it.
struct EchoToStderr : VNT::Listener<StandardOut, VNT::StandardOutMessage> {
    void onEvent(StandardOut*, const VNT::StandardOutMessage& message) override {
        // The number of the type goes in front, which lets the death test tell an error from other
        // messages by text alone.
        std::fprintf(stderr, "[%d] %s\n", static_cast<int>(message.type), message.message.c_str());
    }
};

// Meant to run inside a death test, as it does not come back. The listener is added there, so the
// parent process never gets it.
void callPureAndEcho() {
    static EchoToStderr echo;
    StandardOut::singleton()->addListener(&echo);
    // What the runtime's hook does on a pure virtual call.
    win::_purecall();
}

}  // namespace

// A pure virtual call is reported as an error through standard output (so
// into the log) and ends the process.
TEST(LogManager, PureCallsAreReportedAsErrorsAndEndTheProcess) {
    TempUserFolders folders;
    MainLogManager manager("Vantor");
    // A handler must be in place while the manager lives; the call below goes through it.
    EXPECT_NE(nullptr, win::_get_purecall_handler());
    // The pattern is searched for in the child's standard error. Its brackets are escaped to match
    // the echo's "[3]", the number of the Error type.
    EXPECT_DEATH(callPureAndEcho(), "\\[3\\] Pure Call Error");
}
