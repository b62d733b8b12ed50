/*
 * Turns the virtual key numbers and keyboard state bytes of Windows into the key codes and
 * modifier bits of this library. The two functions share no changing state: one looks a single key
 * up, the other works out the modifiers from a whole snapshot of the keyboard. The lookup table is
 * built on first use and only read after that.
 */
#include "GLV3D/KeyCodes.h"

#include "GLV3D/GWindow.h"

namespace V3D {
namespace {

struct KeyTable {
    int code[323] = {};
    KeyTable() {
        for (int vk : {8, 9, 12, 13, 19, 27, 32})
            code[vk] = vk;
        for (int vk = 48; vk <= 57; ++vk)
            code[vk] = vk;
        const int pairs[][2] = {
            {222, 39},  {188, 44}, {189, 45},  {190, 46},  {191, 47},  {186, 59},  {187, 61},  {219, 91},  {220, 92},
            {221, 93},  {192, 96}, {223, 96},  {46, 127},  {110, 266}, {111, 267}, {106, 268}, {109, 269}, {107, 270},
            {38, 273},  {40, 274}, {39, 275},  {37, 276},  {45, 277},  {36, 278},  {35, 279},  {33, 280},  {34, 281},
            {144, 300}, {20, 301}, {145, 302}, {161, 303}, {160, 304}, {163, 305}, {162, 306}, {165, 307}, {164, 308},
            {91, 311},  {92, 312}, {47, 315},  {42, 316},  {44, 316},  {3, 318},   {93, 319},
        };
        for (const auto& p : pairs)
            code[p[0]] = p[1];
        // Ten consecutive codes from 256 up, so 96 gives 256 and 105 gives 265, just below the 266
        // of the pair for 110.
        for (int vk = 96; vk <= 105; ++vk)
            code[vk] = 256 + (vk - 96);
        for (int vk = 112; vk <= 126; ++vk)
            code[vk] = 282 + (vk - 112);
    }
};

}  // namespace

// Letters and the three generic modifier keys are answered before the table, which has no entries
// for them. An unknown key gives 0.
int keyCodeOfVirtualKey(unsigned int vk, bool extended) {
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<int>(vk - 'A' + 'a');
    // A generic key takes its side from the extended flag and gets the code its sided key has in
    // the table: 303 as for 161, or 304 as for 160.
    if (vk == 16)
        return extended ? 303 : 304;
    if (vk == 17)
        return extended ? 305 : 306;
    if (vk == 18)
        return extended ? 307 : 308;
    static const KeyTable table;
    if (vk < 1 || vk > 322)
        return 0;
    return table.code[vk];
}

// The state must have at least 166 entries, as index 165 is read.
std::uint32_t modifiersOfKeyboardState(const std::uint8_t* state) {
    // Each modifier: its generic key, its left and right keys and their bits.
    // A keyboard state that keeps only the generic key down (no side known)
    // counts as the left key.
    const struct {
        int vk, left, right;
        std::uint32_t leftBit, rightBit;
    } keys[] = {{16, 160, 161, KMOD_LSHIFT, KMOD_RSHIFT},
                {17, 162, 163, KMOD_LCTRL, KMOD_RCTRL},
                {18, 164, 165, KMOD_LALT, KMOD_RALT}};
    const auto down = [state](int vk) { return (state[vk] & 0x80) != 0; };
    std::uint32_t m = 0;
    for (const auto& k : keys) {
        if (down(k.left))
            m |= k.leftBit;
        if (down(k.right))
            m |= k.rightBit;
        if (down(k.vk) && !down(k.left) && !down(k.right))
            m |= k.leftBit;
    }
    return m;
}

}  // namespace V3D
