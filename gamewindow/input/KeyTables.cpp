/*
 * Translates between the keyboard device's scan codes, key codes and virtual keys by lookup in one
 * constant set of tables. build() writes the scan-to-key table as runs and derives the reverse
 * from it, so an edited run changes both directions; the virtual keys are listed on their own. A
 * code without an entry, or outside its table, answers 0.
 */
#include "gamewindow/input/KeyTables.h"

#include <array>
#include <utility>

namespace VNT {

namespace {

struct Tables {
    std::array<std::int16_t, 256> keyOfScan{};
    std::array<std::uint8_t, kKeyCodeCount> scanOfKey{};
    std::array<std::uint8_t, kKeyCodeCount> vkOfKey{};
};

// Gives consecutive scan codes the listed key codes: keys(t, 16, {'q', 'w', ...}) puts 'q' at 16
// and 'w' at 17. The index is not checked, so a run must end by scan code 255.
void keys(Tables& t, int firstScan, std::initializer_list<int> codes) {
    int scan = firstScan;
    for (int code : codes)
        t.keyOfScan[static_cast<std::size_t>(scan++)] = static_cast<std::int16_t>(code);
}

void keyRange(Tables& t, int firstScan, int lastScan, int firstKey) {
    for (int scan = firstScan; scan <= lastScan; ++scan)
        t.keyOfScan[static_cast<std::size_t>(scan)] = static_cast<std::int16_t>(firstKey + scan - firstScan);
}

void vkRange(Tables& t, int firstKey, int lastKey, int firstVk) {
    for (int key = firstKey; key <= lastKey; ++key)
        t.vkOfKey[static_cast<std::size_t>(key)] = static_cast<std::uint8_t>(firstVk + key - firstKey);
}

Tables build() {
    Tables t;
    keys(t, 1, {27});
    keyRange(t, 2, 10, '1');
    keys(t, 11, {'0', '-', '=', 8, 9});
    keys(t, 16, {'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[', ']', 13, 306});
    keys(t, 30, {'a', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', '`', 304, '\\'});
    keys(t, 44, {'z', 'x', 'c', 'v', 'b', 'n', 'm', ',', '.', '/', 303, 268, 308, ' ', 301});
    keyRange(t, 59, 68, 282);
    keys(t, 69, {300, 302, 263, 264, 265, 269, 260, 261, 262, 270, 257, 258, 259, 256, 266});
    keys(t, 86, {'\\', 292, 293});
    keys(t, 100, {294, 295, 296});
    keys(t, 141, {272});
    keys(t, 156, {271, 305});
    keys(t, 181, {267});
    keys(t, 183, {317, 307});
    keys(t, 197, {19});
    keys(t, 199, {278, 273, 280});
    keys(t, 203, {276});
    keys(t, 205, {275});
    keys(t, 207, {279, 274, 281, 277, 127});
    keys(t, 219, {310, 309, 319});

    // The inverse; where two scan codes give one key the lower one wins,
    // except the backslash, which maps back to the key beside left Shift.
    for (int scan = 255; scan >= 1; --scan) {
        // Walking downwards lets a lower scan code overwrite a higher one. Backslash stands at 43
        // and 86, so the loop ends with 43 and the assignment after it puts 86 in place.
        const int key = t.keyOfScan[static_cast<std::size_t>(scan)];
        // Key 0 means "no key"; the unused scan codes must not claim a slot in the inverse.
        if (key > 0 && key < kKeyCodeCount)
            t.scanOfKey[static_cast<std::size_t>(key)] = static_cast<std::uint8_t>(scan);
    }
    t.scanOfKey['\\'] = 86;

    // Letters and digits get no virtual key in these tables, so virtualKeyOfKeyCode answers 0 for
    // them.
    for (int key : {8, 9, 13, 27, 32})
        t.vkOfKey[static_cast<std::size_t>(key)] = static_cast<std::uint8_t>(key);
    const std::pair<int, int> single[] = {
        {'\\', 226}, {127, 46},  {266, 110}, {267, 111}, {268, 106}, {269, 109}, {270, 107}, {271, 13},
        {273, 38},   {274, 40},  {275, 39},  {276, 37},  {277, 45},  {278, 36},  {279, 35},  {280, 33},
        {281, 34},   {300, 144}, {301, 20},  {302, 145}, {303, 161}, {304, 160}, {305, 163}, {306, 162},
        {307, 165},  {308, 164}, {309, 92},  {310, 91},  {316, 42},  {317, 44},  {319, 93}};
    for (const auto& [key, vk] : single)
        t.vkOfKey[static_cast<std::size_t>(key)] = static_cast<std::uint8_t>(vk);
    vkRange(t, 256, 265, 96);
    vkRange(t, 282, 296, 112);
    return t;
}

const Tables& tables() {
    // The language runs this initialisation once even when threads arrive together, and the tables
    // are constant afterwards, so readers need no lock.
    static const Tables t = build();
    return t;
}

}  // namespace

int keyCodeOfScanCode(int scan) {
    if (scan < 0 || scan > 255)
        return 0;
    return tables().keyOfScan[static_cast<std::size_t>(scan)];
}

int scanCodeOfKeyCode(int key) {
    if (key < 0 || key >= kKeyCodeCount)
        return 0;
    return tables().scanOfKey[static_cast<std::size_t>(key)];
}

int virtualKeyOfKeyCode(int key) {
    if (key < 0 || key >= kKeyCodeCount)
        return 0;
    return tables().vkOfKey[static_cast<std::size_t>(key)];
}

// Left Shift and right Ctrl held (bytes 42 and 157) give 0x001 | 0x080 = 0x081. A null state
// counts as nothing held.
std::int32_t modifierMask(const std::uint8_t* keyState) {
    if (!keyState)
        return 0;
    const std::pair<int, std::int32_t> bits[] = {{42, MOD_LEFT_SHIFT},  {54, MOD_RIGHT_SHIFT}, {29, MOD_LEFT_CTRL},
                                                 {157, MOD_RIGHT_CTRL}, {56, MOD_LEFT_ALT},    {184, MOD_RIGHT_ALT}};
    std::int32_t mask = 0;
    for (const auto& [scan, bit] : bits)
        if (keyState[scan] & 0x80)
            mask |= bit;
    return mask;
}

}  // namespace VNT
