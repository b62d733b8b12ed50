// The key tables: scan codes to key codes and back, virtual keys, and the
// modifier mask of a keyboard state.
#include "gamewindow/input/KeyTables.h"

#include "platform/window/WindowConstants.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace VNT;

namespace {

// The character keys of the main block give their characters, a row at a
// time from the scan code of its first key; the extra key beside left Shift
// is a second backslash.
TEST(KeyTables, CharacterKeysGiveTheirCharacters) {
    const struct {
        int firstScan;
        const char* keys;
    } rows[] = {{2, "1234567890-="}, {16, "qwertyuiop[]"}, {30, "asdfghjkl;'`"}, {43, "\\zxcvbnm,./"}, {86, "\\"}};
    for (const auto& row : rows)
        for (int i = 0; row.keys[i]; ++i)
            EXPECT_EQ(keyCodeOfScanCode(row.firstScan + i), row.keys[i]) << "scan " << row.firstScan + i;
}

// The keys that are not characters reach the window layer's virtual keys
// through their key codes; extended keys (0x80 added) are told from the
// keypad keys that share their scan codes.
TEST(KeyTables, NamedKeysReachTheirVirtualKeys) {
    const struct {
        int scan;
        int vk;
    } keys[] = {{1, win::VK_ESCAPE},  {14, win::VK_BACK},    {15, win::VK_TAB},     {28, win::VK_RETURN},
                {57, win::VK_SPACE},  {58, win::VK_CAPITAL}, {59, win::VK_F1},      {68, win::VK_F10},
                {88, win::VK_F12},    {156, win::VK_RETURN}, {199, win::VK_HOME},   {200, win::VK_UP},
                {201, win::VK_PRIOR}, {203, win::VK_LEFT},   {205, win::VK_RIGHT},  {207, win::VK_END},
                {208, win::VK_DOWN},  {209, win::VK_NEXT},   {210, win::VK_INSERT}, {211, win::VK_DELETE},
                {221, win::VK_APPS}};
    for (const auto& k : keys) {
        const int key = keyCodeOfScanCode(k.scan);
        EXPECT_NE(key, 0) << "scan " << k.scan;
        EXPECT_EQ(virtualKeyOfKeyCode(key), k.vk) << "scan " << k.scan;
    }
    // The keypad's Home and arrows are other keys than the extended ones.
    for (int scan : {71, 72, 75, 77, 79, 80})
        EXPECT_NE(keyCodeOfScanCode(scan), keyCodeOfScanCode(scan + 0x80)) << "scan " << scan;
}

TEST(KeyTables, ScanCodesWithoutAKeyGiveNone) {
    for (int scan : {0, 84, 255, -1, 256})
        EXPECT_EQ(keyCodeOfScanCode(scan), 0) << "scan " << scan;
}

TEST(KeyTables, KeyCodesMapBackToTheirScanCodesAndTheBackslashToTheKeyBesideLeftShift) {
    for (int scan = 1; scan < 256; ++scan) {
        const int key = keyCodeOfScanCode(scan);
        if (key != 0 && key != '\\') {
            EXPECT_EQ(scanCodeOfKeyCode(key), scan) << "key " << key;
        }
    }
    EXPECT_EQ(scanCodeOfKeyCode(92), 86);
    EXPECT_EQ(scanCodeOfKeyCode(316), 0);
    EXPECT_EQ(scanCodeOfKeyCode(kKeyCodeCount), 0);
    EXPECT_EQ(scanCodeOfKeyCode(-5), 0);
}

TEST(KeyTables, KeyCodesGiveVirtualKeys) {
    const struct {
        int key;
        int vk;
    } cases[] = {{8, 8},     {13, 13},   {32, 32},   {92, 226},  {127, 46},  {256, 96},  {265, 105}, {266, 110},
                 {267, 111}, {268, 106}, {269, 109}, {270, 107}, {271, 13},  {273, 38},  {276, 37},  {281, 34},
                 {282, 112}, {296, 126}, {300, 144}, {303, 161}, {306, 162}, {307, 165}, {308, 164}, {309, 92},
                 {310, 91},  {316, 42},  {317, 44},  {319, 93},  {'a', 0},   {322, 0},   {323, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(virtualKeyOfKeyCode(c.key), c.vk) << "key " << c.key;
}

TEST(KeyTables, EachModifierKeySetsItsOwnBit) {
    const struct {
        int scan;
        std::int32_t mask;
    } cases[] = {{42, 0x001}, {54, 0x002}, {29, 0x040}, {157, 0x080}, {56, 0x100}, {184, 0x200}, {30, 0}};
    for (const auto& c : cases) {
        std::uint8_t state[256] = {};
        state[c.scan] = 0x80;
        state[c.scan] |= 0x01;  // only bit 7 counts
        EXPECT_EQ(modifierMask(state), c.mask) << "scan " << c.scan;
    }
    std::uint8_t both[256] = {};
    both[42] = both[157] = 0x80;
    EXPECT_EQ(modifierMask(both), 0x081);
    both[42] = 0x7F;
    EXPECT_EQ(modifierMask(both), 0x080);
    EXPECT_EQ(modifierMask(nullptr), 0);
}

}  // namespace
