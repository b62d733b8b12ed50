// Reads arbitrary bytes through a binary reader. The first byte holds the
// flags (bit 0 compressed, bit 1 big-endian), the second the number of
// operations that follow (a byte each, with a byte of argument); the rest is
// the data read. Reading may only fail with BinaryInput::ReadError.
#include "V3D/BinaryInput.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > (1u << 24))
        return 0;
    const bool compressed = data[0] & 1;
    const int byteOrder = (data[0] & 2) ? 0 : 1;
    const std::size_t operations = std::min<std::size_t>(data[1] % 32, (size - 2) / 2);
    const std::uint8_t* script = data + 2;
    const std::uint8_t* payload = script + 2 * operations;
    const int payloadLength = int(size - 2 - 2 * operations);

    std::unique_ptr<V3D::BinaryInput> in;
    try {
        in = std::make_unique<V3D::BinaryInput>(payload, payloadLength, byteOrder, compressed, (data[0] & 4) != 0);
    } catch (const V3D::BinaryInput::ReadError&) {
        return 0;
    }

    std::vector<std::uint8_t> sink(256);
    for (std::size_t i = 0; i < operations; ++i) {
        const int op = script[2 * i] % 10;
        const int arg = script[2 * i + 1];
        try {
            switch (op) {
            case 0: in->readUInt8(); break;
            case 1: in->readUInt16(); break;
            case 2: in->readUInt32(); break;
            case 3: in->readString(); break;
            case 4: in->readString(arg); break;
            case 5: in->readBytes(arg, sink.data()); break;
            case 6: in->setPosition(arg * 4 - 64); break;
            case 7: in->skip(arg - 128); break;
            case 8:
                in->beginBits();
                in->readBits(arg % 33);
                in->endBits();
                break;
            case 9: in->getCArray(); break;
            }
        } catch (const V3D::BinaryInput::ReadError&) {
        }
    }
    return 0;
}
