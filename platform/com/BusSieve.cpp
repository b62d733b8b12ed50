/*
 * Splits a byte stream into whole messages and queues those the rules accept. Input gathers in
 * incoming_, where cut sizes and judges it; pass appends the outcome to passed_, and take copies
 * it out. Once a header cannot be sized, broken_ stays set and later input skips the cutting.
 */
#include "platform/com/BusSieve.h"

#include <algorithm>

namespace win {

void BusSieve::feed(const std::uint8_t* data, std::size_t size) {
    if (broken_) {
        pass(data, size);
        return;
    }
    incoming_.insert(incoming_.end(), data, data + size);
    cut();
}

void BusSieve::cut() {
    std::size_t at = 0;
    while (incoming_.size() - at >= kFixedHeaderBytes) {
        const std::uint8_t* head = incoming_.data() + at;
        const std::ptrdiff_t needed = rules_.size(head);
        if (needed < static_cast<std::ptrdiff_t>(kFixedHeaderBytes)) {
            broken_ = true;
            pass(head, incoming_.size() - at);
            at = incoming_.size();
            break;
        }
        const std::size_t length = static_cast<std::size_t>(needed);
        // The rest has yet to arrive: with 40 bytes needed and 30 held, all 30 wait for the next
        // feed.
        if (incoming_.size() - at < length)
            break;
        if (rules_.readable(head, length)) {
            pass(head, length);
        } else {
            ++dropped_;
            if (rules_.replacement) {
                const std::vector<std::uint8_t> instead = rules_.replacement(head, length);
                pass(instead.data(), instead.size());
            }
        }
        at += length;
    }
    // Erased once after the loop, because head points into this buffer while messages are judged.
    incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(at));
}

void BusSieve::pass(const std::uint8_t* data, std::size_t size) {
    if (taken_ == passed_.size()) {
        passed_.clear();
        taken_ = 0;
    }
    passed_.insert(passed_.end(), data, data + size);
}

std::size_t BusSieve::take(std::uint8_t* out, std::size_t size) {
    const std::size_t count = std::min(size, ready());
    std::copy_n(passed_.data() + taken_, count, out);
    taken_ += count;
    return count;
}

}  // namespace win
