#include "network/replication/SharedStringDictionary.h"

#include "network/replication/WireFormat.h"
#include "transport/BitStream.h"

namespace VNT {
namespace Network {

int SharedStringDictionary::slotOf(const std::string& text) const {
    auto it = sentSlots.find(text);
    return it == sentSlots.end() ? 0 : it->second;
}

void SharedStringDictionary::write(BitStream& stream, const std::string& text) {
    if (text.empty()) {
        stream.Write(std::uint8_t(0));
        return;
    }
    if (int slot = slotOf(text)) {
        stream.Write(std::uint8_t(slot));
        return;
    }
    // Check the length before any slot changes, so a refused text leaves
    // both halves of the connection in step.
    if (text.size() > WireFormat::maximumTextLength)
        WireFormat::writeString(stream, text);
    const int slot = nextSlot;
    if (!sentTexts[slot].empty())
        sentSlots.erase(sentTexts[slot]);
    sentTexts[slot] = text;
    sentSlots[text] = slot;
    nextSlot = slot % slotCount + 1;
    stream.Write(std::uint8_t(0x80 + slot));
    WireFormat::writeString(stream, text);
}

std::string SharedStringDictionary::read(BitStream& stream) {
    const std::uint8_t code = WireFormat::readByte(stream);
    if (code == 0)
        return std::string();
    if (code >= 0x80) {
        // 128 names no slot; its text is read and kept nowhere.
        std::string text = WireFormat::readString(stream);
        const int slot = code - 0x80;
        if (slot >= 1 && slot <= slotCount)
            receivedTexts[slot] = text;
        return text;
    }
    return receivedTexts[code];
}

}  // namespace Network
}  // namespace VNT
