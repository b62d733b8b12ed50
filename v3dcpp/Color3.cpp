/*
 * Converts packed and byte colours to float channels and supplies named constants and a random
 * pick from a fixed table. The constants and the table are function-local statics, built on first
 * use, so code running during static initialisation can call them too.
 */
#include "V3D/Color3.h"

#include "platform/win/CRuntime.h"
#include "V3D/Color3uint8.h"

#include <algorithm>

namespace V3D {

// The factor is 1/255 rounded, so bytes 0 to 255 map to 0 to 1.
Color3::Color3(const Color3uint8& c) : r(c.r * 0.003921569f), g(c.g * 0.003921569f), b(c.b * 0.003921569f) {}

// The top byte is ignored: 0x80FF0000 gives (1, 0, 0).
Color3 Color3::fromARGB(std::uint32_t argb) {
    return Color3(static_cast<float>((argb >> 16) & 0xFFu) / 255.0f, static_cast<float>((argb >> 8) & 0xFFu) / 255.0f,
                  static_cast<float>(argb & 0xFFu) / 255.0f);
}

namespace {

constexpr int wheelSize = 8;

const Color3* wheel() {
    static const Color3 colors[wheelSize] = {
        Color3(0.0f, 0.0f, 1.0f), Color3(1.0f, 0.0f, 0.0f), Color3(0.0f, 1.0f, 0.0f), Color3(1.0f, 0.5f, 0.0f),
        Color3(1.0f, 1.0f, 0.0f), Color3(0.0f, 0.7f, 1.0f), Color3(0.7f, 0.0f, 1.0f), Color3(0.5f, 0.5f, 0.0f),
    };
    return colors;
}

}  // namespace

// Multiplying before dividing keeps the integer fraction: rand() = 4095 gives 32760 / 32767 = 0,
// and 4096 gives 1. With the clamp, each entry gets 4096 of the 32768 values.
Color3 Color3::randomFromWheel() {
    // floor(rand() * 8 / 32767); rand() = 32767 alone would give 8.
    const int index = std::min(wheelSize - 1, win::crt_rand() * wheelSize / win::CRT_RAND_MAX);
    return wheel()[index];
}

const Color3& Color3::red() {
    static const Color3 c(1.0f, 0.0f, 0.0f);
    return c;
}
const Color3& Color3::green() {
    static const Color3 c(0.0f, 1.0f, 0.0f);
    return c;
}
const Color3& Color3::blue() {
    static const Color3 c(0.0f, 0.0f, 1.0f);
    return c;
}
const Color3& Color3::purple() {
    static const Color3 c(0.7f, 0.0f, 1.0f);
    return c;
}
const Color3& Color3::yellow() {
    static const Color3 c(1.0f, 1.0f, 0.0f);
    return c;
}
const Color3& Color3::orange() {
    static const Color3 c(1.0f, 0.5f, 0.0f);
    return c;
}
const Color3& Color3::black() {
    static const Color3 c(0.0f, 0.0f, 0.0f);
    return c;
}
const Color3& Color3::gray() {
    static const Color3 c(0.7f, 0.7f, 0.7f);
    return c;
}
const Color3& Color3::white() {
    static const Color3 c(1.0f, 1.0f, 1.0f);
    return c;
}

}  // namespace V3D
