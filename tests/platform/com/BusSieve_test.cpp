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

// A method call carrying `body`, as the bus sends it (from :1.3); a signal
// when `signal` says so.
Bytes messageWith(GVariant* body, bool signal = false) {
    GDBusMessage* message =
        signal ? g_dbus_message_new_signal("/o", "a.b", "M") : g_dbus_message_new_method_call(":1.7", "/o", "a.b", "M");
    g_dbus_message_set_serial(message, 9);
    g_dbus_message_set_sender(message, ":1.3");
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
Bytes nestedMessage(int depth, bool signal = false) {
    GVariant* value = g_variant_new_int32(1);
    for (int i = 0; i < depth; ++i)
        value = g_variant_new_variant(g_variant_new_array(nullptr, &value, 1));
    return messageWith(g_variant_new_tuple(&value, 1), signal);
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
    const Bytes tooDeep = nestedMessage(33, true);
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
        {"a signal too deep, between two", joined({plain, tooDeep, plain}), joined({plain, plain}), 1},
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

// A method call GLib cannot decode passes as the same call without its
// arguments, to an interface no object has (GLib answers it with an
// error), in either byte order; a signal passes as nothing.
TEST(BusSieve, ACallGLibCannotDecodePassesAsOneToAnInterfaceNoObjectHas) {
    Bytes bigEndian = nestedMessage(33);
    {
        GDBusMessage* message =
            g_dbus_message_new_from_blob(bigEndian.data(), bigEndian.size(), G_DBUS_CAPABILITY_FLAGS_NONE, nullptr);
        ASSERT_EQ(message, nullptr);  // past what GLib reads
        GDBusMessage* call = g_dbus_message_new_method_call(":1.7", "/o", "a.b", "M");
        g_dbus_message_set_byte_order(call, G_DBUS_MESSAGE_BYTE_ORDER_BIG_ENDIAN);
        g_dbus_message_set_serial(call, 9);
        g_dbus_message_set_sender(call, ":1.3");
        GVariant* value = g_variant_new_int32(1);
        for (int i = 0; i < 33; ++i)
            value = g_variant_new_variant(g_variant_new_array(nullptr, &value, 1));
        g_dbus_message_set_body(call, g_variant_new_tuple(&value, 1));
        gsize size = 0;
        guchar* blob = g_dbus_message_to_blob(call, &size, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr);
        bigEndian.assign(blob, blob + size);
        g_free(blob);
        g_object_unref(call);
    }
    const struct {
        const char* name;
        Bytes in;
        bool call;
    } cases[] = {
        {"a call", nestedMessage(33), true},
        {"a call, big-endian", bigEndian, true},
        {"a signal", nestedMessage(33, true), false},
    };
    for (const auto& c : cases) {
        BusSieve sieve(GLibMessageRules());
        const Bytes out = through(sieve, c.in, 4096);
        EXPECT_EQ(sieve.dropped(), 1u) << c.name;
        if (!c.call) {
            EXPECT_TRUE(out.empty()) << c.name;
            continue;
        }
        Bytes copy = out;
        GDBusMessage* passed =
            g_dbus_message_new_from_blob(copy.data(), copy.size(), G_DBUS_CAPABILITY_FLAGS_NONE, nullptr);
        ASSERT_NE(passed, nullptr) << c.name;
        EXPECT_EQ(g_dbus_message_get_message_type(passed), G_DBUS_MESSAGE_TYPE_METHOD_CALL) << c.name;
        EXPECT_EQ(g_dbus_message_get_serial(passed), 9u) << c.name;
        EXPECT_STREQ(g_dbus_message_get_sender(passed), ":1.3") << c.name;
        EXPECT_STREQ(g_dbus_message_get_destination(passed), ":1.7") << c.name;
        EXPECT_STREQ(g_dbus_message_get_path(passed), "/o") << c.name;
        EXPECT_STREQ(g_dbus_message_get_member(passed), "M") << c.name;
        EXPECT_STREQ(g_dbus_message_get_interface(passed), "org.vantor.Error.ArgumentsCannotBeRead") << c.name;
        EXPECT_EQ(g_dbus_message_get_body(passed), nullptr) << c.name;
        EXPECT_EQ(g_dbus_message_get_signature(passed), std::string()) << c.name;
        g_object_unref(passed);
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
