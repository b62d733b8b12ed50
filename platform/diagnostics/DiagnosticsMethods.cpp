/*
 * Turns a method name and a GVariant tuple into a MethodResult: callMethod looks the name up in a
 * table, checks the tuple's type and runs the matching function. A result either holds a finished
 * reply or an error, or tells the caller what is left to do through waitIdle, serverInput,
 * heldInput or later, with value still null and error empty. The window functions act on live
 * windows directly, so calls belong on the UI thread. The providers behind CommandUI and Describe
 * sit in function-local statics that the setters replace, and a call that finds none ends in an
 * error.
 */
#include "platform/diagnostics/DiagnosticsMethods.h"

#include "platform/diagnostics/InputText.h"
#include "platform/diagnostics/MessageRecorder.h"
#include "platform/diagnostics/ServerInput.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/x11/X11Backend.h"
#include "platform/window/RawInput.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <glib.h>

#include <functional>
#include <memory>

namespace diag {

// The argument types here must agree with the signatures in kMethods and with the tuples the
// functions build. ListWindows has one out argument of type a(tsstiiiiuut), so its reply is that
// array inside one more tuple; Snapshot has three, so its reply is (uuay).
const char* const kIntrospection =
    "<node>"
    " <interface name='org.vantor.Diagnostics'>"
    "  <method name='ListWindows'><arg type='a(tsstiiiiuut)' direction='out'/></method>"
    "  <method name='Snapshot'><arg type='t' name='hwnd' direction='in'/>"
    "   <arg type='u' direction='out'/><arg type='u' direction='out'/><arg type='ay' direction='out'/></method>"
    "  <method name='Input'><arg type='s' name='input' direction='in'/></method>"
    "  <method name='Post'><arg type='t' name='hwnd' direction='in'/><arg type='u' name='message' direction='in'/>"
    "   <arg type='t' name='wParam' direction='in'/><arg type='x' name='lParam' direction='in'/>"
    "   <arg type='b' direction='out'/></method>"
    "  <method name='Send'><arg type='t' name='hwnd' direction='in'/><arg type='u' name='message' direction='in'/>"
    "   <arg type='t' name='wParam' direction='in'/><arg type='x' name='lParam' direction='in'/>"
    "   <arg type='x' direction='out'/></method>"
    "  <method name='WaitIdle'><arg type='i' name='milliseconds' direction='in'/>"
    "   <arg type='b' direction='out'/></method>"
    "  <method name='MessageLog'><arg type='b' name='clear' direction='in'/>"
    "   <arg type='as' direction='out'/></method>"
    "  <method name='CommandUI'><arg type='u' name='id' direction='in'/>"
    "   <arg type='b' direction='out'/><arg type='b' direction='out'/><arg type='s' direction='out'/></method>"
    "  <method name='Describe'><arg type='s' name='topic' direction='in'/>"
    "   <arg type='as' direction='out'/></method>"
    " </interface>"
    "</node>";

namespace {

// Bounds the whole listing, not the children of one parent: one counter is shared by the entire
// walk.
constexpr int kMostWindows = 10000;

// The static is built on first use, so a setter also works when it runs before this file's other
// statics exist. The reference lets the setter assign and the caller test for an empty function.
CommandUiProvider& commandUiProvider() {
    static CommandUiProvider provider;
    return provider;
}

DescribeProvider& describeProvider() {
    static DescribeProvider provider;
    return provider;
}

DeferredDescribeProvider& deferredDescribeProvider() {
    static DeferredDescribeProvider provider;
    return provider;
}

// Window handles travel as 64-bit numbers. Any number can come in, so the result must pass
// IsWindow before it is used.
win::HWND handleOf(guint64 value) { return reinterpret_cast<win::HWND>(static_cast<std::uintptr_t>(value)); }

guint64 numberOf(win::HWND h) { return static_cast<guint64>(reinterpret_cast<std::uintptr_t>(h)); }

// Whether the input is the mouse's alone (keys keep the window core's path).
bool isMouse(const std::vector<win::RawInput>& input) {
    for (const win::RawInput& in : input)
        if (in.kind != win::RawInput::Kind::MouseMove && in.kind != win::RawInput::Kind::ButtonDown &&
            in.kind != win::RawInput::Kind::ButtonUp)
            return false;
    // An empty list has to give false, as inputMethod reads input.front() right after a true
    // answer.
    return !input.empty();
}

MethodResult fail(const std::string& text) {
    MethodResult r;
    r.error = text;
    return r;
}

// The value stays floating: no reference is taken here, so whoever uses the result takes it over.
MethodResult reply(GVariant* value) {
    MethodResult r;
    r.value = value;
    return r;
}

// Messages whose parameters are plain numbers or handles: a caller outside
// the process can never hand a window procedure a pointer.
bool postable(win::UINT m, win::LPARAM l) {
    // This is a list of what may pass, and anything else is refused. Before adding a message, make
    // sure that neither wParam nor lParam can hold an address. A WM_TIMER with lParam 0 passes,
    // one with lParam 1 does not.
    switch (m) {
    case win::WM_NULL:
    case win::WM_CLOSE:
    case win::WM_COMMAND:
    case win::WM_SYSCOMMAND:
    case 0x00F0:  // BM_GETCHECK: a button's check state, read only
        return true;
    case win::WM_TIMER: return l == 0;  // lParam would be a procedure
    default: return (m >= win::WM_KEYDOWN && m <= win::WM_SYSCHAR) || (m >= win::WM_MOUSEMOVE && m <= 0x020E);
    }
}

// Walks the tree depth first: a window is added, then everything below it, then its next sibling.
// The count is shared through the recursion, so once it reaches the limit the loops of all outer
// levels end too.
void listInto(win::HWND parent, GVariantBuilder* b, int* count) {
    for (win::HWND h = win::GetWindow(parent, win::GW_CHILD); h && *count < kMostWindows;
         h = win::GetWindow(h, win::GW_HWNDNEXT)) {
        char cls[256] = {}, text[256] = {};
        win::GetClassName(h, cls, sizeof cls);
        win::GetWindowText(h, text, sizeof text);
        win::RECT r{};
        win::GetWindowRect(h, &r);
        // A parent that is the desktop goes out as 0, so a reader of the list sees 0 and not the
        // desktop's handle.
        const win::HWND owner = win::GetParent(h);
        // The casts matter: the builder reads its variable arguments by the width each format
        // letter states, 64 bits for t and 32 for u. An s must be valid UTF-8, so a window text
        // that is not goes out as "?".
        g_variant_builder_add(b, "(tsstiiiiuut)", numberOf(h), cls, g_utf8_validate(text, -1, nullptr) ? text : "?",
                              static_cast<guint64>(win::GetDlgCtrlID(h)), r.left, r.top, r.right, r.bottom,
                              static_cast<guint32>(win::GetWindowLongPtr(h, win::GWL_STYLE)),
                              static_cast<guint32>(win::GetWindowLongPtr(h, win::GWL_EXSTYLE)),
                              numberOf(owner == win::GetDesktopWindow() ? nullptr : owner));
        ++*count;
        listInto(h, b, count);
    }
}

MethodResult listWindows() {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a(tsstiiiiuut)"));
    int count = 0;
    // The desktop is only the starting point and gets no entry of its own.
    listInto(win::GetDesktopWindow(), &b, &count);
    // g_variant_new ends the builder and takes its contents, so no clear is needed afterwards.
    return reply(g_variant_new("(a(tsstiiiiuut))", &b));
}

// Cuts the window's rectangle out of its root window's picture and returns width, height and three
// bytes a pixel, row by row from the top.
MethodResult snapshot(win::HWND h) {
    if (!win::IsWindow(h))
        return fail("no window " + std::to_string(numberOf(h)));
    const win::HWND top = win::GetAncestor(h, win::GA_ROOT);
    // On the X display the server's pixels are read, so that GL islands
    // (drawn by the GPU, not into the top-level's surface) show too.
    win::PixelBuffer shown;
    // The buffer may point at the local picture, which therefore has to live until the last pixel
    // is read. When the read back fails, the top-level's own surface is used.
    const win::PixelBuffer* buffer = win::x11ReadBack(top, &shown) ? &shown : win::topLevelSurface(top);
    if (!buffer)
        return fail("the window has no pixels (never shown)");
    win::RECT topRect{}, rect{};
    win::GetWindowRect(top, &topRect);
    win::GetWindowRect(h, &rect);
    // Screen coordinates become coordinates in the picture, then are clipped to it. With the
    // top-level at 100,50, a window from 110,70 to 210,120 becomes 10,20 to 110,70; a picture of
    // 80 by 60 cuts that to 10,20 to 80,60, so w is 70, hgt is 40 and the reply holds 8400 bytes.
    const win::RECT inside = win::intersectRects(win::offsetRect(rect, -topRect.left, -topRect.top), buffer->bounds());
    // A window wholly outside the picture gets a width or height of 0 and an empty byte array, not
    // an error.
    const int w = inside.right > inside.left ? inside.right - inside.left : 0;
    const int hgt = inside.bottom > inside.top ? inside.bottom - inside.top : 0;
    GByteArray* bytes = g_byte_array_sized_new(static_cast<guint>(w * hgt * 3));
    for (int y = inside.top; y < inside.top + hgt; ++y)
        for (int x = inside.left; x < inside.left + w; ++x) {
            // The top byte is dropped: 0xFF102030 is sent as 0x10, 0x20, 0x30.
            const std::uint32_t p = buffer->pixel(x, y);
            const guint8 rgb[3] = {static_cast<guint8>(p >> 16), static_cast<guint8>(p >> 8), static_cast<guint8>(p)};
            g_byte_array_append(bytes, rgb, 3);
        }
    // The array's memory passes to the GBytes without a copy. The variant holds its own reference,
    // so ours is dropped at once. TRUE skips the check of the serialised form, as any run of bytes
    // is a valid ay.
    GBytes* data = g_byte_array_free_to_bytes(bytes);
    GVariant* pixels = g_variant_new_from_bytes(G_VARIANT_TYPE("ay"), data, TRUE);
    g_bytes_unref(data);
    return reply(g_variant_new("(uu@ay)", static_cast<guint32>(w), static_cast<guint32>(hgt), pixels));
}

// Post and Send share this function so that both pass the same two checks. Post answers whether
// the message was queued; Send answers with what the window procedure returned.
MethodResult message(bool post, GVariant* parameters) {
    guint64 hwnd = 0, wParam = 0;
    guint32 msg = 0;
    gint64 lParam = 0;
    g_variant_get(parameters, "(tutx)", &hwnd, &msg, &wParam, &lParam);
    const win::HWND h = handleOf(hwnd);
    if (!win::IsWindow(h))
        return fail("no window " + std::to_string(hwnd));
    if (!postable(msg, static_cast<win::LPARAM>(lParam)))
        return fail(std::string("message ") + win::messageName(msg) + " may carry pointers: not sent from outside");
    if (post)
        return reply(g_variant_new(
            "(b)", win::PostMessage(h, msg, static_cast<win::WPARAM>(wParam), static_cast<win::LPARAM>(lParam)) != 0));
    // The window procedure runs to its end inside this call, and the reply waits for it. It may
    // destroy the window, so h is not used afterwards.
    const win::LRESULT r = win::SendMessage(h, msg, static_cast<win::WPARAM>(wParam), static_cast<win::LPARAM>(lParam));
    return reply(g_variant_new("(x)", static_cast<gint64>(r)));
}

}  // namespace

void setCommandUiProvider(CommandUiProvider provider) { commandUiProvider() = std::move(provider); }

void setDescribeProvider(DescribeProvider provider) { describeProvider() = std::move(provider); }

void setDeferredDescribeProvider(DeferredDescribeProvider provider) {
    deferredDescribeProvider() = std::move(provider);
}

// An s value must be valid UTF-8, so bad bytes are replaced first. The builder copies each text,
// which is why it can be freed in the loop. No lines give an empty array.
GVariant* describeReply(const std::vector<std::string>& lines) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
    for (const std::string& line : lines) {
        gchar* text = g_utf8_make_valid(line.c_str(), static_cast<gssize>(line.size()));
        g_variant_builder_add(&b, "s", text);
        g_free(text);
    }
    return g_variant_new("(as)", &b);
}

namespace {

MethodResult snapshotMethod(GVariant* p) {
    guint64 h = 0;
    g_variant_get(p, "(t)", &h);
    return snapshot(handleOf(h));
}

MethodResult inputMethod(GVariant* p) {
    gsize length = 0;
    // The text points into child, so the reference is kept until the text has been copied. Each
    // branch below runs on to the one unref at the end; an early return would leak it.
    GVariant* child = g_variant_get_child_value(p, 0);
    const gchar* text = g_variant_get_string(child, &length);
    MethodResult r;
    std::vector<win::RawInput> input;
    std::string error;
    // The length is checked before anything is parsed. After that the input goes one of three
    // ways: to the server, to the channel for paced play, or straight into the window core.
    if (length > kLongestText)
        r = fail("input text longer than " + std::to_string(kLongestText) + " bytes");
    else if (!parseInput(std::string(text, length), &input, &error))
        r = fail(error);
    else if (isMouse(input) && serverInputReaches(input.front().point)) {
        // On the X11 screen the mouse goes through the server, which makes
        // the core and raw events a device makes.
        r.serverInput = std::move(input);
    } else if (input.size() > 2) {
        // "key ctrl+z" gives four items and is held, while "key enter" gives two and is injected
        // at once. A click that does not go through the server has three items, so it is held as
        // well.
        r.heldInput = std::move(input);
    } else {
        for (const win::RawInput& in : input)
            win::injectInput(in);
        r = reply(g_variant_new("()"));
    }
    g_variant_unref(child);
    return r;
}

MethodResult waitIdleMethod(GVariant* p) {
    gint32 ms = 0;
    g_variant_get(p, "(i)", &ms);
    // Negative times must be refused, as -1 in waitIdle means that no wait was asked for. Both 0
    // and kLongestWait are accepted.
    if (ms < 0 || ms > kLongestWait)
        return fail("WaitIdle takes 0 to " + std::to_string(kLongestWait) + " ms");
    MethodResult r;
    r.waitIdle = ms;
    return r;
}

MethodResult commandUiMethod(GVariant* p) {
    guint32 id = 0;
    g_variant_get(p, "(u)", &id);
    // WM_COMMAND carries the id in 16 bits, so 65535 is the last one accepted.
    if (id > 0xFFFF)
        return fail("CommandUI takes a command id below 65536");
    if (!commandUiProvider())
        return fail("the program answers no command updates");
    CommandUiState state;
    if (!commandUiProvider()(id, &state))
        return fail("the program has no main window");
    // The item's text goes out as UTF-8 whatever bytes it holds.
    gchar* text = g_utf8_make_valid(state.text.c_str(), static_cast<gssize>(state.text.size()));
    // The b format reads a gboolean, which is an int, hence the conversions. The reply copies the
    // text, so it must be built before the text is freed.
    MethodResult r = reply(g_variant_new("(bbs)", gboolean(state.enabled), gboolean(state.checked), text));
    g_free(text);
    return r;
}

MethodResult messageLogMethod(GVariant* p) {
    gboolean clear = FALSE;
    g_variant_get(p, "(b)", &clear);
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
    // The list returned by lines() is a temporary that the loop keeps alive until it ends.
    for (const std::string& line : recorder().lines(clear != FALSE))
        g_variant_builder_add(&b, "s", line.c_str());
    return reply(g_variant_new("(as)", &b));
}

// Asks the deferred provider first. If that one does not take the topic, the direct provider is
// asked and its answer is the reply.
MethodResult describeMethod(GVariant* p) {
    gsize length = 0;
    GVariant* child = g_variant_get_child_value(p, 0);
    // The length is known only once the text was read (the order in which
    // a call's arguments are worked out is the compiler's).
    const char* text = g_variant_get_string(child, &length);
    const std::string topic(text, length);
    g_variant_unref(child);
    if (topic.size() > kLongestText)
        return fail("Describe takes a topic of at most " + std::to_string(kLongestText) + " bytes");
    if (deferredDescribeProvider()) {
        // The provider may answer before the channel has its reply ready:
        // such an answer is kept until then.
        struct Answer {
            bool given = false, ok = false;
            std::vector<std::string> lines;
            std::string error;
            DescribeAnswer deliver;
        };
        // Shared by the provider's callback and by r.later, as either may be the last to go. Its
        // fields have no lock, so both must run on the same thread.
        auto answer = std::make_shared<Answer>();
        const bool taken = deferredDescribeProvider()(
            topic, [answer](bool ok, const std::vector<std::string>& lines, const std::string& error) {
                // Only the first answer counts; a second one is ignored.
                if (answer->given)
                    return;
                answer->given = true;
                // The channel is already waiting, so the answer goes straight out. Clearing
                // deliver then frees what it captured, even if the provider keeps its callback.
                if (answer->deliver) {
                    answer->deliver(ok, lines, error);
                    answer->deliver = nullptr;
                    return;
                }
                answer->ok = ok;
                answer->lines = lines;
                answer->error = error;
            });
        // When the topic is not taken, the answer is dropped, even one that was already given.
        if (taken) {
            MethodResult r;
            // Works in either order: if the provider has answered, the kept answer is delivered
            // now; if not, deliver is stored and the callback above calls it later.
            r.later = [answer](DescribeAnswer deliver) {
                if (answer->given)
                    deliver(answer->ok, answer->lines, answer->error);
                else
                    answer->deliver = std::move(deliver);
            };
            return r;
        }
    }
    if (!describeProvider())
        return fail("the program describes nothing");
    std::vector<std::string> lines;
    std::string error;
    // A provider that fails without a message gets a standard one, with the topic cut to 64 bytes.
    if (!describeProvider()(topic, &lines, &error))
        return fail(error.empty() ? "no topic '" + topic.substr(0, 64) + "'" : error);
    return reply(describeReply(lines));
}

}  // namespace

// One entry a method: its name, the signature its parameters must have and
// what runs it.
MethodResult callMethod(const std::string& method, GVariant* parameters) {
    struct Entry {
        const char* name;
        const char* signature;
        std::function<MethodResult(GVariant*)> run;
    };
    // Each signature must match the format string its function passes to g_variant_get, which does
    // not report a mismatch as a normal error. A method added here needs its entry in
    // kIntrospection as well.
    static const Entry kMethods[] = {
        {"ListWindows", "()", [](GVariant*) { return listWindows(); }},
        {"Snapshot", "(t)", snapshotMethod},
        {"Input", "(s)", inputMethod},
        {"Post", "(tutx)", [](GVariant* p) { return message(true, p); }},
        {"Send", "(tutx)", [](GVariant* p) { return message(false, p); }},
        {"WaitIdle", "(i)", waitIdleMethod},
        {"CommandUI", "(u)", commandUiMethod},
        {"MessageLog", "(b)", messageLogMethod},
        {"Describe", "(s)", describeMethod},
    };
    for (const Entry& e : kMethods) {
        if (method != e.name)
            continue;
        // Checked before the function runs, as the functions read the tuple without testing it. A
        // null tuple is refused even where the signature is "()".
        if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(e.signature)))
            return fail(std::string(e.name) + " takes " + e.signature);
        return e.run(parameters);
    }
    return fail("no method '" + method.substr(0, 64) + "'");
}

}  // namespace diag
