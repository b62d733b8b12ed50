#include "platform/com/BusSieve.h"

#include <gio/gio.h>

#include <algorithm>

namespace win {

namespace {

// The fixed part of a message header, from which GLib sizes the message.
constexpr std::size_t kFixedHeaderBytes = 16;

// Whether GLib's connection would read the message (no file descriptors
// are ever negotiated on a sieved connection).
bool decodable(const std::uint8_t* data, std::size_t size) {
    GDBusMessage* message =
        g_dbus_message_new_from_blob(const_cast<guchar*>(data), size, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr);
    if (!message)
        return false;
    g_object_unref(message);
    return true;
}

}  // namespace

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
        const guchar* head = incoming_.data() + at;
        const gssize needed = g_dbus_message_bytes_needed(const_cast<guchar*>(head), kFixedHeaderBytes, nullptr);
        if (needed < static_cast<gssize>(kFixedHeaderBytes)) {
            broken_ = true;
            pass(head, incoming_.size() - at);
            at = incoming_.size();
            break;
        }
        const std::size_t length = static_cast<std::size_t>(needed);
        if (incoming_.size() - at < length)
            break;
        if (decodable(head, length))
            pass(head, length);
        else
            ++dropped_;
        at += length;
    }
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
