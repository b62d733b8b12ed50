/*
 * Runs the RegistryUtil lookups against a registry made up for the test. The fixture writes a
 * processor description and a registry file into temporary folders and points the hardware sources
 * at them, so the HARDWARE keys come from the first and the software keys from the second. The
 * tests then walk tables of full paths. The read tests preload the output, which shows both the
 * result and what a failed read leaves behind.
 */
#include "V3D/RegistryUtil.h"

#include "platform/win/Registry.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using testing_support::TempFolder;
using testing_support::TempUserFolders;

namespace {

// Creates the parent folders first, since opening an ofstream does not. The stream is a temporary,
// so the text is flushed and closed before the function returns. Binary mode keeps the bytes as
// given.
void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The fixture's cpuinfo lists processors 0 and 1, so the sibling keys 0 and 1 exist and 2 does
// not.
const std::string kProcessor0 = "HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

// A machine with two processors, and a registry with the product's keys.
class RegistryUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::RegistryHardwareSources sources;
        sources.cpuinfo = machine.path + "/cpuinfo";
        sources.cpuFolder = machine.path + "/cpu";
        // Nothing is written here, which is why ReadString expects no SystemProductName.
        sources.dmiFolder = machine.path + "/dmi";
        writeFile(sources.cpuinfo,
                  "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD Test CPU\ncpu MHz\t\t: 2400.2\n\n"
                  "processor\t: 1\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD Test CPU\ncpu MHz\t\t: 2400.2\n\n");
        win::setRegistryHardwareSources(sources);
        // The values cover the awkward shapes: a dword with the top bit set, data longer than an
        // int32, and strings with no terminator, with a zero in the middle, or with no bytes at
        // all.
        writeFile(win::registryFilePath(),
                  "REGEDIT4\n\n"
                  "[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor]\n"
                  "\"CrashReport\"=dword:00000000\n"
                  "\"Negative\"=dword:fffffffe\n"
                  "\"Short\"=\"ab\"\n"
                  "\"Long\"=hex:01,02,03,04,05\n"
                  "\"Unterminated\"=hex(1):61,62,63\n"
                  "\"Embedded\"=hex(1):61,62,00,63,64,00\n"
                  "\"Empty\"=hex(1):\n"
                  "@=\"unnamed\"\n"
                  "\n[HKEY_LOCAL_MACHINE\\Software\\Vantor]\n\"BaseUrl\"=\"http://www.example.com/\"\n"
                  "\n[HKEY_CURRENT_CONFIG\\Shortened]\n");
    }
    // Puts the default sources back, so later tests do not look into this fixture's folder. It
    // runs before the members below are destroyed.
    void TearDown() override { win::setRegistryHardwareSources(win::RegistryHardwareSources()); }

    TempUserFolders folders;
    // Built before SetUp() runs, which takes the folder's path from it.
    TempFolder machine;
};

// Below the root, names match in any letter case; the root itself must match in case and may be
// shortened but not lengthened. A shortened root picks one root and does not try the next: HKEY
// stands for HKEY_CLASSES_ROOT, so the Software\Vantor key under another root is not found.
TEST_F(RegistryUtilTest, KeyExists) {
    struct Case {
        std::string path;
        bool exists;
    };
    const Case cases[] = {
        {"HKEY_CURRENT_USER", true},
        {"HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor", true},
        {"HKEY_CURRENT_USER\\software\\vantor corporation\\VANTOR", true},
        {"HKEY_CURRENT_USER\\Software\\Vantor", false},
        {"HKEY_LOCAL_MACHINE\\Software\\Vantor", true},
        {kProcessor0, true},
        {"HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\1", true},
        {"HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\2", false},
        // A root name may be cut short: the first root it begins, in order.
        {"HKEY_CURRENT\\Shortened", true},       // HKEY_CURRENT_CONFIG
        {"HKEY_CURRENT_U\\Software", true},      // HKEY_CURRENT_USER
        {"HKEY_LOCAL\\Software\\Vantor", true},  // HKEY_LOCAL_MACHINE
        {"HKEY\\Software\\Vantor", false},       // HKEY_CLASSES_ROOT
        {"HKEY_PERF", true},                     // HKEY_PERFORMANCE_DATA
        {"HKEY_CURRENT_USERS\\Software", false},
        {"HKCU\\Software", false},
        {"hkey_current_user\\Software", false},
        {"\\Software", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(V3D::RegistryUtil::keyExists(c.path), c.exists) << c.path;
}

TEST_F(RegistryUtilTest, ReadInt32) {
    struct Case {
        std::string path;
        bool read;
        // The starting pattern shows which bytes a read replaced. The bytes fill the integer from
        // the low end: "ab" with its terminator is 61 62 00 and gives 0x55006261, while 61 62 63
        // gives 0x55636261. Five bytes do not fit, so that read fails and changes nothing.
        std::int32_t value;  // the output afterwards, starting from 0x55555555
    };
    const Case cases[] = {
        // The processor clock of the machine profile.
        {kProcessor0 + "\\~MHz", true, 2400},
        {"HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor\\CrashReport", true, 0},
        {"HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor\\crashreport", true, 0},
        {"HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor\\Negative", true, -2},
        // Any type is read as bytes: two bytes replace the low half.
        {"HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor\\Short", true, 0x55006261},
        {"HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor\\Unterminated", true, 0x55636261},
        {"HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor\\Long", false, 0x55555555},
        {"HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor\\Missing", false, 0x55555555},
        {"HKEY_CURRENT_USER\\Software\\Missing\\CrashReport", false, 0x55555555},
        {"HKEY_CURRENT_USER", false, 0x55555555},
        {"HKCU\\Software\\VANTOR Corporation\\Vantor\\CrashReport", false, 0x55555555},
    };
    for (const Case& c : cases) {
        std::int32_t value = 0x55555555;
        EXPECT_EQ(V3D::RegistryUtil::readInt32(c.path, value), c.read) << c.path;
        EXPECT_EQ(value, c.value) << c.path;
    }
}

// A string ends at its first zero byte, whatever the stored type: 61 62 00 63 64 00 reads as "ab",
// and the dword 0 starts with a zero byte and reads as empty. Data without a terminator is used
// whole. A failed read keeps the old text.
TEST_F(RegistryUtilTest, ReadString) {
    struct Case {
        std::string path;
        bool read;
        std::string value;  // the output afterwards, starting from "old"
    };
    // The trailing backslash matters: the part after the last one is the value name, so this path
    // alone asks for the unnamed value.
    const std::string product = "HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor\\";
    const Case cases[] = {
        {kProcessor0 + "\\ProcessorNameString", true, "AMD Test CPU"},
        {kProcessor0 + "\\VendorIdentifier", true, "AuthenticAMD"},
        {"HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\BIOS\\SystemProductName", false, "old"},
        {"HKEY_LOCAL_MACHINE\\Software\\Vantor\\BaseUrl", true, "http://www.example.com/"},
        {product + "Short", true, "ab"},
        {product + "Unterminated", true, "abc"},
        {product + "Embedded", true, "ab"},
        {product + "Empty", true, ""},
        {product, true, "unnamed"},  // an empty value name is the key's unnamed value
        {product + "CrashReport", true, ""},
        {product + "Missing", false, "old"},
        {"HKEY_NOWHERE\\Software\\Vantor\\BaseUrl", false, "old"},
    };
    for (const Case& c : cases) {
        std::string value = "old";
        EXPECT_EQ(V3D::RegistryUtil::readString(c.path, value), c.read) << c.path;
        EXPECT_EQ(value, c.value) << c.path;
    }
}

}  // namespace
