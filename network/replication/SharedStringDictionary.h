// The 127-slot text cache of one connection and one purpose (instance-id
// scopes, or the values of one string property). The writer half numbers
// the texts this side sends; the reader half stores the texts the other
// side announced, exactly in the slots the other side chose. A known text
// costs one byte; a new one its slot byte and the text.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace VNT {

class BitStream;

namespace Network {

class SharedStringDictionary {
public:
    static constexpr int slotCount = 127;

    // The byte 0 for the empty text, the slot of a known text, or 128 + a
    // new slot followed by the text. Throws as the text writer does.
    void write(BitStream& stream, const std::string& text);
    // The slot's text; reading past the end throws
    // "BitStream >> unsigned char failed" or a text reader's error.
    std::string read(BitStream& stream);

    // The slot of a text already sent, or 0.
    int slotOf(const std::string& text) const;
    // The next slot the writer will fill.
    int nextWriteSlot() const { return nextSlot; }

private:
    // Writer half.
    std::map<std::string, int> sentSlots;
    std::array<std::string, slotCount + 1> sentTexts;
    int nextSlot = 1;
    // Reader half.
    std::array<std::string, slotCount + 1> receivedTexts;
};

}  // namespace Network
}  // namespace VNT
