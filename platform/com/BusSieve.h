// The bytes a message bus sends, cut into whole messages and passed on only
// when the receiver can read them. GLib's own connection closes itself on
// the first message it cannot decode (a body nested more deeply than it
// reads, though the bus daemon let it through), and with it every object
// the program serves on that connection. Sieved first, such a message is
// dropped, or replaced by one the receiver reads, as its rules say; the
// connection stays.
//
// A stream whose framing is broken (a header that cannot be sized) cannot
// be cut any further: from there on the bytes pass as they come, and the
// receiver ends the connection as it would have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace win {

class BusSieve {
public:
    // The fixed part of a message header, from which a message is sized.
    static constexpr std::size_t kFixedHeaderBytes = 16;

    // The receiver's rules: the whole size of the message that begins with
    // the fixed header given (less than kFixedHeaderBytes when it cannot be
    // sized; never more than the receiver would read), whether the
    // receiver can read a whole message, and what passes in place of one
    // it cannot (nothing when empty or when there is no such rule).
    struct Rules {
        std::ptrdiff_t (*size)(const std::uint8_t* header);
        bool (*readable)(const std::uint8_t* message, std::size_t size);
        std::vector<std::uint8_t> (*replacement)(const std::uint8_t* message, std::size_t size) = nullptr;
    };

    explicit BusSieve(Rules rules) : rules_(rules) {}

    // Takes bytes as they arrive, in pieces of any size.
    void feed(const std::uint8_t* data, std::size_t size);
    // Copies out up to `size` bytes of the messages that passed; the count.
    std::size_t take(std::uint8_t* out, std::size_t size);
    // Bytes that passed and are not yet taken.
    std::size_t ready() const { return passed_.size() - taken_; }
    // Bytes of a message not yet whole (at most the size the rules give
    // the message).
    std::size_t waiting() const { return incoming_.size(); }
    // Messages dropped so far.
    std::size_t dropped() const { return dropped_; }

private:
    void cut();
    void pass(const std::uint8_t* data, std::size_t size);

    Rules rules_;
    std::vector<std::uint8_t> incoming_;
    std::vector<std::uint8_t> passed_;
    std::size_t taken_ = 0;
    std::size_t dropped_ = 0;
    bool broken_ = false;
};

}  // namespace win
