/*
 * Checks the translation of Windows virtual keys to key codes and of a 256-byte keyboard state to
 * modifier bits.
 */
#include "GLV3D/KeyCodes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(KeyCodes, VirtualKeysToKeyCodes) {
    // The extended flag tells apart two keys that share a virtual key: 16 gives 304 without it and
    // 303 with it. The last three rows have no key code and give 0, among them 400, which lies
    // beyond the 256 virtual keys.
    const struct {
        unsigned int vk;
        bool extended;
        int code;
    } cases[] = {
        {'A', false, 97},  {'Z', false, 122}, {16, false, 304},  {16, true, 303},   {17, false, 306}, {18, true, 307},
        {13, false, 13},   {'5', false, 53},  {222, false, 39},  {192, false, 96},  {223, false, 96}, {46, false, 127},
        {96, false, 256},  {107, false, 270}, {38, false, 273},  {37, false, 276},  {34, false, 281}, {112, false, 282},
        {126, false, 296}, {145, false, 302}, {161, false, 303}, {164, false, 308}, {92, false, 312}, {44, false, 316},
        {42, false, 316},  {93, false, 319},  {0, false, 0},     {127, false, 0},   {400, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(V3D::keyCodeOfVirtualKey(c.vk, c.extended), c.code) << c.vk;
}

TEST(KeyCodes, ModifierBitsFromTheKeyboardState) {
    std::uint8_t state[256] = {};
    EXPECT_EQ(V3D::modifiersOfKeyboardState(state), 0u);
    state[160] = 0x80;  // left shift
    // The high bit means down and the low bit toggled, so 0x81 counts as down and 0x01 does not.
    state[163] = 0x81;  // right control
    state[165] = 0x01;  // right alt toggled, not down
    EXPECT_EQ(V3D::modifiersOfKeyboardState(state), 1u | 128u);

    // Generic keys down: with a side down only that side; without one the
    // left key.
    std::uint8_t generic[256] = {};
    generic[16] = 0x80;
    generic[17] = 0x80;
    generic[163] = 0x80;
    generic[18] = 0x80;
    // Shift has no side down and gives the left bit, 1; control has its right side down and gives
    // 128 alone; alt again falls back to the left, 256.
    EXPECT_EQ(V3D::modifiersOfKeyboardState(generic), 1u | 128u | 256u);
}

}  // namespace
