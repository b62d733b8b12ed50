#include "platform/com/SievedBus.h"

#include "platform/com/BusSieve.h"

#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The input half of a sieved bus stream: bytes read from the socket's own
// stream go through a BusSieve, and only what passed is handed to GLib.
// GLib's connection reads it without blocking (the pollable interface).
struct VantorSieveInput {
    GInputStream parent_instance;
    GInputStream* base;
    win::BusSieve* sieve;
    std::uint8_t* chunk;  // what one read from the socket fills
};
struct VantorSieveInputClass {
    GInputStreamClass parent_class;
};

// The output half: the socket's own stream, passed through. (Handed the
// socket's stream itself, GLib would write to the socket of a socket
// connection, which the sieved stream is not.)
struct VantorBusOutput {
    GOutputStream parent_instance;
    GOutputStream* base;
};
struct VantorBusOutputClass {
    GOutputStreamClass parent_class;
};

// The stream GLib's connection is made on: the sieved input and the
// passed-through output.
struct VantorSievedStream {
    GIOStream parent_instance;
    GIOStream* raw;
    GInputStream* input;
    GOutputStream* output;
};
struct VantorSievedStreamClass {
    GIOStreamClass parent_class;
};

namespace {

void vantor_sieve_input_pollable_init(GPollableInputStreamInterface* iface);

void vantor_bus_output_pollable_init(GPollableOutputStreamInterface* iface);

G_DEFINE_TYPE_WITH_CODE(VantorSieveInput, vantor_sieve_input, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, vantor_sieve_input_pollable_init))
G_DEFINE_TYPE_WITH_CODE(VantorBusOutput, vantor_bus_output, G_TYPE_OUTPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_OUTPUT_STREAM, vantor_bus_output_pollable_init))
G_DEFINE_TYPE(VantorSievedStream, vantor_sieved_stream, G_TYPE_IO_STREAM)

VantorSieveInput* sieveInput(gpointer stream) {
    return G_TYPE_CHECK_INSTANCE_CAST(stream, vantor_sieve_input_get_type(), VantorSieveInput);
}

VantorBusOutput* busOutput(gpointer stream) {
    return G_TYPE_CHECK_INSTANCE_CAST(stream, vantor_bus_output_get_type(), VantorBusOutput);
}

VantorSievedStream* sievedStream(gpointer stream) {
    return G_TYPE_CHECK_INSTANCE_CAST(stream, vantor_sieved_stream_get_type(), VantorSievedStream);
}

// What one read from the socket takes at most.
constexpr gsize kChunkBytes = 64u << 10;

// Fills the sieve from the socket by `read` until some of it passed, then
// hands that out; a read's end, error or would-block is returned as is.
template <typename Read>
gssize readSieved(VantorSieveInput* self, void* buffer, gsize count, const Read& read) {
    while (!self->sieve->ready()) {
        const gssize got = read(self->chunk, kChunkBytes);
        if (got <= 0)
            return got;
        self->sieve->feed(self->chunk, static_cast<std::size_t>(got));
    }
    return static_cast<gssize>(self->sieve->take(static_cast<std::uint8_t*>(buffer), count));
}

gssize sieveReadNonblocking(GPollableInputStream* stream, void* buffer, gsize count, GError** error) {
    VantorSieveInput* self = sieveInput(stream);
    return readSieved(self, buffer, count, [self, error](std::uint8_t* into, gsize size) {
        return g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(self->base), into, size, nullptr,
                                                        error);
    });
}

// A pollable stream's source that fires with `child` (whose reference it
// takes).
GSource* pollableSource(gpointer stream, GSource* child, GCancellable* cancellable) {
    GSource* source = g_pollable_source_new_full(stream, child, cancellable);
    g_source_unref(child);
    return source;
}

gboolean sieveCanPoll(GPollableInputStream*) { return TRUE; }

gboolean sieveIsReadable(GPollableInputStream* stream) {
    VantorSieveInput* self = sieveInput(stream);
    return self->sieve->ready() > 0 || g_pollable_input_stream_is_readable(G_POLLABLE_INPUT_STREAM(self->base));
}

GSource* sieveCreateSource(GPollableInputStream* stream, GCancellable* cancellable) {
    VantorSieveInput* self = sieveInput(stream);
    // Bytes already sieved are readable now, whatever the socket says.
    GSource* child = self->sieve->ready() > 0
                         ? g_timeout_source_new(0)
                         : g_pollable_input_stream_create_source(G_POLLABLE_INPUT_STREAM(self->base), cancellable);
    return pollableSource(stream, child, cancellable);
}

void vantor_sieve_input_pollable_init(GPollableInputStreamInterface* iface) {
    iface->can_poll = sieveCanPoll;
    iface->is_readable = sieveIsReadable;
    iface->create_source = sieveCreateSource;
    iface->read_nonblocking = sieveReadNonblocking;
}

gssize sieveRead(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
    VantorSieveInput* self = sieveInput(stream);
    return readSieved(self, buffer, count, [self, cancellable, error](std::uint8_t* into, gsize size) {
        return g_input_stream_read(self->base, into, size, cancellable, error);
    });
}

// The socket itself is closed with the stream that owns it.
gboolean sieveClose(GInputStream*, GCancellable*, GError**) { return TRUE; }

void sieveFinalize(GObject* object) {
    VantorSieveInput* self = sieveInput(object);
    delete self->sieve;
    delete[] self->chunk;
    g_clear_object(&self->base);
    G_OBJECT_CLASS(vantor_sieve_input_parent_class)->finalize(object);
}

void vantor_sieve_input_class_init(VantorSieveInputClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = sieveFinalize;
    G_INPUT_STREAM_CLASS(klass)->read_fn = sieveRead;
    G_INPUT_STREAM_CLASS(klass)->close_fn = sieveClose;
}

void vantor_sieve_input_init(VantorSieveInput* self) {
    self->base = nullptr;
    self->sieve = new win::BusSieve(win::GLibMessageRules());
    self->chunk = new std::uint8_t[kChunkBytes];
}

GPollableOutputStream* outputBase(gpointer stream) { return G_POLLABLE_OUTPUT_STREAM(busOutput(stream)->base); }

gssize outputWriteNonblocking(GPollableOutputStream* stream, const void* buffer, gsize count, GError** error) {
    return g_pollable_output_stream_write_nonblocking(outputBase(stream), buffer, count, nullptr, error);
}

gboolean outputCanPoll(GPollableOutputStream*) { return TRUE; }

gboolean outputIsWritable(GPollableOutputStream* stream) {
    return g_pollable_output_stream_is_writable(outputBase(stream));
}

GSource* outputCreateSource(GPollableOutputStream* stream, GCancellable* cancellable) {
    return pollableSource(stream, g_pollable_output_stream_create_source(outputBase(stream), cancellable), cancellable);
}

void vantor_bus_output_pollable_init(GPollableOutputStreamInterface* iface) {
    iface->can_poll = outputCanPoll;
    iface->is_writable = outputIsWritable;
    iface->create_source = outputCreateSource;
    iface->write_nonblocking = outputWriteNonblocking;
}

gssize outputWrite(GOutputStream* stream, const void* buffer, gsize count, GCancellable* cancellable, GError** error) {
    return g_output_stream_write(busOutput(stream)->base, buffer, count, cancellable, error);
}

gboolean outputFlush(GOutputStream* stream, GCancellable* cancellable, GError** error) {
    return g_output_stream_flush(busOutput(stream)->base, cancellable, error);
}

gboolean outputClose(GOutputStream*, GCancellable*, GError**) { return TRUE; }

void outputFinalize(GObject* object) {
    g_clear_object(&busOutput(object)->base);
    G_OBJECT_CLASS(vantor_bus_output_parent_class)->finalize(object);
}

void vantor_bus_output_class_init(VantorBusOutputClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = outputFinalize;
    G_OUTPUT_STREAM_CLASS(klass)->write_fn = outputWrite;
    G_OUTPUT_STREAM_CLASS(klass)->flush = outputFlush;
    G_OUTPUT_STREAM_CLASS(klass)->close_fn = outputClose;
}

void vantor_bus_output_init(VantorBusOutput* self) { self->base = nullptr; }

GInputStream* sievedGetInput(GIOStream* stream) { return sievedStream(stream)->input; }

GOutputStream* sievedGetOutput(GIOStream* stream) { return sievedStream(stream)->output; }

gboolean sievedClose(GIOStream* stream, GCancellable* cancellable, GError** error) {
    return g_io_stream_close(sievedStream(stream)->raw, cancellable, error);
}

void sievedFinalize(GObject* object) {
    VantorSievedStream* self = sievedStream(object);
    g_clear_object(&self->input);
    g_clear_object(&self->output);
    g_clear_object(&self->raw);
    G_OBJECT_CLASS(vantor_sieved_stream_parent_class)->finalize(object);
}

void vantor_sieved_stream_class_init(VantorSievedStreamClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = sievedFinalize;
    G_IO_STREAM_CLASS(klass)->get_input_stream = sievedGetInput;
    G_IO_STREAM_CLASS(klass)->get_output_stream = sievedGetOutput;
    G_IO_STREAM_CLASS(klass)->close_fn = sievedClose;
}

void vantor_sieved_stream_init(VantorSievedStream* self) {
    self->raw = nullptr;
    self->input = nullptr;
    self->output = nullptr;
}

// The longest line the bus may answer the authentication with.
constexpr std::size_t kLongestAuthLine = 512;

// EXTERNAL authentication as the process's user; the bus checks it
// against the socket's peer credentials. The bytes read past the bus's
// answer (none from a bus, which waits for the first message) go in
// *rest.
bool authenticate(GIOStream* raw, std::vector<std::uint8_t>* rest, GError** error) {
    GOutputStream* out = g_io_stream_get_output_stream(raw);
    GInputStream* in = g_io_stream_get_input_stream(raw);
    std::string hello(1, '\0');
    hello += "AUTH EXTERNAL ";
    for (const char c : std::to_string(getuid())) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
        hello += hex;
    }
    hello += "\r\n";
    if (!g_output_stream_write_all(out, hello.data(), hello.size(), nullptr, nullptr, error))
        return false;
    std::string line;
    std::size_t end = std::string::npos;
    while ((end = line.find("\r\n")) == std::string::npos) {
        char piece[kLongestAuthLine];
        const gssize got = g_input_stream_read(in, piece, sizeof piece, nullptr, error);
        if (got < 0)
            return false;
        if (got == 0 || line.size() + static_cast<std::size_t>(got) > kLongestAuthLine) {
            g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "the bus answered no authentication");
            return false;
        }
        line.append(piece, static_cast<std::size_t>(got));
    }
    if (line.compare(0, 3, "OK ") != 0) {
        gchar* shown = g_strescape(line.substr(0, end).c_str(), nullptr);
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "the bus refused the authentication: %s", shown);
        g_free(shown);
        return false;
    }
    rest->assign(line.begin() + static_cast<std::ptrdiff_t>(end + 2), line.end());
    static const char kBegin[] = "BEGIN\r\n";
    return g_output_stream_write_all(out, kBegin, sizeof kBegin - 1, nullptr, nullptr, error);
}

bool onUnixSocket(GIOStream* stream) {
    return G_IS_SOCKET_CONNECTION(stream) &&
           g_socket_get_family(g_socket_connection_get_socket(G_SOCKET_CONNECTION(stream))) == G_SOCKET_FAMILY_UNIX;
}

// The interface a method call GLib cannot decode is sent to instead: no
// object has it, so GLib answers the caller with an error.
constexpr const char* kUndecodableInterface = "org.vantor.Error.ArgumentsCannotBeRead";

// A header field code no message uses, which GLib keeps and ignores.
constexpr std::uint8_t kSetAsideField = 0xEE;

// The message's header, bounded by `size`, with its body left out: its
// SIGNATURE field set aside (so the header alone reads) and a body length
// of 0. Empty when the header holds a field of a type the bus never sends
// in one (its size unknown here).
std::vector<std::uint8_t> headerAlone(const std::uint8_t* message, std::size_t size) {
    const bool little = message[0] == 'l';
    const auto u32 = [&](std::size_t at) {
        return little ? std::uint32_t(message[at]) | std::uint32_t(message[at + 1]) << 8 |
                            std::uint32_t(message[at + 2]) << 16 | std::uint32_t(message[at + 3]) << 24
                      : std::uint32_t(message[at + 3]) | std::uint32_t(message[at + 2]) << 8 |
                            std::uint32_t(message[at + 1]) << 16 | std::uint32_t(message[at]) << 24;
    };
    const std::size_t end = 16 + static_cast<std::size_t>(u32(12));
    const std::size_t bodyAt = (end + 7) / 8 * 8;
    if (bodyAt > size)
        return {};
    std::vector<std::uint8_t> header(message, message + bodyAt);
    std::fill(header.begin() + 4, header.begin() + 8, 0);
    std::size_t at = 16;
    while (at < end) {
        at = (at + 7) / 8 * 8;
        // code, signature length 1, type, NUL
        if (at + 4 > end || message[at + 1] != 1 || message[at + 3] != 0)
            return {};
        const std::size_t field = at;
        const char type = static_cast<char>(message[at + 2]);
        at += 4;
        if (type == 's' || type == 'o') {
            at = (at + 3) / 4 * 4;
            if (at + 4 > end)
                return {};
            at += 4 + static_cast<std::size_t>(u32(at)) + 1;
        } else if (type == 'g') {
            if (at >= end)
                return {};
            at += 1 + static_cast<std::size_t>(message[at]) + 1;
        } else if (type == 'u') {
            at = (at + 3) / 4 * 4 + 4;
        } else {
            return {};
        }
        if (message[field] == G_DBUS_MESSAGE_HEADER_FIELD_SIGNATURE)
            header[field] = kSetAsideField;
    }
    return at == end ? header : std::vector<std::uint8_t>{};
}

// In place of a method call GLib cannot decode: the same call (serial,
// sender, path, member) without its arguments, to an interface no object
// has, which GLib answers with an error. The caller gets its answer at
// once instead of waiting for one that never comes. Nothing in place of
// any other message (a reply or a signal, which nobody answers).
std::vector<std::uint8_t> refusedCall(const std::uint8_t* message, std::size_t size) {
    if ((message[0] != 'l' && message[0] != 'B') || message[1] != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
        return {};
    std::vector<std::uint8_t> header = headerAlone(message, size);
    if (header.empty())
        return {};
    GDBusMessage* call =
        g_dbus_message_new_from_blob(header.data(), header.size(), G_DBUS_CAPABILITY_FLAGS_NONE, nullptr);
    if (!call)
        return {};
    g_dbus_message_set_header(call, static_cast<GDBusMessageHeaderField>(kSetAsideField), nullptr);
    g_dbus_message_set_interface(call, kUndecodableInterface);
    gsize length = 0;
    guchar* blob = g_dbus_message_to_blob(call, &length, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr);
    g_object_unref(call);
    std::vector<std::uint8_t> instead;
    if (blob)
        instead.assign(blob, blob + length);
    g_free(blob);
    return instead;
}

}  // namespace

namespace win {

BusSieve::Rules GLibMessageRules() {
    return {[](const std::uint8_t* header) -> std::ptrdiff_t {
                return g_dbus_message_bytes_needed(const_cast<guchar*>(header), BusSieve::kFixedHeaderBytes, nullptr);
            },
            [](const std::uint8_t* message, std::size_t size) {
                GDBusMessage* read = g_dbus_message_new_from_blob(const_cast<guchar*>(message), size,
                                                                  G_DBUS_CAPABILITY_FLAGS_NONE, nullptr);
                if (read)
                    g_object_unref(read);
                return read != nullptr;
            },
            refusedCall};
}

GDBusConnection* OpenSievedBus(const std::string& address, GError** error) {
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GIOStream* raw = g_dbus_address_get_stream_sync(address.c_str(), nullptr, nullptr, error);
    if (!raw)
        return nullptr;
    if (!onUnixSocket(raw)) {
        g_object_unref(raw);
        return g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, error);
    }
    std::vector<std::uint8_t> rest;
    if (!authenticate(raw, &rest, error)) {
        g_io_stream_close(raw, nullptr, nullptr);
        g_object_unref(raw);
        return nullptr;
    }
    VantorSieveInput* input = sieveInput(g_object_new(vantor_sieve_input_get_type(), nullptr));
    input->base = G_INPUT_STREAM(g_object_ref(g_io_stream_get_input_stream(raw)));
    input->sieve->feed(rest.data(), rest.size());
    VantorSievedStream* stream = sievedStream(g_object_new(vantor_sieved_stream_get_type(), nullptr));
    stream->raw = raw;
    stream->input = G_INPUT_STREAM(input);
    VantorBusOutput* output = busOutput(g_object_new(vantor_bus_output_get_type(), nullptr));
    output->base = G_OUTPUT_STREAM(g_object_ref(g_io_stream_get_output_stream(raw)));
    stream->output = G_OUTPUT_STREAM(output);
    // Authenticated already: GLib only says Hello.
    GDBusConnection* connection = g_dbus_connection_new_sync(
        G_IO_STREAM(stream), nullptr, G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION, nullptr, nullptr, error);
    g_object_unref(stream);
    return connection;
}

namespace {

struct Opening {
    std::function<GDBusConnection*(GError**)> open;
    std::function<void(GDBusConnection*)> done;
};

void openInThread(GTask* task, gpointer, gpointer data, GCancellable*) {
    const auto* opening = static_cast<const Opening*>(data);
    GError* error = nullptr;
    GDBusConnection* connection = opening->open(&error);
    if (connection)
        g_task_return_pointer(task, connection, g_object_unref);
    else
        g_task_return_error(task, error);
}

void onOpened(GObject*, GAsyncResult* result, gpointer) {
    auto* opening = static_cast<Opening*>(g_task_get_task_data(G_TASK(result)));
    auto* connection = static_cast<GDBusConnection*>(g_task_propagate_pointer(G_TASK(result), nullptr));
    std::function<void(GDBusConnection*)> done = std::move(opening->done);
    done(connection);
}

void openAsync(std::function<GDBusConnection*(GError**)> open, std::function<void(GDBusConnection*)> done) {
    GTask* task = g_task_new(nullptr, nullptr, onOpened, nullptr);
    g_task_set_task_data(task, new Opening{std::move(open), std::move(done)},
                         [](gpointer data) { delete static_cast<Opening*>(data); });
    g_task_run_in_thread(task, openInThread);
    g_object_unref(task);
}

}  // namespace

void OpenSievedBusAsync(const std::string& address, std::function<void(GDBusConnection*)> done) {
    openAsync([address](GError** error) { return OpenSievedBus(address, error); }, std::move(done));
}

void SievedSessionBusAsync(std::function<void(GDBusConnection*)> done) { openAsync(SievedSessionBus, std::move(done)); }

GDBusConnection* SievedSessionBus(GError** error) {
    static std::mutex lock;
    static GDBusConnection* kept = nullptr;
    std::lock_guard<std::mutex> hold(lock);
    if (!kept) {
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error);
        if (!address)
            return nullptr;
        kept = OpenSievedBus(address, error);
        g_free(address);
        if (!kept)
            return nullptr;
        g_dbus_connection_set_exit_on_close(kept, TRUE);
    }
    return G_DBUS_CONNECTION(g_object_ref(kept));
}

}  // namespace win
