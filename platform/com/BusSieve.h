// The bytes a message bus sends, cut into whole messages and passed on only
// when GLib can decode them. GLib's own connection closes itself on the
// first message it cannot decode (a body nested more deeply than it reads,
// though the bus daemon let it through), and with it every object the
// program serves on that connection. Sieved first, such a message is
// dropped and its sender gets no answer; the connection stays.
//
// A stream whose framing is broken (a header GLib cannot size) cannot be
// cut any further: from there on the bytes pass as they come, and GLib
// ends the connection as it would have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace win {

class BusSieve {
public:
    // Takes bytes as they arrive, in pieces of any size.
    void feed(const std::uint8_t* data, std::size_t size);
    // Copies out up to `size` bytes of the messages that passed; the count.
    std::size_t take(std::uint8_t* out, std::size_t size);
    // Bytes that passed and are not yet taken.
    std::size_t ready() const { return passed_.size() - taken_; }
    // Bytes of a message not yet whole (the most one needs is the bus's
    // own limit on a message, which GLib's sizing enforces).
    std::size_t waiting() const { return incoming_.size(); }
    // Messages dropped so far.
    std::size_t dropped() const { return dropped_; }

private:
    void cut();
    void pass(const std::uint8_t* data, std::size_t size);

    std::vector<std::uint8_t> incoming_;
    std::vector<std::uint8_t> passed_;
    std::size_t taken_ = 0;
    std::size_t dropped_ = 0;
    bool broken_ = false;
};

}  // namespace win
