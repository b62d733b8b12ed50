/*
 * Runs one incoming drag as a small state machine over X client messages. An enter records the
 * source and whether it offers a URI list, each position looks up the window under the pointer and
 * answers with a status, and a drop asks the source for the list. That answer comes later as a
 * SelectionNotify event, so the drag stays in `drag_` with `fetching` set until then. Ending the
 * drag tells the source the outcome and clears the state for the next one.
 */
#include "platform/window/x11/X11DropTarget.h"

#include "platform/window/DropFiles.h"
#include "platform/window/UriList.h"
#include "platform/window/Windows.h"

// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on

#include <string>
#include <vector>

namespace win {

namespace {

constexpr long kXdndVersion = 5;
// The most types a source's list may offer that are looked at.
constexpr long kMaxOfferedTypes = 256;

}  // namespace

// Passing False creates an atom the server doesn't know yet, so the comparisons below work before
// any drag source has run.
X11DropTarget::X11DropTarget(Display* display) : display_(display) {
    auto atom = [&](const char* name) { return XInternAtom(display_, name, False); };
    aware_ = atom("XdndAware");
    enter_ = atom("XdndEnter");
    position_ = atom("XdndPosition");
    status_ = atom("XdndStatus");
    leave_ = atom("XdndLeave");
    drop_ = atom("XdndDrop");
    finished_ = atom("XdndFinished");
    selection_ = atom("XdndSelection");
    typeList_ = atom("XdndTypeList");
    actionCopy_ = atom("XdndActionCopy");
    uriList_ = atom("text/uri-list");
    property_ = atom("VANTOR_XDND_DATA");
    incr_ = atom("INCR");
}

void X11DropTarget::advertise(unsigned long window) {
    // Xlib takes format 32 data as an array of longs, even where a long has 64 bits, so the value
    // must be an Atom and not an int.
    const Atom version = kXdndVersion;
    XChangeProperty(display_, window, aware_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
}

bool X11DropTarget::handle(XEvent& event) {
    if (event.type == SelectionNotify)
        return onSelectionNotify(event);
    if (event.type != ClientMessage || event.xclient.format != 32)
        return false;
    const Atom type = event.xclient.message_type;
    if (type == enter_) {
        onEnter(event);
    } else if (type == position_) {
        onPosition(event);
    } else if (type == leave_) {
        // A leave during a fetch is ignored: the arriving list still needs the target and the
        // point.
        if (static_cast<unsigned long>(event.xclient.data.l[0]) == drag_.source && !drag_.fetching)
            drag_ = Drag{};
    } else if (type == drop_) {
        onDrop(event);
    } else {
        return false;
    }
    return true;
}

void X11DropTarget::onEnter(const XEvent& event) {
    drag_ = Drag{};
    // The source must be set before offersUriList, which reads the type list from that window.
    drag_.source = static_cast<unsigned long>(event.xclient.data.l[0]);
    drag_.window = event.xclient.window;
    drag_.uriList = offersUriList(event);
}

// The three types in the message, or the source's list when it offers more.
bool X11DropTarget::offersUriList(const XEvent& enter) {
    const long* l = enter.xclient.data.l;
    // Bit 0 says that the source has more than three types and keeps them in a property on its
    // window.
    if (!(l[1] & 1))
        return static_cast<Atom>(l[2]) == uriList_ || static_cast<Atom>(l[3]) == uriList_ ||
               static_cast<Atom>(l[4]) == uriList_;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display_, drag_.source, typeList_, 0, kMaxOfferedTypes, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_ATOM && format == 32 && data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = atoms[i] == uriList_;
    }
    // Data can come back even when the type or format check fails, so it is freed on either path.
    if (data)
        XFree(data);
    return found;
}

void X11DropTarget::onPosition(const XEvent& event) {
    const long* l = event.xclient.data.l;
    if (static_cast<unsigned long>(l[0]) != drag_.source || drag_.fetching)
        return;
    drag_.window = event.xclient.window;
    // Root coordinates packed in one value, x in the high half: 0x012C00C8 is x 300, y 200.
    drag_.point = POINT{static_cast<LONG>((l[2] >> 16) & 0xFFFF), static_cast<LONG>(l[2] & 0xFFFF)};
    drag_.target = drag_.uriList ? dropTargetAt(drag_.point) : nullptr;
    // Bit 1: positions keep coming while the pointer moves, since the
    // window under it may change its mind.
    const bool accept = drag_.target != nullptr;
    // Sends 3 with the copy action when accepted, 2 with no action when refused. The zero
    // rectangle names no area where the source could stop sending positions.
    send(status_, (accept ? 1 : 0) | 2, 0, 0, accept ? static_cast<long>(actionCopy_) : 0);
}

void X11DropTarget::onDrop(const XEvent& event) {
    const long* l = event.xclient.data.l;
    if (static_cast<unsigned long>(l[0]) != drag_.source || drag_.fetching)
        return;
    drag_.window = event.xclient.window;
    // The target dates from the last position message and may have been destroyed since; the
    // source still gets its answer.
    if (!drag_.target || !IsWindow(drag_.target)) {
        finish(false);
        return;
    }
    drag_.fetching = true;
    // Clears leftovers first, so that what is read later can only come from this request.
    XDeleteProperty(display_, drag_.window, property_);
    XConvertSelection(display_, selection_, uriList_, property_, drag_.window, static_cast<Time>(l[2]));
    XFlush(display_);
}

bool X11DropTarget::onSelectionNotify(const XEvent& event) {
    const XSelectionEvent& e = event.xselection;
    if (!drag_.fetching || e.requestor != drag_.window || e.selection != selection_)
        return false;
    std::vector<std::string> files;
    std::size_t named = 0;
    // A source that can't convert answers with property None; the list then stays empty, and
    // postDroppedFiles still decides the result.
    if (e.property == property_) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        // The read length counts 4-byte units, hence the division; `after` holds the bytes left
        // beyond it.
        unsigned char* data = nullptr;
        // A list sent in pieces (INCR) or longer than the bound is refused.
        if (XGetWindowProperty(display_, drag_.window, property_, 0, static_cast<long>(kMaxUriListBytes / 4), True,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data && format == 8 && type != incr_ && after == 0)
            files = filesOfUriList(reinterpret_cast<const char*>(data), count, &named);
        if (data)
            XFree(data);
    }
    finish(postDroppedFiles(drag_.target, drag_.point, files, named));
    return true;
}

void X11DropTarget::send(unsigned long type, long l1, long l2, long l3, long l4) {
    XEvent e{};
    // The event goes to the source's window, while the first data field names ours, by which the
    // source knows who answers. With an empty event mask the server delivers it to the client that
    // created that window.
    e.xclient.type = ClientMessage;
    e.xclient.display = display_;
    e.xclient.window = drag_.source;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(drag_.window);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(display_, drag_.source, False, NoEventMask, &e);
    XFlush(display_);
}

void X11DropTarget::finish(bool taken) {
    // Sent before the reset, since send takes both windows from `drag_`.
    send(finished_, taken ? 1 : 0, taken ? static_cast<long>(actionCopy_) : 0, 0, 0);
    drag_ = Drag{};
}

}  // namespace win
