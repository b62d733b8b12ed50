/*
 * Tests the process-wide settings root and the items below it: how an item is made once and found
 * again, what saveState writes, how loadState fills existing items or creates new ones, and how
 * bad files and failed saves are reported. The item classes and their properties are registered by
 * objects at namespace scope, so they are known before a test runs. The fixture gives each test
 * its own settings folder. The root and its items outlive the tests, so the fixture also resets
 * the test item, and Messages collects what the root reports through StandardOut.
 */
#include "core/reflection/PropertyDescriptor.h"
#include "core/settings/DebugSettings.h"
#include "core/settings/GlobalSettings.h"
#include "core/settings/GlobalSettingsItem.h"
#include "core/StandardOut.h"

#include "support/FileSizeLimit.h"
#include "support/PathKinds.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

namespace VNT {
namespace {

// A settings item of the tests, with a text, a number and a reference.
extern const char sTestSettings[] = "TestSettings";

// The class hands itself and its name to the base as template arguments. A string literal cannot
// be a template argument, which is why the name is an array of its own.
class TestSettings : public GlobalSettingsItem<TestSettings, sTestSettings> {
public:
    std::string text = "default";
    int number = 1;
    // The target is held weakly, so the item does not keep it alive and this returns null once it
    // is gone. The temporary owner made by lock() ends with the statement, so the caller needs
    // another owner to go on using the pointer.
    Instance* getTarget() const { return target.lock().get(); }
    void setTarget(Instance* value) { target = shared_from(value); }
    std::weak_ptr<Instance> target;
};

// Made only by the test that loads it from a file.
extern const char sLateSettings[] = "TestLateSettings";
class LateSettings : public GlobalSettingsItem<LateSettings, sLateSettings> {
public:
    int number = 1;
};

// Made only outside the root, to see the record cleared.
extern const char sLooseSettings[] = "TestLooseSettings";
class LooseSettings : public GlobalSettingsItem<LooseSettings, sLooseSettings> {};

// The creators let loadState make an item from the class name in a file. A class name without one,
// such as NoSuchSettings below, is skipped.
const TestSettings::Creator testSettingsCreator;
const LateSettings::Creator lateSettingsCreator;
Reflection::BoundProp<LateSettings, int> propLateNumber("Number", "Data", &LateSettings::number, 5);
Reflection::BoundProp<TestSettings, std::string> propText("Text", "Data", &TestSettings::text, 5);
Reflection::BoundProp<TestSettings, int> propNumber("Number", "Data", &TestSettings::number, 5);
Reflection::RefPropDescriptor<TestSettings, Instance> propTarget("Target", "Data", &TestSettings::getTarget,
                                                                 &TestSettings::setTarget, 5);
// Without a setter the property is read-only. A file that gives a value for it makes loadState
// stop with "can't set value", which one of the tests below relies on.
Reflection::PropDescriptor<TestSettings, int> propVersion(
    "Version", "Data", [](const TestSettings*) { return 2; }, nullptr, 5);

// Listens for exactly as long as it lives, so the place where a test declares it decides which
// messages are counted; whatever happened earlier is not in the list.
struct Messages : Listener<StandardOut, StandardOutMessage> {
    std::vector<StandardOutMessage> list;
    Messages() { StandardOut::singleton()->addListener(this); }
    ~Messages() { StandardOut::singleton()->removeListener(this); }
    void onEvent(StandardOut*, const StandardOutMessage& m) override { list.push_back(m); }
};

// A file that cannot be opened gives an empty string, because the iterators are at the end from
// the start. A test that compares contents should first check that the text is not empty.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the text is complete on disk
// before the next loadState reads it.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Each test starts with the settings folder in a fresh temporary folder.
// The items live in the process-wide root: the test item gets its defaults
// back after each test.
class GlobalSettingsTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has left the test early, so a changed text, number, name or target
    // does not reach the next test. The diagnostics item is not covered: tests that change it
    // restore it themselves.
    void TearDown() override {
        TestSettings* item = TestSettings::singleton();
        item->text = "default";
        item->number = 1;
        item->setName("TestSettings");
        item->setTarget(nullptr);
    }

    // Must stay above root: members are initialised in the order of declaration, so the temporary
    // folders are in place before the root is asked for.
    testing_support::TempUserFolders folders;
    std::shared_ptr<GlobalSettings> root = GlobalSettings::singleton();
};

TEST_F(GlobalSettingsTest, RootAndFile) {
    EXPECT_EQ(root, GlobalSettings::singleton());
    EXPECT_EQ("Global Settings", root->getName());
    EXPECT_EQ("GlobalSettings", root->getClassName().toString());
    EXPECT_EQ(folders.root.path + "/data/Vantor/GlobalSettings7.xml", GlobalSettings::settingsFilePath());
    // Nothing has been saved in this test, so the folder has to exist before the first save.
    EXPECT_TRUE(std::filesystem::is_directory(folders.root.path + "/data/Vantor"));
}

TEST_F(GlobalSettingsTest, ItemsAreSingletons) {
    TestSettings* item = TestSettings::singleton();
    ASSERT_TRUE(item);
    EXPECT_EQ(item, TestSettings::singleton());
    EXPECT_EQ(root.get(), item->getParent());
    EXPECT_EQ("TestSettings", item->getName());
    // Written as a try block because the message is checked too, which EXPECT_THROW cannot do.
    // ADD_FAILURE covers the case where nothing is thrown.
    try {
        Creatable<Instance>::createInstance<TestSettings>();
        ADD_FAILURE() << "a second instance was made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("singleton TestSettings already exists", e.what());
    }
    // The refused construction must leave the record on the first item, not clear it or move it.
    EXPECT_EQ(item, TestSettings::singleton());

    // Makes sure the item exists. Otherwise the creation below could be the first one and succeed.
    DebugSettings::singleton();
    try {
        Creatable<Instance>::createInstance<DebugSettings>();
        ADD_FAILURE() << "a second diagnostics item was made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("singleton DebugSettings already exists", e.what());
    }
}

TEST_F(GlobalSettingsTest, AGoneItemMayBeMadeAgain) {
    auto loose = Creatable<Instance>::createInstance<LooseSettings>();
    EXPECT_EQ(loose.get(), LooseSettings::singleton()) << "the recorded item, even outside the root";
    EXPECT_THROW(Creatable<Instance>::createInstance<LooseSettings>(), std::runtime_error);
    // The item has no parent, so this is its last owner and the item is destroyed. That has to
    // clear the record, or the next creation would throw like the one above.
    loose.reset();
    auto again = Creatable<Instance>::createInstance<LooseSettings>();
    EXPECT_EQ(again.get(), LooseSettings::singleton());
}

TEST_F(GlobalSettingsTest, ItemsWelcomeOnlyItems) {
    TestSettings* item = TestSettings::singleton();
    auto plain = Creatable<Instance>::createInstance<Instance>();
    EXPECT_FALSE(item->canAddChild(plain.get()));
    EXPECT_TRUE(item->canAddChild(DebugSettings::singleton()));
}

TEST_F(GlobalSettingsTest, SaveAndLoadRoundTrip) {
    DebugSettings* debug = DebugSettings::singleton();
    TestSettings* item = TestSettings::singleton();
    // The angle brackets test the escaping both ways: the file must hold &lt;text&gt; and loading
    // must give the plain characters back.
    item->text = "saved <text>";
    item->number = 42;
    debug->setIoEnabled(true);
    root->saveState();

    const std::string file = readFile(GlobalSettings::settingsFilePath());
    EXPECT_EQ(0u, file.find("<vantor "));
    EXPECT_NE(std::string::npos, file.find("\t<Item class=\"TestSettings\" referent=\"VNT"));
    EXPECT_NE(std::string::npos, file.find("<string name=\"Text\">saved &lt;text&gt;</string>"));
    EXPECT_NE(std::string::npos, file.find("<Item class=\"DebugSettings\""));
    EXPECT_NE(std::string::npos, file.find("<string name=\"Name\">Diagnostics</string>"));
    // Saved although not shown; the profile is never saved.
    EXPECT_NE(std::string::npos, file.find("<bool name=\"ioEnabled\">true</bool>"));
    // VideoMemory and GfxCard are searched for with their quotes because the bare words also occur
    // in VideoMemoryOverride and GfxCardOverride. The short names CPU and RAM are quoted as well,
    // so that only a whole property name matches.
    for (const char* profile : {"ShaderModel", "\"VideoMemory\"", "CpuSpeed", "CpuCount", "OsPlatformId", "OsVer",
                                "SystemProductName", "GlVendor", "\"GfxCard\"", "\"CPU\"", "\"RAM\"", "Resolution"})
        EXPECT_EQ(std::string::npos, file.find(profile)) << profile;

    // Each value is changed so that a match after the load can come only from the file. The new
    // name also shows that the saved entry still finds its item when the names differ.
    item->text = "changed";
    item->number = 0;
    item->setName("Renamed");
    debug->setIoEnabled(false);
    root->loadState();
    EXPECT_EQ("saved <text>", item->text);
    EXPECT_EQ(42, item->number);
    EXPECT_EQ("TestSettings", item->getName());
    EXPECT_TRUE(debug->getIoEnabled());
    EXPECT_EQ(item, TestSettings::singleton()) << "the file fills the existing item";
    // The fixture resets only the test item, so the diagnostics item is restored here.
    debug->setIoEnabled(false);
}

TEST_F(GlobalSettingsTest, LoadingCreatesItemsOfRegisteredClassesAndSkipsOthers) {
    // The item must not be in the root yet, or the load would fill it instead of creating it.
    // Other tests should therefore leave LateSettings alone.
    ASSERT_FALSE(root->findServiceByName(LateSettings::className()));
    const std::size_t before = root->numChildren();
    // The unknown class comes first, so the item after it also shows that skipping a class does
    // not end the load.
    writeFile(GlobalSettings::settingsFilePath(),
              "<vantor version=\"4\">"
              "<Item class=\"NoSuchSettings\"><Properties><int name=\"Number\">9</int></Properties></Item>"
              "<Item class=\"TestLateSettings\"><Properties><int name=\"Number\">7</int>"
              "<string name=\"Name\">Loaded</string></Properties></Item>"
              "</vantor>");
    root->loadState();
    auto* item = dynamic_cast<LateSettings*>(root->findServiceByName(LateSettings::className()).get());
    ASSERT_TRUE(item);
    EXPECT_EQ(7, item->number);
    EXPECT_EQ("Loaded", item->getName());
    EXPECT_EQ(root.get(), item->getParent());
    // One more child for two entries in the file: the unknown class leaves nothing behind in the
    // root.
    EXPECT_EQ(before + 1, root->numChildren());
    // The constructor recorded it: the accessor finds it.
    EXPECT_EQ(item, LateSettings::singleton());
}

TEST_F(GlobalSettingsTest, MissingOrMalformedFilesAreReportedAsInfo) {
    TestSettings* item = TestSettings::singleton();
    // The third text breaks off after Number 5, yet the number stays 1, so nothing is merged until
    // the whole text has been parsed. The fourth is well formed: 5 is set, the read-only Version
    // stops the load, and 6 is not reached, which leaves 5.
    const struct {
        const char* content;  // null: no file
        const char* message;
        int numberAfter;
    } rows[] = {
        {nullptr, "Exception thrown in loadState TextXmlParser::parse empty file", 1},
        {"", "Exception thrown in loadState TextXmlParser::parse empty file", 1},
        {"<vantor version=\"4\"><Item class=\"TestSettings\"><Properties><int name=\"Number\">5</int>",
         "Exception thrown in loadState tag expected", 1},
        // What was merged before the failure stays merged.
        {"<vantor version=\"4\"><Item class=\"TestSettings\"><Properties><int name=\"Number\">5</int>"
         "<int name=\"Version\">3</int><int name=\"Number\">6</int></Properties></Item></vantor>",
         "Exception thrown in loadState can't set value", 5},
    };
    for (const auto& row : rows) {
        item->number = 1;
        // The result is ignored on purpose, as there may be no file to remove, for instance in the
        // first row.
        std::remove(GlobalSettings::settingsFilePath().c_str());
        if (row.content)
            writeFile(GlobalSettings::settingsFilePath(), row.content);
        // Made anew for each row, so the count of one message below belongs to this load alone.
        Messages messages;
        root->loadState();
        EXPECT_EQ(row.numberAfter, item->number) << (row.content ? row.content : "(no file)");
        ASSERT_EQ(1u, messages.list.size());
        EXPECT_EQ(MessageType::Info, messages.list[0].type);
        EXPECT_EQ(row.message, messages.list[0].message);
    }
}

// Whatever stands where the settings file belongs, loading goes on at
// once: only a regular file is read, and the rest is left where it is.
TEST_F(GlobalSettingsTest, OnlyARegularFileIsReadAsTheSettings) {
    TestSettings* item = TestSettings::singleton();
    const std::string path = GlobalSettings::settingsFilePath();
    for (const auto& c : testing_support::kPathKinds) {
        item->number = 1;
        // Clears whatever the previous round left, a folder included. A symbolic link is removed
        // without following it, so the FIFO behind it has to be removed separately.
        std::filesystem::remove_all(path);
        std::filesystem::remove(path + ".fifo");
        testing_support::makePathOfKind(path, c.kind,
                                        "<vantor version=\"4\"><Item class=\"TestSettings\"><Properties>"
                                        "<int name=\"Number\">5</int></Properties></Item></vantor>");
        // Opening a FIFO for reading normally waits for a writer, so the load runs under a check
        // that it returns. For a link the check is given the FIFO behind it and not the link.
        const bool returned = testing_support::returnsWithoutWaiting(
            c.kind == testing_support::PathKind::LinkToFifo ? path + ".fifo" : path, [&] { root->loadState(); });
        ASSERT_TRUE(returned) << c.what;
        // The number starts at 1 and the content says 5, so it tells whether the file was read.
        EXPECT_EQ(item->number, c.read ? 5 : 1) << c.what;
    }
    std::filesystem::remove_all(path);
    std::filesystem::remove(path + ".fifo");
}

TEST_F(GlobalSettingsTest, ReferencesAreNotRestored) {
    TestSettings* item = TestSettings::singleton();
    // Owned here for the whole test. The item holds it only weakly, so a null target after a load
    // can come only from the load.
    auto target = Creatable<Instance>::createInstance<Instance>();
    const std::string head = "<vantor version=\"4\"><Item class=\"TestSettings\"><Properties>";
    const std::string tail = "</Properties></Item></vantor>";
    // A referent such as VNT3 and the word nil both leave the target as it was; only null clears
    // it.
    const struct {
        const char* value;
        bool keeps;
    } rows[] = {{"VNT3", true}, {"nil", true}, {"null", false}};
    for (const auto& row : rows) {
        item->setTarget(target.get());
        writeFile(GlobalSettings::settingsFilePath(), head + "<Ref name=\"Target\">" + row.value + "</Ref>" + tail);
        root->loadState();
        EXPECT_EQ(row.keeps ? target.get() : nullptr, item->getTarget()) << row.value;
    }
}

TEST_F(GlobalSettingsTest, RemoveSettingsFile) {
    TestSettings* item = TestSettings::singleton();
    item->number = 3;
    root->saveState();
    ASSERT_TRUE(std::filesystem::exists(GlobalSettings::settingsFilePath()));
    root->removeSettingsFile();
    EXPECT_FALSE(std::filesystem::exists(GlobalSettings::settingsFilePath()));
    EXPECT_EQ(3, item->number);
    // The next start finds no file and keeps the defaults.
    Messages messages;
    root->loadState();
    // Without a file the load leaves memory as it is, so the number is still 3 and not the default
    // 1.
    EXPECT_EQ(3, item->number);
    ASSERT_EQ(1u, messages.list.size());
    EXPECT_EQ("Exception thrown in loadState TextXmlParser::parse empty file", messages.list[0].message);
}

TEST_F(GlobalSettingsTest, AFailedSaveKeepsTheOldFileAndIsReported) {
    TestSettings* item = TestSettings::singleton();
    item->number = 11;
    root->saveState();
    const std::string path = GlobalSettings::settingsFilePath();
    const std::string saved = readFile(path);
    ASSERT_FALSE(saved.empty());
    item->number = 12;
    // The limit below is the size of the old file plus 100 bytes. These 4096 characters take the
    // new file well past it, so the save fails part-way.
    item->text = std::string(4096, 'x');
    Messages messages;
    {
        // The disk fills up half-way through the new file.
        testing_support::FileSizeLimit full(saved.size() + 100);
        root->saveState();
    }
    ASSERT_EQ(1u, messages.list.size());
    EXPECT_EQ(MessageType::Error, messages.list[0].type);
    EXPECT_EQ("Unable to save the settings to " + path, messages.list[0].message);
    EXPECT_EQ(saved, readFile(path));
    // The old text surviving is not enough: a partly written file under another name would fail
    // here, whatever it was called.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        EXPECT_EQ(entry.path().filename(), "GlobalSettings7.xml") << "no temporary file is left behind";
}

TEST_F(GlobalSettingsTest, ThreadsSavingAtOnceAllSucceed) {
    TestSettings::singleton()->number = 21;
    // Collects any failure reported during the 100 saves, 25 on each of four threads. The list is
    // read only after the threads have been joined.
    Messages messages;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < 25; ++i)
                root->saveState();
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const StandardOutMessage& m : messages.list)
        ADD_FAILURE() << m.message;
    // The brackets match the end of one tag and the start of the next, so 21 has to be a complete
    // value in the file.
    EXPECT_NE(std::string::npos, readFile(GlobalSettings::settingsFilePath()).find(">21<"));
}

}  // namespace
}  // namespace VNT
