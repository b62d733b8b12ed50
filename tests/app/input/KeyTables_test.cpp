// The key tables: scan codes to key codes and back, virtual keys, and the
// modifier mask of a keyboard state.
#include "app/input/KeyTables.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace VNT;

namespace {

TEST(KeyTables, ScanCodesGiveTheirKeyCodes)
{
    // The last five cases give 0: the codes 0, 84 and 255 have no key, and -1 and 256 lie just
    // outside the 256 entries.
    const struct {
        int scan;
        int key;
    } cases[] = {{1, 27},    {2, '1'},   {10, '9'},  {11, '0'},  {14, 8},    {16, 'q'},  {28, 13},  {29, 306},
                 {30, 'a'},  {41, '`'},  {42, 304},  {43, '\\'}, {44, 'z'},  {53, '/'},  {54, 303}, {55, 268},
                 {56, 308},  {57, ' '},  {59, 282},  {68, 291},  {69, 300},  {71, 263},  {74, 269}, {82, 256},
                 {83, 266},  {86, '\\'}, {87, 292},  {88, 293},  {102, 296}, {141, 272}, {156, 271}, {157, 305},
                 {181, 267}, {183, 317}, {184, 307}, {197, 19},  {200, 273}, {203, 276}, {205, 275}, {211, 127},
                 {219, 310}, {221, 319}, {0, 0},     {84, 0},    {255, 0},   {-1, 0},    {256, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(keyCodeOfScanCode(c.scan), c.key) << "scan " << c.scan;
}

TEST(KeyTables, KeyCodesMapBackToTheirScanCodesAndTheBackslashToTheKeyBesideLeftShift)
{
    for (int scan = 1; scan < 256; ++scan) {
        const int key = keyCodeOfScanCode(scan);
        // Scan codes 43 and 86 both give the backslash, so the way back can name only one of them.
        // Other keys must come from a single scan code each, or this loop fails.
        if (key != 0 && key != '\\') {
            EXPECT_EQ(scanCodeOfKeyCode(key), scan) << "key " << key;
        }
    }
    // 92 is the backslash and goes back to 86, not 43. A key without a scan code, the count itself
    // and a negative key give 0.
    EXPECT_EQ(scanCodeOfKeyCode(92), 86);
    EXPECT_EQ(scanCodeOfKeyCode(316), 0);
    EXPECT_EQ(scanCodeOfKeyCode(kKeyCodeCount), 0);
    EXPECT_EQ(scanCodeOfKeyCode(-5), 0);
}

TEST(KeyTables, KeyCodesGiveVirtualKeys)
{
    // Two keys may share a virtual key: 13 and 271 both give 13. The last three cases have none
    // and give 0.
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

TEST(KeyTables, EachModifierKeySetsItsOwnBit)
{
    const struct {
        int scan;
        std::int32_t mask;
    } cases[] = {{42, 0x001}, {54, 0x002}, {29, 0x040}, {157, 0x080}, {56, 0x100}, {184, 0x200}, {30, 0}};
    for (const auto& c : cases) {
        // A fresh, cleared state for each case, so a bit left by the case before cannot add to the
        // mask.
        std::uint8_t state[256] = {};
        state[c.scan] = 0x80;
        state[c.scan] |= 0x01;  // only bit 7 counts
        EXPECT_EQ(modifierMask(state), c.mask) << "scan " << c.scan;
    }
    std::uint8_t both[256] = {};
    // Keys held together combine their bits: 0x001 and 0x080 make 0x081.
    both[42] = both[157] = 0x80;
    EXPECT_EQ(modifierMask(both), 0x081);
    // 0x7F sets every bit except bit 7, so this key counts as up and only 0x080 stays.
    both[42] = 0x7F;
    EXPECT_EQ(modifierMask(both), 0x080);
    EXPECT_EQ(modifierMask(nullptr), 0);
}

}  // namespace
