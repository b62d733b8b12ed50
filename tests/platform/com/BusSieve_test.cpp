// The sieve in front of GLib's bus connection, with GLib's rules: whole
// messages pass in any pieces, one GLib cannot decode is dropped and the
// next still passes, and a stream whose framing is broken passes as it came.
#include "platform/com/BusSieve.h"

#include "platform/com/SievedBus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace win {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A method call carrying `body`, as the bus sends it.
Bytes messageWith(GVariant* body) {
    GDBusMessage* message = g_dbus_message_new_method_call(":1.7", "/o", "a.b", "M");
    g_dbus_message_set_serial(message, 9);
    g_dbus_message_set_body(message, body);
    gsize size = 0;
    guchar* blob = g_dbus_message_to_blob(message, &size, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr);
    g_object_unref(message);
    Bytes bytes(blob, blob + size);
    g_free(blob);
    return bytes;
}

// Variants holding arrays, `depth` of each: past 32, more containers than
// GLib reads in one message.
Bytes nestedMessage(int depth) {
    GVariant* value = g_variant_new_int32(1);
    for (int i = 0; i < depth; ++i)
        value = g_variant_new_variant(g_variant_new_array(nullptr, &value, 1));
    return messageWith(g_variant_new_tuple(&value, 1));
}

Bytes through(BusSieve& sieve, const Bytes& in, std::size_t piece) {
    Bytes out;
    for (std::size_t at = 0; at < in.size(); at += piece) {
        sieve.feed(in.data() + at, std::min(piece, in.size() - at));
        std::uint8_t buffer[7];
        while (const std::size_t got = sieve.take(buffer, sizeof buffer))
            out.insert(out.end(), buffer, buffer + got);
    }
    return out;
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(BusSieve, PassesWhatGLibDecodesAndDropsWhatItCannot) {
    const Bytes plain = messageWith(g_variant_new("(si)", "text", 42));
    const Bytes deepest = nestedMessage(31);
    const Bytes tooDeep = nestedMessage(33);
    Bytes broken = plain;
    broken[0] = 'x';  // no endianness GLib knows: the message cannot be sized
    struct Case {
        const char* name;
        Bytes in;
        Bytes out;
        std::size_t dropped;
    };
    const Case cases[] = {
        {"one message", plain, plain, 0},
        {"as deep as GLib reads", deepest, deepest, 0},
        {"too deep, between two", joined({plain, tooDeep, plain}), joined({plain, plain}), 1},
        {"broken framing passes as it came", joined({broken, plain}), joined({broken, plain}), 0},
    };
    for (const Case& c : cases)
        for (const std::size_t piece : {std::size_t(1), std::size_t(5), std::size_t(4096)}) {
            BusSieve sieve(GLibMessageRules());
            EXPECT_EQ(through(sieve, c.in, piece), c.out) << c.name << ", pieces of " << piece;
            EXPECT_EQ(sieve.dropped(), c.dropped) << c.name << ", pieces of " << piece;
            EXPECT_EQ(sieve.waiting(), 0u) << c.name << ", pieces of " << piece;
        }
}

TEST(BusSieve, HoldsAMessageUntilItIsWhole) {
    const Bytes plain = messageWith(g_variant_new("(s)", "text"));
    BusSieve sieve(GLibMessageRules());
    sieve.feed(plain.data(), plain.size() - 1);
    EXPECT_EQ(sieve.ready(), 0u);
    EXPECT_EQ(sieve.waiting(), plain.size() - 1);
    sieve.feed(&plain.back(), 1);
    EXPECT_EQ(sieve.ready(), plain.size());
}

}  // namespace
}  // namespace win
