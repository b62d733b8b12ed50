// The diagnostics channel's method arguments as a caller on the bus sends
// them: the first byte picks a method, the rest is its arguments in D-Bus's
// serialised form (taken in normal form, as the bus delivers only valid
// values). Every call must answer a value or an error, on the headless
// screen with a window and a child to aim at.
#include "platform/diagnostics/DiagnosticsMethods.h"
#include "platform/window/BackendBootstrap.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/headless/HeadlessBackend.h"
#include "platform/window/Windows.h"

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Method {
    const char* name;
    const char* signature;
};

const Method kMethods[] = {{"ListWindows", "()"}, {"Snapshot", "(t)"}, {"Input", "(s)"},
                           {"Post", "(tutx)"},    {"Send", "(tutx)"},  {"WaitIdle", "(i)"},
                           {"MessageLog", "(b)"}, {"Nothing", "(s)"},  {"Describe", "(s)"}};

win::HWND frame = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    win::installBackend("headless");
    win::WNDCLASSEX wc;
    wc.lpfnWndProc = win::DefWindowProc;
    wc.lpszClassName = "FuzzFrame";
    win::RegisterClassEx(&wc);
    frame = win::CreateWindowEx(0, "FuzzFrame", "Fuzz", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 0, 0, 200, 100,
                                nullptr, nullptr, nullptr, nullptr);
    win::CreateWindowEx(0, "FuzzFrame", "Child", win::WS_CHILD | win::WS_VISIBLE, 5, 5, 50, 20, frame, nullptr, nullptr,
                        nullptr);
    // Describe answers one topic with its text as the line.
    diag::setDescribeProvider([](const std::string& topic, std::vector<std::string>* lines, std::string*) {
        if (topic != "bars")
            return false;
        lines->push_back(topic + " \xff");
        return true;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const Method& m = kMethods[data[0] % std::size(kMethods)];
    GBytes* bytes = g_bytes_new(data + 1, size - 1);
    GVariant* raw = g_variant_new_from_bytes(G_VARIANT_TYPE(m.signature), bytes, FALSE);
    GVariant* args = g_variant_take_ref(g_variant_get_normal_form(raw));
    g_variant_unref(g_variant_ref_sink(raw));
    g_bytes_unref(bytes);
    diag::MethodResult r;
    try {
        r = diag::callMethod(m.name, args);
    } catch (const win::HeadlessScriptError&) {
        // A sent message opened a modal loop (a menu): the headless screen
        // has no script to end it. Over the bus the loop would run until
        // the user closed it.
        r.error = "modal";
    }
    // Held keys and input through the X server are answered once played.
    const bool answeredLater = r.waitIdle >= 0 || !r.heldInput.empty() || !r.serverInput.empty();
    if (!r.value == r.error.empty() && !answeredLater)
        std::abort();  // neither an answer nor an error
    if (r.value)
        g_variant_unref(g_variant_ref_sink(r.value));
    g_variant_unref(args);
    // Posted messages and input are taken off unread so they do not pile up
    // (dispatching them could open modal loops only a script can end);
    // paints are dispatched, or they would come back forever.
    win::MSG msg;
    for (int i = 0; i < 10000 && win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE); ++i)
        if (msg.message == win::WM_PAINT)
            win::DispatchMessage(&msg);
    if (!win::IsWindow(frame))
        frame = win::CreateWindowEx(0, "FuzzFrame", "Fuzz", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 0, 0, 200, 100,
                                    nullptr, nullptr, nullptr, nullptr);
    return 0;
}
