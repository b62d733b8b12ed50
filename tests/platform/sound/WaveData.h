// Small sound files made in memory for the sound tests: 16-bit PCM WAV.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace soundtest {

inline void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

inline void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// A sine tone of the frequency, at the rate, with one or two channels.
inline std::string toneWave(double seconds, int channels = 1, int rate = 22050, double frequency = 440.0) {
    const std::uint32_t frames = static_cast<std::uint32_t>(seconds * rate);
    const std::uint32_t bytes = frames * static_cast<std::uint32_t>(channels) * 2u;
    std::string out = "RIFF";
    put32(out, 36 + bytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(channels));
    put32(out, static_cast<std::uint32_t>(rate));
    put32(out, static_cast<std::uint32_t>(rate * channels * 2));
    put16(out, static_cast<std::uint32_t>(channels * 2));
    put16(out, 16);
    out += "data";
    put32(out, bytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double s = 0.5 * std::sin(2.0 * 3.141592653589793 * frequency * i / rate);
        const std::int16_t v = static_cast<std::int16_t>(s * 32767.0);
        for (int c = 0; c < channels; ++c)
            put16(out, static_cast<std::uint16_t>(c == 0 ? v : static_cast<std::int16_t>(-v)));
    }
    return out;
}

}  // namespace soundtest
