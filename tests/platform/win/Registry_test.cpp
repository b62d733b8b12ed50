/*
 * Exercises a registry API whose contents live in one text file below the user's configuration
 * folder. A typical test writes through the Reg functions or puts a file in place by hand, reads
 * back through the API, and compares the result codes, bytes, file text and warnings on the
 * standard error. The fixture gives each test its own temporary folders, so tests share no stored
 * keys. The processor and BIOS keys come from a separate source description held outside the
 * fixture, which has to be reset after each test. Later tests cover damaged files, size limits,
 * file kinds, threads and processes.
 */
#include "platform/win/Registry.h"

#include "support/PathKinds.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace registry_test {

using namespace win;
using testing_support::readLines;
using testing_support::ScopedEnv;
using testing_support::TempFolder;
using testing_support::TempUserFolders;

namespace {

// Three names deep, so creating it on an empty registry also has to create two parents.
const char* const kProductKey = "Software\\VANTOR Corporation\\Vantor";

using Bytes = std::vector<BYTE>;

// Gives the lowest byte first, the order in which the tests expect a REG_DWORD to be stored: 10
// becomes 0a 00 00 00. The BYTE casts cut each shifted value to its low eight bits.
Bytes dwordBytes(DWORD value) { return {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)}; }

// Appends the terminating zero that counts as part of a REG_SZ value's data, so "abcdef" takes 7
// bytes and the empty string takes 1. Cases that need an unterminated string build their Bytes
// directly.
Bytes stringBytes(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// Creates missing parent folders first, since opening a stream does not. Binary mode keeps
// carriage returns and zero bytes as given. The stream is a temporary, so the file is flushed and
// closed before the function returns and can be read at once. An existing file is replaced.
void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class RegistryTest : public ::testing::Test {
protected:
    // The hardware sources are set through a free function and outlive the fixture object. Going
    // back to the default sources keeps a test that redirected them from affecting the tests that
    // run after it in the same process.
    void TearDown() override { setRegistryHardwareSources(RegistryHardwareSources()); }

    // Opens the key, creating it if needed; the caller closes the handle. It uses EXPECT because a
    // fatal gtest assertion cannot stand in a function that returns a value, so a test goes on
    // after a failure here.
    HKEY create(HKEY root, const char* path, REGSAM rights = KEY_ALL_ACCESS) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, rights, nullptr, &key, nullptr),
                  ERROR_SUCCESS)
            << path;
        return key;
    }

    // Opens the key, writes one value and closes the key again, so each call is a complete change
    // of its own. The fatal assertion leaves only this helper, not the test that called it.
    void set(HKEY root, const char* path, const char* name, DWORD type, const Bytes& data) {
        HKEY key = create(root, path);
        ASSERT_EQ(RegSetValueEx(key, name, 0, type, data.data(), DWORD(data.size())), ERROR_SUCCESS) << name;
        RegCloseKey(key);
    }

    // Opens the key for reading and reads one value; the result code of the
    // first call that fails.
    LONG query(HKEY root, const char* path, const char* name, DWORD& type, Bytes& data) {
        // Reads in two steps: the first call passes no buffer and learns the type and size, the
        // second fetches the bytes. If the key does not open or the value is absent, data keeps
        // what the caller had in it, so callers look at the result code first.
        HKEY key = nullptr;
        if (const LONG error = RegOpenKeyEx(root, path, 0, KEY_READ, &key))
            return error;
        DWORD size = 0;
        LONG error = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size);
        if (error == ERROR_SUCCESS) {
            // Filling with 0xCD makes bytes that the call reports but does not write show up as a
            // mismatch, where zeros could pass for real data.
            data.assign(size, 0xCD);
            error = RegQueryValueEx(key, name, nullptr, &type, data.data(), &size);
            // Follows the size the second call reported, so a wrong size there fails the caller's
            // comparison of the data.
            data.resize(size);
        }
        RegCloseKey(key);
        return error;
    }

    // Built anew with each test's fixture object, so a test starts without a registry file. It is
    // a member so that the folders last until after TearDown.
    TempUserFolders folders;
};

// Writes the whole table first and reads afterwards, so each value must also survive the rewrites
// made for the values after it.
TEST_F(RegistryTest, ValuesOfEveryTypeComeBackAndReadAsText) {
    struct Case {
        const char* name;
        DWORD type;
        Bytes data;
        const char* line;  // the value's line in the file
    };
    // The text form depends on the data as well as the type. A REG_SZ is quoted only if it ends in
    // a zero and has no line break; otherwise it is listed as hex(1). A REG_DWORD that is not four
    // bytes long becomes hex(4), so bytes 1 and 2 give hex(4):01,02. In quoted text, quotes and
    // backslashes get a backslash before them, and the unnamed value is written as @.
    const Case cases[] = {
        {"CrashReport", REG_DWORD, dwordBytes(10), "\"CrashReport\"=dword:0000000a"},
        {"Big", REG_DWORD, dwordBytes(0xFFFFFFFF), "\"Big\"=dword:ffffffff"},
        {"BaseUrl", REG_SZ, stringBytes("http://www.example.com/"), "\"BaseUrl\"=\"http://www.example.com/\""},
        {"Quoted", REG_SZ, stringBytes("a \"b\" c:\\d\\"), "\"Quoted\"=\"a \\\"b\\\" c:\\\\d\\\\\""},
        {"Empty", REG_SZ, stringBytes(""), "\"Empty\"=\"\""},
        {"Two\nLines", REG_SZ, stringBytes("x\ny"), nullptr},
        {"Lines", REG_SZ, stringBytes("x\r\ny"), "\"Lines\"=hex(1):78,0d,0a,79,00"},
        {"Unterminated", REG_SZ, Bytes{'a', 'b'}, "\"Unterminated\"=hex(1):61,62"},
        {"CMainFrameV2", REG_BINARY, Bytes{0x2c, 0x00, 0xff, 0x10}, "\"CMainFrameV2\"=hex:2c,00,ff,10"},
        {"NoBytes", REG_BINARY, Bytes{}, "\"NoBytes\"=hex:"},
        {"Path", REG_EXPAND_SZ, stringBytes("%A%"), "\"Path\"=hex(2):25,41,25,00"},
        {"ShortDword", REG_DWORD, Bytes{1, 2}, "\"ShortDword\"=hex(4):01,02"},
        {"", REG_SZ, stringBytes("unnamed"), "@=\"unnamed\""},
    };
    // The key is opened and closed for each value, so a value has to be kept by the registry
    // itself and not by an open handle.
    for (const Case& c : cases) {
        HKEY key = create(HKEY_CURRENT_USER, kProductKey);
        const LONG result = RegSetValueEx(key, c.name, 0, c.type, c.data.data(), DWORD(c.data.size()));
        RegCloseKey(key);
        // A value name cannot hold a line break: the file keeps one line per value.
        if (std::string(c.name).find('\n') != std::string::npos) {
            // This case has a null line, which makes the reading loop below pass over it too.
            EXPECT_EQ(result, ERROR_INVALID_PARAMETER);
            continue;
        }
        EXPECT_EQ(result, ERROR_SUCCESS) << c.name;
    }
    // One read after the last write: the lines of the first values must still be there once the
    // later ones have been added.
    const std::vector<std::string> lines = readLines(registryFilePath());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "REGEDIT4");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor]"),
              lines.end());
    for (const Case& c : cases) {
        if (!c.line)
            continue;
        // Compares complete lines, so extra text before or after the expected form counts as a
        // mismatch.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.line;
        // No case has the type 99, so a query that succeeds without setting the type is noticed.
        DWORD type = 99;
        Bytes data;
        ASSERT_EQ(query(HKEY_CURRENT_USER, kProductKey, c.name, type, data), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }
}

// One 7-byte value, six letters and the terminating zero, is read with no buffer, with one too
// small and with one large enough. The size argument is capacity on the way in and needed or used
// size on the way out, so it is set again before each call with a buffer.
TEST_F(RegistryTest, SizeQueriesAndShortBuffers) {
    set(HKEY_CURRENT_USER, kProductKey, "Name", REG_SZ, stringBytes("abcdef"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &key), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(type, REG_SZ);

    // Four bytes are fewer than the seven needed, and the non-zero contents show whether a partial
    // copy was made.
    BYTE small[4] = {1, 2, 3, 4};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u) << "the needed size is reported";
    EXPECT_EQ(small[0], 1) << "a short buffer is left alone";

    BYTE large[16] = {};
    size = sizeof large;
    EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, nullptr, large, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);
    EXPECT_STREQ(reinterpret_cast<char*>(large), "abcdef");

    // A buffer without a size gives the call no capacity to respect, so it is refused. With
    // neither buffer nor size there is nothing to write, and the call only tells whether the value
    // exists.
    EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, nullptr, large, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS) << "presence only";
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// The first write fixes the spelling of key and value names. The second adds a sub-key below the
// same key, and the third replaces the value 1 with 3 although each name is spelled differently.
TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirSpelling) {
    set(HKEY_CURRENT_USER, kProductKey, "SkipTrustCheck", REG_DWORD, dwordBytes(1));
    set(HKEY_CURRENT_USER, "SOFTWARE\\vantor corporation\\VANTOR\\Settings", "SKIPTRUSTCHECK", REG_DWORD,
        dwordBytes(2));
    set(HKEY_CURRENT_USER, "software\\Vantor Corporation\\vantor", "skiptrustcheck", REG_DWORD, dwordBytes(3));

    // Queried under yet another spelling, so that reading, too, has to ignore case.
    DWORD type;
    Bytes data;
    ASSERT_EQ(query(HKEY_CURRENT_USER, "sOfTwArE\\VANTOR CORPORATION\\vAnToR", "SkipTrustCHECK", type, data),
              ERROR_SUCCESS);
    EXPECT_EQ(data, dwordBytes(3)) << "a write under another spelling replaces the value";

    const std::vector<std::string> lines = readLines(registryFilePath());
    for (const char* expected :
         {"[HKEY_CURRENT_USER\\Software]", "[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor]",
          "[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor\\Settings]", "\"SkipTrustCheck\"=dword:00000003"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    // Counts the key lines below the root: Software, VANTOR Corporation, Vantor and Settings make
    // 4. A key duplicated under another spelling would raise the count. The root's own line has no
    // backslash after its name and is not counted.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("[HKEY_CURRENT_USER\\", 0) == 0; }),
              4);
}

TEST_F(RegistryTest, MissingKeysValuesAndBadArguments) {
    set(HKEY_CURRENT_USER, kProductKey, "Present", REG_DWORD, dwordBytes(1));
    // The address of the test object is non-null and is no registry handle. It serves as a marker
    // that failed opens must leave in place and, further down, as an invalid handle.
    HKEY key = reinterpret_cast<HKEY>(this);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, reinterpret_cast<HKEY>(this)) << "no handle on failure";
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Vantor", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // A leading separator and a doubled one both leave an empty name in the path. That is a
    // malformed path, reported differently from a well-formed path to a key that does not exist.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\\\VANTOR Corporation", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyEx(reinterpret_cast<HKEY>(this), "Software", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(this)), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    // Closing a predefined root succeeds and does not end its use: the queries below go on working
    // with the same root.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

    DWORD type;
    Bytes data;
    EXPECT_EQ(query(HKEY_CURRENT_USER, kProductKey, "Absent", type, data), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(query(HKEY_CURRENT_USER, "Software\\VANTOR Corporation\\Vantor\\", "Present", type, data), ERROR_SUCCESS)
        << "one final separator is allowed";
    // A null path opens the root itself. The failure comes from the value lookup, because Present
    // is stored in the product key and not in the root.
    EXPECT_EQ(query(HKEY_CURRENT_USER, nullptr, "Present", type, data), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    // Starts from an open handle on Software, so the path given here leaves that name out.
    HKEY below = nullptr;
    EXPECT_EQ(RegOpenKeyEx(key, "VANTOR Corporation\\Vantor", 0, KEY_READ, &below), ERROR_SUCCESS)
        << "paths are relative to the handle";
    RegCloseKey(below);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE) << "a handle closes once";
}

// The same key is created twice. The first call reports it as new; the second, spelled in other
// case and asking only for KEY_READ, reports it as existing.
TEST_F(RegistryTest, CreatingReportsWhetherTheKeyWasNew) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Vantor", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\VANTOR", 0, nullptr, 0, KEY_READ, nullptr, &key, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
    // The same path under the other root must still be missing after both calls.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Vantor", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND)
        << "the roots are separate trees";
}

TEST_F(RegistryTest, HandleRightsAreEnforced) {
    // KEY_READ limits what this handle may do later, not the creation itself: the key is made even
    // though the handle cannot write to it.
    HKEY readOnly = create(HKEY_CURRENT_USER, kProductKey, KEY_READ);
    const Bytes one = dwordBytes(1);
    EXPECT_EQ(RegSetValueEx(readOnly, "A", 0, REG_DWORD, one.data(), 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(readOnly, "A"), ERROR_ACCESS_DENIED);
    HKEY child = nullptr;
    // Full rights are requested for the child, yet the call is refused: what counts is the right
    // of the parent handle to create below it.
    EXPECT_EQ(RegCreateKeyEx(readOnly, "Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_ACCESS_DENIED);
    RegCloseKey(readOnly);

    HKEY writeOnly = create(HKEY_CURRENT_USER, kProductKey, KEY_WRITE);
    // Write rights cover setting values and creating sub-keys but not reading, so the value just
    // stored cannot be queried through the same handle.
    EXPECT_EQ(RegSetValueEx(writeOnly, "A", 0, REG_DWORD, one.data(), 4), ERROR_SUCCESS);
    DWORD size = 4;
    BYTE buffer[4];
    EXPECT_EQ(RegQueryValueEx(writeOnly, "A", nullptr, nullptr, buffer, &size), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyEx(writeOnly, "Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(child);
    RegCloseKey(writeOnly);
}

TEST_F(RegistryTest, DeletingValuesAndKeys) {
    set(HKEY_CURRENT_USER, "Software\\A\\B", "V", REG_DWORD, dwordBytes(5));
    // This handle stays open while its key is deleted by path further down, which is what makes
    // the ERROR_KEY_DELETED answers possible.
    HKEY b = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\A\\B", 0, KEY_ALL_ACCESS, &b), ERROR_SUCCESS);
    // The first deletion uses the other case and removes the value, so the second finds nothing.
    EXPECT_EQ(RegDeleteValue(b, "v"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(b, "V"), ERROR_FILE_NOT_FOUND);

    // Deletion does not reach down the tree: a key with a sub-key is refused, so B has to go
    // before A can.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\A"), ERROR_ACCESS_DENIED) << "it has a sub-key";
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED) << "a root stays";
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "software\\a\\b"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\A\\B"), ERROR_FILE_NOT_FOUND);

    const Bytes one = dwordBytes(1);
    // The handle itself is still valid, so the answer is that its key is gone, not that the handle
    // is invalid. Writing, reading and creating below it all answer alike, and the stale handle is
    // still passed to RegCloseKey afterwards.
    EXPECT_EQ(RegSetValueEx(b, "V", 0, REG_DWORD, one.data(), 4), ERROR_KEY_DELETED);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(b, "V", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    HKEY below = nullptr;
    EXPECT_EQ(RegCreateKeyEx(b, "C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &below, nullptr), ERROR_KEY_DELETED);
    RegCloseKey(b);

    // A has no sub-key left now and can be deleted. Its parent Software has to survive that.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\A"), ERROR_SUCCESS);
    HKEY software = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &software), ERROR_SUCCESS);
    RegCloseKey(software);
}

TEST_F(RegistryTest, TheFileIsTheRegistry) {
    set(HKEY_CURRENT_USER, kProductKey, "CrashReport", REG_DWORD, dwordBytes(0));
    ASSERT_TRUE(std::filesystem::exists(folders.root.path + "/config/Vantor/registry.reg"));
    // Looks through the whole folder, so a leftover from rewriting under any other name is caught.
    // The lock file is allowed to remain.
    for (const auto& entry : std::filesystem::directory_iterator(folders.root.path + "/config/Vantor"))
        EXPECT_TRUE(entry.path().filename() == "registry.reg" || entry.path().filename() == "registry.reg.lock")
            << "no temporary file is left behind: " << entry.path();

    DWORD type;
    Bytes data;
    {
        // Another user's configuration folder is another registry.
        TempFolder other;
        // The variable changes only inside this block. Once the block ends the earlier folder
        // applies again, and the queries after it must find the first registry unchanged.
        ScopedEnv config("XDG_CONFIG_HOME", other.path);
        EXPECT_EQ(query(HKEY_CURRENT_USER, kProductKey, "CrashReport", type, data), ERROR_FILE_NOT_FOUND);
        // This file is written without the API and after a query already found the registry empty,
        // so the next query has to notice the new contents. It also has carriage returns at its
        // line ends and a byte list that goes on after a backslash.
        writeFile(other.path + "/Vantor/registry.reg",
                  "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Vantor]\r\n\"BaseUrl\"=\"http://a/\"\r\n"
                  "\"Blob\"=hex:01,02,\\\r\n  03\r\n");
        ASSERT_EQ(query(HKEY_LOCAL_MACHINE, "Software\\Vantor", "BaseUrl", type, data), ERROR_SUCCESS);
        EXPECT_EQ(data, stringBytes("http://a/"));
        ASSERT_EQ(query(HKEY_LOCAL_MACHINE, "Software\\Vantor", "Blob", type, data), ERROR_SUCCESS);
        EXPECT_EQ(data, (Bytes{1, 2, 3})) << "a hexadecimal list continues over lines";
    }
    // The stored data is zero, so the exact bytes are compared: a present zero differs from an
    // absent value.
    ASSERT_EQ(query(HKEY_CURRENT_USER, kProductKey, "CrashReport", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, dwordBytes(0));

    // A root key holds values too.
    const Bytes three = dwordBytes(3);
    // Uses the predefined root directly as a handle, with no open call. The query then reaches the
    // same place through an empty path and a differently spelled value name.
    ASSERT_EQ(RegSetValueEx(HKEY_CURRENT_USER, "AtRoot", 0, REG_DWORD, three.data(), 4), ERROR_SUCCESS);
    ASSERT_EQ(query(HKEY_CURRENT_USER, "", "atroot", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, three);
    const std::vector<std::string> lines = readLines(registryFilePath());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[HKEY_CURRENT_USER]"), lines.end());
}

TEST_F(RegistryTest, MalformedLinesAreSkipped) {
    // Each entry breaks one rule of the format: a missing equals sign, nine digits or a non-digit
    // in a dword, an empty or oversized byte, an unknown type, a bad escape, text after the
    // closing quote. The last one ends in a backslash yet must not take the following line as its
    // continuation.
    const std::string bad[] = {
        "\"NoEquals\"",
        "\"Unclosed=dword:1",
        "\"BadDword\"=dword:123456789",
        "\"BadDigits\"=dword:12g4",
        "\"BadHex\"=hex:1,,2",
        "\"BadByte\"=hex:100",
        "\"BadType\"=hex(zz):01",
        "\"BadEscape\"=\"a\\nb\"",
        "\"Trailing\"=\"a\" junk",
        "\"Deleted\"=-",
        "Bare=dword:00000001",
        "=",
        "@",
        "\x01\x02\xff\xfe",
        std::string(10000, '\\'),
    };
    std::string text = "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Good]\n";
    // A good line follows each bad one, so reading has to pick up again straight after the fault,
    // still in the same key.
    for (const std::string& line : bad)
        text += line + "\n\"After\"=dword:00000007\n";
    // Values below a key line that cannot be read belong to no key.
    text += "[HKEY_UNKNOWN\\Software\\Good]\n\"Lost\"=dword:00000001\n";
    // Two separators in a row leave an empty key name, and the key line after this one has no
    // closing bracket. Neither may let its value fall into the key that was being read before.
    text += "[HKEY_CURRENT_USER\\\\Empty]\n\"Lost\"=dword:00000001\n";
    text += "[HKEY_CURRENT_USER\\Software\\Unclosed\n\"Lost\"=dword:00000001\n";
    text += "[HKEY_CURRENT_USER\\Software\\Good]\n\"Last\"=\"yes\"\n";
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end: nine bytes of garbage and a line break make 10.
    text += std::string("\0\x01garbage\n", 10);
    writeFile(registryFilePath(), text);

    DWORD type;
    Bytes data;
    ASSERT_EQ(query(HKEY_CURRENT_USER, "Software\\Good", "After", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, dwordBytes(7));
    ASSERT_EQ(query(HKEY_CURRENT_USER, "Software\\Good", "Last", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, stringBytes("yes"));
    // Looks for Lost in the last key that was read properly, where it would turn up if an
    // unreadable key line left the previous key in force.
    for (const char* name : {"NoEquals", "BadDword", "BadDigits", "BadHex", "BadByte", "BadType", "BadEscape",
                             "Trailing", "Deleted", "Lost"})
        EXPECT_EQ(query(HKEY_CURRENT_USER, "Software\\Good", name, type, data), ERROR_FILE_NOT_FOUND) << name;

    // A change keeps every value that was read.
    set(HKEY_CURRENT_USER, "Software\\Good", "New", REG_DWORD, dwordBytes(8));
    // The write just before had to rewrite a file full of unreadable lines. The values it did not
    // touch must come through.
    ASSERT_EQ(query(HKEY_CURRENT_USER, "Software\\Good", "Last", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, stringBytes("yes"));

    // Nothing in this file is usable, yet it can be opened and read. The answer is therefore a
    // missing key, not a read error.
    writeFile(registryFilePath(), std::string("\0\0\0\xff\n[\n]\n", 9));
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Good", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

// A file cut inside a value line never yields a shorter value: a dword
// needs all eight digits and a list of bytes its line break; such a value
// is skipped with a warning and the values before it stay.
TEST_F(RegistryTest, AValueCutShortIsSkippedWithAWarning) {
    // The complete value in front of the cut one shows that only the damaged line is lost and not
    // the key or the whole file.
    const std::string head = "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Cut]\n\"Whole\"=dword:00000001\n";
    // Line breaks settle nothing for a dword: four digits are rejected with or without one, and
    // eight are accepted even at the very end of the file. A byte list has no fixed length, so
    // 01,02,0 could be the start of 01,02,03, and only the line break proves it complete.
    const struct {
        const char* line;
        bool skipped;
    } cases[] = {
        {"\"Value\"=dword:1234", true},
        {"\"Value\"=dword:1234\n", true},
        {"\"Value\"=dword:0000000", true},
        {"\"Value\"=hex:01,02,0", true},
        {"\"Value\"=hex(7):01,02,\\\n  03,0", true},
        {"\"Value\"=dword:12345678", false},
        {"\"Value\"=hex:01,02,03\n", false},
        {"\"Value\"=hex(7):01,02,\\\n  03,04\n", false},
    };
    for (const auto& c : cases) {
        writeFile(registryFilePath(), head + c.line);
        // The capture covers one query only and is ended before any assertion, so a failing check
        // cannot leave it open for the next round.
        testing::internal::CaptureStderr();
        DWORD type;
        Bytes data;
        const LONG result = query(HKEY_CURRENT_USER, "Software\\Cut", "Value", type, data);
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.skipped ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS) << c.line;
        // Checks both directions: a skipped value must be named in a warning, and a complete value
        // must not cause one.
        EXPECT_EQ(warnings.find("registry value \"Value\" skipped") != std::string::npos, c.skipped)
            << c.line << ": " << warnings;
        ASSERT_EQ(query(HKEY_CURRENT_USER, "Software\\Cut", "Whole", type, data), ERROR_SUCCESS) << c.line;
        EXPECT_EQ(data, dwordBytes(1)) << c.line;
    }
}

// Setting a value twice leaves the file as the first setting wrote it,
// wherever the file was cut before: a value line that the end of the file
// cut is left out of the rewrite, not given a line break that would make it
// read as a value the next time.
TEST_F(RegistryTest, SettingAValueTwiceWritesOneFileWhereverTheFileWasCut) {
    // Value names occur more than once in each text, so a cut in a later line leaves an earlier,
    // complete line for the same name in the file.
    const std::string texts[] = {
        "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor]\n\"Blob\"=hex:2c,00,\\\n  01\n"
        "@=hex(2):41,00\n\"Blob\"=hex:3c,00,\\\n  01\n@=hex(2):42,00\n",
        // A list of bytes starting below an unread line: cut after its "\",
        // it would go on over whatever a rewrite puts after it.
        "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor]\n@=hex(2):41,00\n//unread\n"
        "@=hex(2):41,00\\\n  42\n",
    };
    const Bytes value = stringBytes("fuzz");
    for (const std::string& text : texts)
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            writeFile(registryFilePath(), text.substr(0, cut));
            // Most cuts may cause warnings that say nothing about this test. They are captured and
            // thrown away to keep the output readable.
            testing::internal::CaptureStderr();
            set(HKEY_CURRENT_USER, kProductKey, "Set", REG_SZ, value);
            // The first setting may tidy up after the cut, so its result and not the cut text is
            // the reference. The second setting then has nothing left to change.
            const std::vector<std::string> once = readLines(registryFilePath());
            set(HKEY_CURRENT_USER, kProductKey, "Set", REG_SZ, value);
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(readLines(registryFilePath()), once) << "cut at " << cut << " of " << text;
        }
}

// A file that is no registry file, or has lines that say nothing readable,
// is reported once; a well-formed one is not.
TEST_F(RegistryTest, AFileThatDoesNotParseIsReported) {
    std::string noise(65536, '\0');
    // A fixed seed gives the same noise on each run, so a failure can be repeated. The
    // multiplication wraps modulo 2^32, as unsigned arithmetic defines, and the byte is taken from
    // bit 16 upwards because the low bits of such a generator repeat quickly. The first state is
    // 3554416254, which gives the byte 0xdc.
    std::uint32_t state = 12345;
    for (char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 16);
    }
    // Comments and blank lines count as readable. A missing header alone is reported, even when
    // every other line is well formed.
    const struct {
        const char* what;
        std::string text;
        bool reported;
    } cases[] = {
        {"a registry file", "REGEDIT4\n; note\n\n[HKEY_CURRENT_USER\\Software]\n\"A\"=dword:00000001\n", false},
        {"random bytes", noise, true},
        {"an unreadable line", "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\nnot a value\n", true},
        {"no header", "[HKEY_CURRENT_USER\\Software]\n\"A\"=dword:00000001\n", true},
    };
    for (const auto& c : cases) {
        writeFile(registryFilePath(), c.text);
        testing::internal::CaptureStderr();
        DWORD type;
        Bytes data;
        // Two queries, each making several registry calls on an unchanged file, give a repeated
        // report the chance to appear. Their results are ignored because only the standard error
        // matters here.
        query(HKEY_CURRENT_USER, "Software", "A", type, data);
        query(HKEY_CURRENT_USER, "Software", "A", type, data);
        const std::string warnings = testing::internal::GetCapturedStderr();
        const std::string line = "registry file " + registryFilePath() + " does not parse";
        const std::size_t first = warnings.find(line);
        EXPECT_EQ(first != std::string::npos, c.reported) << c.what << ": " << warnings;
        // Searches again from just behind the first hit; finding the message there would mean it
        // was printed twice.
        if (first != std::string::npos)
            EXPECT_EQ(warnings.find(line, first + 1), std::string::npos) << c.what << ": reported once";
    }
}

// A key line is read only up to 512 names and 16 KiB (each parent is kept
// under its whole path, so a longer line costs the square of its length);
// one beyond is skipped and reported like any unreadable line, and the keys
// after it are read.
TEST_F(RegistryTest, KeyPathsBeyondTheLimitsAreSkipped) {
    // The count includes the root and Software, so the loop starts at 2. The fixed beginning is 26
    // bytes long, and each further name adds its length plus one separator.
    auto names = [](std::size_t count, std::size_t length) {
        std::string path = "HKEY_CURRENT_USER\\Software";
        for (std::size_t i = 2; i < count; ++i)
            path += "\\" + std::string(length, 'k');
        return path;
    };
    // The limits are tested apart. With one-letter names, 513 names take only 26 + 511 * 2 = 1048
    // bytes, so the count alone decides. With three names the length decides: 26 + 1 + (16384 -
    // 27) is exactly 16384 bytes, and one letter more is too long.
    const struct {
        const char* what;
        std::string path;
        bool read;
    } cases[] = {
        {"100,000 names", names(100000, 1), false},
        {"512 names", names(512, 1), true},
        {"513 names", names(513, 1), false},
        {"16 KiB", names(3, 16384 - 27), true},
        {"one byte more", names(3, 16384 - 26), false},
    };
    for (const auto& c : cases) {
        writeFile(registryFilePath(), "REGEDIT4\n[" + c.path + "]\n\"A\"=dword:00000001\n" +
                                          "[HKEY_CURRENT_USER\\Software\\After]\n\"B\"=dword:00000002\n");
        testing::internal::CaptureStderr();
        DWORD type;
        Bytes data;
        // The file spells the root as part of the path, while the API takes it as a handle, so the
        // root and its separator are cut off.
        const std::string relative = c.path.substr(std::string("HKEY_CURRENT_USER\\").size());
        // Only success or failure is compared, since the API may refuse an overlong path with a
        // different code than it uses for a missing key.
        EXPECT_EQ(query(HKEY_CURRENT_USER, relative.c_str(), "A", type, data) == ERROR_SUCCESS, c.read) << c.what;
        EXPECT_EQ(query(HKEY_CURRENT_USER, "Software\\After", "B", type, data), ERROR_SUCCESS) << c.what;
        EXPECT_EQ(data, dwordBytes(2)) << c.what;
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_EQ(warnings.find("does not parse") == std::string::npos, c.read) << c.what << ": " << warnings;
    }
}

// However many long key lines a file has, the keys read from it hold at
// most 64 MiB of paths: the lines past that are skipped, the first are read.
TEST_F(RegistryTest, TheKeysOfOneFileHaveABoundedSize) {
    std::string text = "REGEDIT4\n";
    // Each line is within the limits for a single key line: 503 names and about 15,500 bytes. Kept
    // under their whole paths, its 500 deep levels add up to roughly 3.9 million bytes, so 20
    // lines come to some 78 million, more than 64 MiB (about 67 million). Around 17 lines fit.
    for (int line = 0; line < 20; ++line) {
        text += "[HKEY_CURRENT_USER\\Software\\" + std::to_string(line);
        for (int name = 0; name < 500; ++name)
            text += "\\" + std::string(30, 'k');
        text += "]\n\"A\"=dword:00000001\n";
    }
    writeFile(registryFilePath(), text);
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\0", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    // Even the short key Software\19 is missing, so a line past the limit adds none of its parents
    // either.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\19", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("does not parse"), std::string::npos);
}

// A quoted name that no value could have (with a control character or a
// zero byte in it) leaves its line unread and kept, and never stands for
// another value such as the unnamed one.
TEST_F(RegistryTest, NamesNoValueCanHaveAreNotRead) {
    const std::string head = "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n@=dword:00000001\n";
    const std::string unread = std::string("\"\0Zero\"=dword:00000002\n", 22) + "\"Tab\there\"=dword:00000004\n";
    writeFile(registryFilePath(), head + unread);
    DWORD type;
    Bytes data;
    // A null value name asks for the unnamed value. If a quoted name were cut at its zero byte it
    // would become empty, and the answer here would be 2 instead of 1.
    ASSERT_EQ(query(HKEY_CURRENT_USER, "Software", nullptr, type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, dwordBytes(1));
    EXPECT_EQ(query(HKEY_CURRENT_USER, "Software", "Tab\there", type, data), ERROR_FILE_NOT_FOUND);

    set(HKEY_CURRENT_USER, "Software", "New", REG_DWORD, dwordBytes(5));
    // Reads the raw bytes, because the text contains a zero byte and has to be compared exactly.
    std::ifstream in(registryFilePath(), std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The new value goes directly after the last value that could be read, ahead of the unread
    // text, which stays byte for byte. The root had no line of its own, so one is added at the
    // end.
    EXPECT_EQ(after, head + "\"New\"=dword:00000005\n" + unread + "\n[HKEY_CURRENT_USER]\n");
    ASSERT_EQ(query(HKEY_CURRENT_USER, "Software", nullptr, type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, dwordBytes(1)) << "the unnamed value is untouched";
}

TEST_F(RegistryTest, AnUnreadableFileAnswersCannotReadAndIsNotReplaced) {
    const std::string path = registryFilePath();
    // Reading a folder as a file fails, unlike a missing file, which counts as an empty registry.
    // Treating the two alike would let a write replace something that could not be read.
    std::filesystem::create_directories(path);  // a folder where the file should be
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_CANTREAD);
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_CANTREAD);
    const Bytes one = dwordBytes(1);
    // Changes answer with the read error too, because a change starts from the file's present
    // contents.
    EXPECT_EQ(RegSetValueEx(HKEY_CURRENT_USER, "A", 0, REG_DWORD, one.data(), 4), ERROR_CANTREAD);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(HKEY_CURRENT_USER, "A", nullptr, nullptr, nullptr, &size), ERROR_CANTREAD);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software"), ERROR_CANTREAD);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

// Whatever stands where the file belongs, the registry answers at once: a
// FIFO, a folder or a link to a FIFO is never opened for reading, answers
// ERROR_CANTREAD, stays as it was and is reported on the standard error.
TEST_F(RegistryTest, OnlyARegularFileIsReadInTheFilesPlace) {
    const std::string path = registryFilePath();
    for (const auto& c : testing_support::kPathKinds) {
        // Clears what the previous kind left behind. Removing a link does not remove its target,
        // so the FIFO beside it is deleted separately.
        std::filesystem::remove_all(path);
        std::filesystem::remove(path + ".fifo");
        testing_support::makePathOfKind(path, c.kind,
                                        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"A\"=dword:00000001\n");
        LONG result = ERROR_SUCCESS;
        DWORD type = 0;
        Bytes data;
        testing::internal::CaptureStderr();
        // Opening a FIFO for reading waits until a writer appears, so a mistake would hang the
        // test instead of failing it. The helper is given the FIFO's own path, which for a link is
        // the path beside it.
        const bool returned = testing_support::returnsWithoutWaiting(
            c.kind == testing_support::PathKind::LinkToFifo ? path + ".fifo" : path,
            [&] { result = query(HKEY_CURRENT_USER, "Software", "A", type, data); });
        const std::string logged = testing::internal::GetCapturedStderr();
        // Checked only after the capture has ended, since this assertion leaves the test at once.
        ASSERT_TRUE(returned) << c.what;
        // Separates the two ways of not being read: a missing file is an ordinary empty registry,
        // and anything else that is not read counts as refused.
        const bool refused = !c.read && c.kind != testing_support::PathKind::Missing;
        EXPECT_EQ(result, c.read ? ERROR_SUCCESS : refused ? ERROR_CANTREAD : ERROR_FILE_NOT_FOUND) << c.what;
        EXPECT_EQ(logged.find("vantor: " + path + " is ") != std::string::npos, refused) << c.what << ": " << logged;
        // A write that replaced the odd object with a fresh file would leave a regular file here.
        // The check follows links, so it covers the link's target as well.
        if (refused) {
            const Bytes one = dwordBytes(1);
            EXPECT_EQ(RegSetValueEx(HKEY_CURRENT_USER, "B", 0, REG_DWORD, one.data(), 4), ERROR_CANTREAD) << c.what;
            EXPECT_FALSE(std::filesystem::is_regular_file(path)) << c.what << ": left as it was";
        }
    }
}

// A rewrite changes only what was changed: comments, lines it cannot read,
// values below a key line it cannot read, the spelling of values it did not
// touch and the file's permission bits all stay.
TEST_F(RegistryTest, ARewriteKeepsWhatItDidNotChange) {
    // Each oddity has its own line: a dword with a capital A, where the writer itself uses small
    // letters, a comment between values, an unknown line, a byte list over two lines and a value
    // below a key line that cannot be read.
    const std::string before = "REGEDIT4\n"
                               "; written by hand\n"
                               "\n"
                               "[HKEY_CURRENT_USER\\Software\\Kept]\n"
                               "\"Upper\"=dword:0000000A\n"
                               "; about the next value\n"
                               "\"Changed\"=dword:00000001\n"
                               "\"Deleted\"=\"x\"\n"
                               "something unknown\n"
                               "\"Blob\"=hex:01,02,\\\n"
                               "  03\n"
                               "\n"
                               "[HKEY_NOWHERE\\Software]\n"
                               "\"UnderUnreadableKey\"=dword:00000002\n"
                               "\n"
                               "[HKEY_CURRENT_USER\\Software\\Gone]\n"
                               "\"Value\"=dword:00000003\n";
    writeFile(registryFilePath(), before);
    // Sets the bits explicitly, because the mode of a newly written file depends on the umask of
    // the process running the tests.
    ASSERT_EQ(::chmod(registryFilePath().c_str(), 0644), 0);

    HKEY key = create(HKEY_CURRENT_USER, "Software\\Kept");
    const Bytes two = dwordBytes(2), three = dwordBytes(3);
    // The changes cover the kinds of edit: a value replaced in its place, a value added to an
    // existing key, a value removed, and below, a whole key removed.
    ASSERT_EQ(RegSetValueEx(key, "Changed", 0, REG_DWORD, two.data(), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "Added", 0, REG_DWORD, three.data(), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValue(key, "Deleted"), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Gone"), ERROR_SUCCESS);

    std::ifstream in(registryFilePath(), std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compared as one text, so the positions count as well. Changed keeps its place, Added comes
    // after the key's last value and before the blank line, and the removed key takes its value
    // line with it.
    EXPECT_EQ(after, "REGEDIT4\n"
                     "; written by hand\n"
                     "\n"
                     "[HKEY_CURRENT_USER\\Software\\Kept]\n"
                     "\"Upper\"=dword:0000000A\n"
                     "; about the next value\n"
                     "\"Changed\"=dword:00000002\n"
                     "something unknown\n"
                     "\"Blob\"=hex:01,02,\\\n"
                     "  03\n"
                     "\"Added\"=dword:00000003\n"
                     "\n"
                     "[HKEY_NOWHERE\\Software]\n"
                     "\"UnderUnreadableKey\"=dword:00000002\n"
                     // The first change added the parent keys at the end.
                     "\n[HKEY_CURRENT_USER]\n"
                     "\n[HKEY_CURRENT_USER\\Software]\n");
    struct stat status;
    ASSERT_EQ(::stat(registryFilePath().c_str(), &status), 0);
    // The mask drops the file type, which st_mode also holds, and leaves the permission bits and
    // the three special bits.
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST_F(RegistryTest, WithoutAConfigurationFolderNothingIsStored) {
    writeFile(folders.root.path + "/file", "x");
    struct Case {
        const char* home;
        std::string config;
    };
    // An empty config stands for an unset variable; the loop turns it into a null pointer. In the
    // second case the path leads through a plain file, so the folder cannot be created.
    const Case cases[] = {
        {nullptr, ""},                             // no home folder at all
        {"/", folders.root.path + "/file/below"},  // a file where the folder should be
    };
    for (const Case& c : cases) {
        ScopedEnv home("HOME", c.home);
        ScopedEnv config("XDG_CONFIG_HOME", c.config.empty() ? nullptr : c.config.c_str());
        HKEY key = nullptr;
        // Reading without a usable folder looks like an empty registry, while creating a key
        // reports that it could not be written. Callers that only read need no special handling.
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND) << c.config;
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_CANTWRITE)
            << c.config;
    }
}

// Six threads write 15 values each into one key. If one thread's rewrite were based on contents
// read before another's write, some of the 90 values would be missing afterwards.
TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    constexpr int kThreads = 6, kValues = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Each thread has its own handle on the same key. Results are not checked here, since
            // a failed or lost write shows up in the queries made after the threads have ended.
            HKEY key = nullptr;
            RegCreateKeyEx(HKEY_CURRENT_USER, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
            for (int i = 0; i < kValues; ++i) {
                const std::string name = "T" + std::to_string(t) + "_" + std::to_string(i);
                // The number names its writer: thread 5 stores 514 as its last value. Indexes stay
                // below 100, so no two threads write the same number.
                const Bytes data = dwordBytes(DWORD(t * 100 + i));
                RegSetValueEx(key, name.c_str(), 0, REG_DWORD, data.data(), 4);
            }
            RegCloseKey(key);
        });
    // The threads have to be finished before the values are read, or a missing value might only be
    // late.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kValues; ++i) {
            const std::string name = "T" + std::to_string(t) + "_" + std::to_string(i);
            DWORD type;
            Bytes data;
            ASSERT_EQ(query(HKEY_CURRENT_USER, kProductKey, name.c_str(), type, data), ERROR_SUCCESS) << name;
            EXPECT_EQ(data, dwordBytes(DWORD(t * 100 + i))) << name;
        }
}

// Processes that write at once each keep every value they wrote: each
// read-modify-write holds the registry's lock file.
TEST_F(RegistryTest, ConcurrentProcessesLoseNothing) {
    constexpr int kProcesses = 4, kValues = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A gtest failure in a child would not reach the parent, so the child counts its
            // failures and reports them through its exit code. It leaves with _exit, which runs no
            // destructors: the parent's temporary folders must not be cleaned up by a child.
            int failures = 0;
            for (int i = 0; i < kValues; ++i) {
                const std::string name = "P" + std::to_string(p) + "_" + std::to_string(i);
                const Bytes data = dwordBytes(DWORD(p * 100 + i));
                // The key is opened again for each value, so opening and creating compete between
                // the processes as well as setting.
                HKEY key = nullptr;
                failures += RegCreateKeyEx(HKEY_CURRENT_USER, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                           nullptr) != ERROR_SUCCESS;
                failures += RegSetValueEx(key, name.c_str(), 0, REG_DWORD, data.data(), 4) != ERROR_SUCCESS;
                RegCloseKey(key);
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    // Waits for all children before reading. A non-zero exit or death by a signal fails the check,
    // which separates writes that failed from writes that reported success and were lost.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every write reported success";
    }
    // Counts the missing values instead of stopping at the first, so the message shows how many of
    // the 160 were lost.
    int lost = 0;
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kValues; ++i) {
            const std::string name = "P" + std::to_string(p) + "_" + std::to_string(i);
            DWORD type;
            Bytes data;
            lost += query(HKEY_CURRENT_USER, kProductKey, name.c_str(), type, data) != ERROR_SUCCESS;
        }
    EXPECT_EQ(lost, 0) << "of " << kProcesses * kValues << " values";
}

TEST_F(RegistryTest, PerformanceRootsHoldNothing) {
    // These roots are known handles without contents: creating a key is denied, and a lookup finds
    // nothing instead of calling the handle invalid.
    for (HKEY root : {HKEY_PERFORMANCE_DATA, HKEY_PERFORMANCE_TEXT, HKEY_PERFORMANCE_NLSTEXT}) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(root, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_ACCESS_DENIED);
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueEx(root, "Global", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    }
    // A refused creation must not leave a registry file behind.
    EXPECT_FALSE(std::filesystem::exists(registryFilePath()));
}

// Replaces the machine's description files with a small invented set, so that the expected numbers
// do not depend on the computer running the tests. The inherited TearDown puts the default sources
// back.
class RegistryHardwareTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryHardwareSources sources;
        sources.cpuinfo = machine.path + "/cpuinfo";
        sources.cpuFolder = machine.path + "/cpu";
        sources.dmiFolder = machine.path + "/dmi";
        // Three processors with the system numbers 0, 4 and 7, one block each with a blank line
        // between them. The gaps in the numbering are deliberate input for the key numbers, and
        // the third block has neither a name nor a vendor nor a clock.
        writeFile(sources.cpuinfo, "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7 CPU\n"
                                   "cpu MHz\t\t: 2096.532\n\n"
                                   "processor\t: 4\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7 CPU\n"
                                   "cpu MHz\t\t: 800.000\n\n"
                                   "processor\t: 7\nBogoMIPS\t: 50.00\n\n");
        // Processor 4 gets a rated clock and processor 7 a maximum clock, both in kHz: 3400000
        // stands for 3400 MHz. Processor 0 gets neither and depends on the clock in cpuinfo.
        writeFile(sources.cpuFolder + "/cpu4/cpufreq/base_frequency", "3400000\n");
        writeFile(sources.cpuFolder + "/cpu7/cpufreq/cpuinfo_max_freq", "1800000\n");
        writeFile(sources.dmiFolder + "/product_name", "Test Machine 3000\n");
        setRegistryHardwareSources(sources);
    }

    // Destroyed only after TearDown has run, so the sources stop pointing into this folder before
    // it is removed.
    TempFolder machine;
};

// The keys 0, 1 and 2 stand for the system's processors 0, 4 and 7, in the order of their blocks
// in cpuinfo.
TEST_F(RegistryHardwareTest, OneKeyPerProcessor) {
    const std::string processors = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\";
    struct Case {
        int processor;
        const char* name;
        DWORD type;
        Bytes data;  // empty: the value is absent
    };
    // Processor 0 has only its current clock, 2096.532 MHz, which is rounded to 2097 and not cut
    // to 2096. Key 1 shows 3400 although cpuinfo says 800.000. Key 2 takes its clock from the
    // maximum, 1800000 kHz, and lacks the two text values because its block has no such lines.
    const Case cases[] = {
        {0, "~MHz", REG_DWORD, dwordBytes(2097)},
        {0, "ProcessorNameString", REG_SZ, stringBytes("Intel(R) Core(TM) i7 CPU")},
        {0, "VendorIdentifier", REG_SZ, stringBytes("GenuineIntel")},
        {1, "~MHz", REG_DWORD, dwordBytes(3400)},  // the rated clock before the current one
        {2, "~MHz", REG_DWORD, dwordBytes(1800)},
        {2, "ProcessorNameString", REG_SZ, {}},
        {2, "VendorIdentifier", REG_SZ, {}},
    };
    for (const Case& c : cases) {
        const std::string path = processors + std::to_string(c.processor);
        DWORD type = 0;
        Bytes data;
        const LONG result = query(HKEY_LOCAL_MACHINE, path.c_str(), c.name, type, data);
        // Empty data can stand for absence because a present REG_SZ holds at least its terminating
        // zero.
        if (c.data.empty()) {
            EXPECT_EQ(result, ERROR_FILE_NOT_FOUND) << path << " " << c.name;
            continue;
        }
        ASSERT_EQ(result, ERROR_SUCCESS) << path << " " << c.name;
        EXPECT_EQ(type, c.type) << path << " " << c.name;
        EXPECT_EQ(data, c.data) << path << " " << c.name;
    }
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, (processors + "3").c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, (processors + "4").c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND)
        << "keys are numbered in order, not by the system's processor number";

    DWORD type;
    Bytes data;
    // The machine keys ignore case like the stored ones. The line break at the end of the source
    // file is not part of the value.
    ASSERT_EQ(query(HKEY_LOCAL_MACHINE, "hardware\\description\\system\\bios", "systemproductname", type, data),
              ERROR_SUCCESS);
    EXPECT_EQ(data, stringBytes("Test Machine 3000"));
}

TEST_F(RegistryHardwareTest, TheMachineDescriptionIsReadOnly) {
    // Entries in the file do not change what the machine is.
    writeFile(registryFilePath(),
              "[HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0]\n\"~MHz\"=dword:00000001\n"
              "[HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\9]\n");
    // Remembered to show at the end that the refused changes did not touch the file.
    const std::vector<std::string> before = readLines(registryFilePath());

    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyEx(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0, KEY_ALL_ACCESS, &key),
        ERROR_SUCCESS)
        << "opens with every right";
    // Reads the four bytes straight into a DWORD, which gives the right number on a machine that
    // stores the lowest byte first.
    DWORD mhz = 0, size = 4;
    EXPECT_EQ(RegQueryValueEx(key, "~MHz", nullptr, nullptr, reinterpret_cast<BYTE*>(&mhz), &size), ERROR_SUCCESS);
    // The clock from the hardware sources wins over the 1 that the file gives for the same value.
    EXPECT_EQ(mhz, 2097u);
    const Bytes one = dwordBytes(1);
    // The handle was granted every right, so the refusal comes from the key being part of the
    // machine description and not from the handle.
    EXPECT_EQ(RegSetValueEx(key, "~MHz", 0, REG_DWORD, one.data(), 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(key, "~MHz"), ERROR_ACCESS_DENIED);
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyEx(key, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    // Processor 9 exists only in the file, and the file cannot add a processor to the machine.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\9", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\1"),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "Hardware"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(readLines(registryFilePath()), before);
}

TEST_F(RegistryHardwareTest, WithoutProcessorInformationThereAreNoProcessorKeys) {
    RegistryHardwareSources nothing;
    // The three paths do not exist, which stands for a system that offers none of this
    // information.
    nothing.cpuinfo = machine.path + "/missing";
    nothing.cpuFolder = machine.path + "/missing";
    nothing.dmiFolder = machine.path + "/missing";
    setRegistryHardwareSources(nothing);
    HKEY key = nullptr;
    // The key above the processors exists even with no processor below it, so a caller that lists
    // or probes its sub-keys sees an empty set and not a missing path.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    HKEY first = nullptr;
    EXPECT_EQ(RegOpenKeyEx(key, "0", 0, KEY_READ, &first), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    DWORD type;
    Bytes data;
    EXPECT_EQ(query(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\BIOS", "SystemProductName", type, data),
              ERROR_FILE_NOT_FOUND);
}

// The description is read from its sources once, as the system describes
// the machine once at its start; sources set anew are read anew.
TEST_F(RegistryHardwareTest, TheDescriptionIsReadOncePerSources) {
    // Opens the key afresh on each call, so an unchanged answer cannot come from a handle that was
    // kept open.
    const auto productName = [this] {
        DWORD type;
        Bytes data;
        EXPECT_EQ(query(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\BIOS", "SystemProductName", type, data),
                  ERROR_SUCCESS);
        return data;
    };
    EXPECT_EQ(productName(), stringBytes("Test Machine 3000"));
    // Changes the file under the same path without telling the registry, which has already read it
    // in the query above.
    writeFile(machine.path + "/dmi/product_name", "Renamed Machine\n");
    EXPECT_EQ(productName(), stringBytes("Test Machine 3000")) << "read again before the sources were set";
    // The paths are the same as in SetUp. Setting the sources again is by itself enough to have
    // them read anew; a different path is not needed.
    RegistryHardwareSources sources;
    sources.cpuinfo = machine.path + "/cpuinfo";
    sources.cpuFolder = machine.path + "/cpu";
    sources.dmiFolder = machine.path + "/dmi";
    setRegistryHardwareSources(sources);
    EXPECT_EQ(productName(), stringBytes("Renamed Machine"));
}

// Runs against the real machine with the default sources, outside the fixture. It therefore relies
// on the fixture's tests having put those sources back.
TEST(RegistryMachine, ThisMachineHasAKeyPerProcessor) {
    TempUserFolders folders;
    int processors = 0;
    // Counts the lines that begin with "processor"; each comparison adds 1 or 0.
    for (const std::string& line : readLines("/proc/cpuinfo"))
        processors += line.rfind("processor", 0) == 0;
    // Goes one past the count on purpose: with 8 processors, keys 0 to 7 must open and key 8 must
    // be missing.
    for (int i = 0; i <= processors; ++i) {
        const std::string path = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\" + std::to_string(i);
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key),
                  i < processors ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND)
            << path;
        if (i < processors)
            RegCloseKey(key);
    }
}

}  // namespace

}  // namespace registry_test
