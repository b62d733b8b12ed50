/*
 * Turns raw motion events into whole-pixel steps for a callback. RawMotion::open makes a separate
 * X connection, selects the events on the root window and hands the connection to XiRawMotion,
 * which watches its socket from the thread's GLib main context. When the socket is readable, ready
 * calls drain, which adds up the waiting events and calls the sink at most once. Without
 * VANTOR_HAVE_XI2, open yields null.
 */
#include "platform/input/RawMotion.h"

#if VANTOR_HAVE_XI2

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <glib-unix.h>
#include <glib.h>

#include <cmath>

namespace win {

namespace {

class XiRawMotion final : public RawMotion {
public:
    XiRawMotion(Display* display, Sink sink) : display_(display), sink_(std::move(sink)) {
        source_ = g_unix_fd_source_new(ConnectionNumber(display_), G_IO_IN);
        // A Unix fd source calls back with three arguments, so ready passes through a cast to the
        // generic type that the setter takes.
        g_source_set_callback(source_, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(&XiRawMotion::ready)),
                              this, nullptr);
        GMainContext* context = g_main_context_ref_thread_default();
        g_source_attach(source_, context);
        // The attached source keeps its place in the context, so the reference taken above can go.
        g_main_context_unref(context);
    }

    ~XiRawMotion() override {
        // The source goes before the display: the main loop must not poll a closed socket or call
        // ready on a dead object.
        g_source_destroy(source_);
        g_source_unref(source_);
        XCloseDisplay(display_);
    }

    void drain() override {
        double dx = 0, dy = 0;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            // Event data that XGetEventData fetched must be released with XFreeEventData; events
            // skipped here hold none.
            if (cookie->type != GenericEvent || cookie->extension != opcode_ || !XGetEventData(display_, cookie))
                continue;
            if (cookie->evtype == XI_RawMotion) {
                const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
                // The device's own movement, before pointer acceleration,
                // as a buffered mouse reports it. The values present come
                // packed in the order of the mask's bits; axis 0 is x,
                // axis 1 is y.
                const double* value = raw->raw_values;
                // The value pointer advances only for axes present: if only bit 1 is set, the
                // first value is y.
                for (int axis = 0; axis < raw->valuators.mask_len * 8 && axis < 2; ++axis) {
                    if (!XIMaskIsSet(raw->valuators.mask, axis))
                        continue;
                    (axis == 0 ? dx : dy) += *value++;
                }
            }
            XFreeEventData(display_, cookie);
        }
        if (dx == 0 && dy == 0)
            return;
        carryX_ += dx;
        carryY_ += dy;
        // Truncation goes toward zero, so both directions behave alike. Two moves of 0.6 give 0
        // with 0.6 carried, then 1 with 0.2 carried; a total of -1.5 gives -1 and carries -0.5.
        const int wholeX = static_cast<int>(std::trunc(carryX_));
        const int wholeY = static_cast<int>(std::trunc(carryY_));
        carryX_ -= wholeX;
        carryY_ -= wholeY;
        if (wholeX || wholeY)
            sink_(wholeX, wholeY);
    }

    // The extension's major opcode, which drain uses to recognise its events; open fills it in
    // right after construction.
    int opcode_ = 0;

private:
    static gboolean ready(gint, GIOCondition, gpointer self) {
        static_cast<XiRawMotion*>(self)->drain();
        return G_SOURCE_CONTINUE;
    }

    Display* display_;
    Sink sink_;
    GSource* source_ = nullptr;
    double carryX_ = 0;
    double carryY_ = 0;
};

}  // namespace

std::unique_ptr<RawMotion> RawMotion::open(Sink sink) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    // From 2.1 on, raw motion reaches the root window's listeners while
    // any client holds a grab too; a 2.0 server still serves it otherwise.
    int opcode = 0, event = 0, error = 0, major = 2, minor = 1;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        XCloseDisplay(display);
        return nullptr;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    // The selection is only queued until flushed, and drain runs only once data arrives, so
    // without this the events might never start.
    XFlush(display);
    auto motion = std::make_unique<XiRawMotion>(display, std::move(sink));
    motion->opcode_ = opcode;
    return motion;
}

}  // namespace win

#else

namespace win {

std::unique_ptr<RawMotion> RawMotion::open(Sink) { return nullptr; }

}  // namespace win

#endif
