// Reads a bit stream made of the input with every kind of read, in an order
// the input itself chooses. No read may go outside the stream's bytes or
// report success past its end.
#include "transport/BitStream.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 65536)
        return 0;
    // The first bytes choose the reads; the stream is the whole input, read
    // only, borrowed without a copy.
    VNT::BitStream in(data, std::uint32_t(size), false);
    std::uint8_t buffer[64];
    std::size_t script = 0;
    for (int step = 0; step < 256 && in.GetUnreadBits() > 0; ++step) {
        const std::uint8_t op = data[script % size];
        const std::uint8_t arg = data[(script + 1) % size];
        script += 2;
        switch (op % 16) {
        case 0: {
            bool b;
            in.Read(b);
            break;
        }
        case 1: {
            bool b;
            in.ReadBitUnchecked(b);
            break;
        }
        case 2: in.ExtractBits(buffer, arg % (8 * sizeof buffer) + 1, true); break;
        case 3: in.ExtractBits(buffer, arg % (8 * sizeof buffer) + 1, false); break;
        case 4: in.ReadByteAligned(buffer, arg % sizeof buffer); break;
        case 5: in.ReadBytes(buffer, arg % sizeof buffer); break;
        case 6: in.ReadPacked(buffer, 8 * (arg % 8 + 1), (arg & 0x80) != 0); break;
        case 7: {
            std::uint8_t v;
            in.Read(v);
            break;
        }
        case 8: {
            std::uint16_t v;
            in.Read(v);
            std::int16_t w;
            in.ReadPacked(w, false);
            break;
        }
        case 9: {
            std::uint32_t v;
            in.Read(v);
            std::uint32_t w;
            in.ReadPacked(w);
            break;
        }
        case 10: {
            std::uint64_t v;
            in.Read(v);
            std::int64_t w;
            in.ReadPacked(w, false);
            break;
        }
        case 11: {
            float f;
            in.Read(f);
            double d;
            in.Read(d);
            break;
        }
        case 12: in.SkipBits(arg % 40); break;
        case 13: in.AlignReadToByteBoundary(); break;
        case 14: in.SetReadOffset(std::int32_t(arg) * 8 % std::int32_t(size * 8 + 1)); break;
        default: {
            std::int8_t v;
            in.ReadPacked(v, (arg & 1) != 0);
            break;
        }
        }
    }
    return 0;
}
