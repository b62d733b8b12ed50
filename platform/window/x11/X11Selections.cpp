#include "platform/window/x11/X11Selections.h"

#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Windows.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/x11/DibPng.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <glib.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace win {

namespace {

constexpr auto kOutgoingLimit = std::chrono::seconds(30);
constexpr int kMostForeignTargets = 64;

HANDLE blockOf(const std::vector<unsigned char>& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!h)
        return nullptr;
    if (!bytes.empty()) {
        void* p = GlobalLock(h);
        std::memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(h);
    }
    return h;
}

// Text up to its terminating zero (or the end of the block).
std::size_t textLength(const std::vector<unsigned char>& bytes, std::size_t unit) {
    std::size_t n = 0;
    while (n + unit <= bytes.size()) {
        bool zero = true;
        for (std::size_t i = 0; i < unit; ++i)
            zero = zero && bytes[n + i] == 0;
        if (zero)
            break;
        n += unit;
    }
    return n;
}

}  // namespace

X11Selections::X11Selections(Display* display, unsigned long root) : display_(display) {
    XSetWindowAttributes a{};
    a.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(display_, root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &a);
    auto atom = [&](const char* name) { return XInternAtom(display_, name, False); };
    clipboard_ = atom("CLIPBOARD");
    targets_ = atom("TARGETS");
    utf8_ = atom("UTF8_STRING");
    incr_ = atom("INCR");
    png_ = atom("image/png");
    for (std::size_t i = 0; i < kReadProperties; ++i)
        properties_[i] = atom(("VANTOR_SELECTION" + std::to_string(i)).c_str());
    timestamp_ = atom("TIMESTAMP");
    multiple_ = atom("MULTIPLE");
    const long most = XExtendedMaxRequestSize(display_) ? XExtendedMaxRequestSize(display_) : XMaxRequestSize(display_);
    chunk_ = std::min<std::size_t>(256u << 10, static_cast<std::size_t>(most) * 4 / 2);
}

X11Selections::~X11Selections() {
    if (owned_)
        XSetSelectionOwner(display_, clipboard_, 0, CurrentTime);
    XDestroyWindow(display_, window_);
}

void X11Selections::clipboardChanged() {
    const bool want = GetClipboardOwner() != nullptr && !clipboardFormats().empty();
    if (want) {
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        owned_ = XGetSelectionOwner(display_, clipboard_) == window_;
    } else if (owned_) {
        owned_ = false;
        XSetSelectionOwner(display_, clipboard_, 0, CurrentTime);
    }
    XFlush(display_);
}

unsigned long X11Selections::atomOf(UINT format) {
    if (format == CF_TEXT || format == CF_UNICODETEXT)
        return utf8_;
    if (format == CF_DIB)
        return png_;
    char name[256];
    if (GetClipboardFormatName(format, name, sizeof name) <= 0)
        return 0;
    return XInternAtom(display_, name, False);
}

UINT X11Selections::formatOf(unsigned long atom) {
    for (UINT f : clipboardFormats())
        if (f >= 0xC000 && atomOf(f) == atom)
            return f;
    return 0;
}

bool X11Selections::bytesFor(unsigned long target, unsigned long* type, std::vector<unsigned char>* out) {
    *type = target;
    if (target == utf8_) {
        std::vector<unsigned char> bytes;
        if (clipboardBytes(CF_UNICODETEXT, &bytes)) {
            const std::size_t units = textLength(bytes, 2) / 2;
            std::vector<gunichar2> wide(units);
            std::memcpy(wide.data(), bytes.data(), units * 2);
            gchar* utf8 = g_utf16_to_utf8(wide.data(), static_cast<glong>(units), nullptr, nullptr, nullptr);
            if (!utf8)
                return false;
            out->assign(utf8, utf8 + std::strlen(utf8));
            g_free(utf8);
            return true;
        }
        if (!clipboardBytes(CF_TEXT, &bytes))
            return false;
        bytes.resize(textLength(bytes, 1));
        *out = std::move(bytes);
        return true;
    }
    if (target == png_) {
        std::vector<unsigned char> dib;
        return clipboardBytes(CF_DIB, &dib) && dibToPng(dib, out);
    }
    const UINT format = formatOf(target);
    return format && clipboardBytes(format, out);
}

void X11Selections::serve(XEvent& event) {
    XSelectionRequestEvent& r = event.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    reply.xselection.property = 0;
    const Atom property = r.property ? r.property : r.target;
    if (r.selection == clipboard_ && owned_) {
        if (r.target == targets_) {
            std::vector<Atom> atoms{targets_};
            for (UINT f : clipboardFormats()) {
                const Atom a = atomOf(f);
                if (a && std::find(atoms.begin(), atoms.end(), a) == atoms.end())
                    atoms.push_back(a);
            }
            XChangeProperty(display_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
            reply.xselection.property = property;
        } else {
            unsigned long type = 0;
            std::vector<unsigned char> data;
            if (r.target != multiple_ && bytesFor(r.target, &type, &data)) {
                if (data.size() > chunk_) {
                    // Too large for one request: announced, then sent as the
                    // requestor deletes each chunk.
                    XSelectInput(display_, r.requestor, PropertyChangeMask);
                    const long size = static_cast<long>(data.size());
                    XChangeProperty(display_, r.requestor, property, incr_, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&size), 1);
                    outgoing_.push_back(
                        Outgoing{r.requestor, property, type, std::move(data), 0, std::chrono::steady_clock::now()});
                } else {
                    XChangeProperty(display_, r.requestor, property, type, 8, PropModeReplace, data.data(),
                                    static_cast<int>(data.size()));
                }
                reply.xselection.property = property;
            }
        }
    }
    XSendEvent(display_, r.requestor, False, NoEventMask, &reply);
    XFlush(display_);
}

void X11Selections::continueIncr(unsigned long requestor, unsigned long property) {
    const auto now = std::chrono::steady_clock::now();
    for (auto it = outgoing_.begin(); it != outgoing_.end();) {
        if (now - it->started > kOutgoingLimit) {
            it = outgoing_.erase(it);  // the requestor stopped reading
            continue;
        }
        if (it->requestor != requestor || it->property != property) {
            ++it;
            continue;
        }
        const std::size_t n = std::min(chunk_, it->data.size() - it->sent);
        XChangeProperty(display_, requestor, property, it->type, 8, PropModeReplace, it->data.data() + it->sent,
                        static_cast<int>(n));
        it->sent += n;
        // The zero-length chunk after the last one ends the transfer.
        if (n == 0) {
            XSelectInput(display_, requestor, NoEventMask);
            it = outgoing_.erase(it);
        } else {
            ++it;
        }
    }
    XFlush(display_);
}

bool X11Selections::handle(XEvent& event) {
    switch (event.type) {
    case SelectionRequest:
        if (event.xselectionrequest.owner != window_)
            return false;
        serve(event);
        return true;
    case SelectionClear:
        if (event.xselectionclear.window != window_)
            return false;
        // A clear that comes after this program took the clipboard again
        // (its own hand-over to nobody on the way, or another program's
        // earlier take, read late) loses nothing: the board is kept while
        // the server still names this window the owner.
        if (owned_ && event.xselectionclear.selection == clipboard_ &&
            XGetSelectionOwner(display_, clipboard_) != window_) {
            owned_ = false;
            clipboardTakenByOthers();
        }
        return true;
    case SelectionNotify:
        // A late answer to a read that already gave up.
        return event.xselection.requestor == window_;
    case PropertyNotify:
        if (event.xproperty.window == window_)
            return true;
        if (event.xproperty.state == PropertyDelete)
            for (const Outgoing& o : outgoing_)
                if (o.requestor == event.xproperty.window && o.property == event.xproperty.atom) {
                    continueIncr(o.requestor, o.property);
                    return true;
                }
        return false;
    default: return false;
    }
}

// The answer to this read (its target in its property), or one more
// value of its property; answers to earlier reads are left to handle().
bool X11Selections::waitFor(int type, unsigned long target, unsigned long property,
                            std::chrono::steady_clock::time_point deadline, XEvent* out) {
    struct Want {
        int type;
        unsigned long window;
        unsigned long target;
        unsigned long property;
    } want{type, window_, target, property};
    auto match = [](Display*, XEvent* e, XPointer arg) -> Bool {
        const auto* w = reinterpret_cast<const Want*>(arg);
        if (e->type != w->type || e->xany.window != w->window)
            return False;
        if (e->type == PropertyNotify)
            return e->xproperty.atom == w->property && e->xproperty.state == PropertyNewValue ? True : False;
        // A refusal names no property.
        return e->xselection.target == w->target &&
                       (e->xselection.property == w->property || e->xselection.property == 0)
                   ? True
                   : False;
    };
    for (;;) {
        if (XCheckIfEvent(display_, out, match, reinterpret_cast<XPointer>(&want)))
            return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(std::min<long long>(left, 50)));
    }
}

bool X11Selections::convert(unsigned long target, std::vector<unsigned char>* out, unsigned long* type) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadMilliseconds);
    const unsigned long property = properties_[reads_++ % kReadProperties];
    XDeleteProperty(display_, window_, property);
    XConvertSelection(display_, clipboard_, target, property, window_, CurrentTime);
    XFlush(display_);
    XEvent e;
    if (!waitFor(SelectionNotify, target, property, deadline, &e) || e.xselection.property == 0)
        return false;
    auto readProperty = [&](std::vector<unsigned char>* into, Atom* got) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window_, property, 0, static_cast<long>(kMaxRead / 4 + 1), True,
                               AnyPropertyType, got, &format, &count, &after, &data) != Success)
            return false;
        const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
        const bool ok = after == 0 && count * unit <= kMaxRead - into->size();
        if (ok && data)
            into->insert(into->end(), data, data + count * unit);
        if (data)
            XFree(data);
        return ok;
    };
    Atom got = 0;
    std::vector<unsigned char> first;
    if (!readProperty(&first, &got))
        return false;
    if (got != incr_) {
        *type = got;
        *out = std::move(first);
        return true;
    }
    // Incremental: the deletion above asked for the first chunk; each new
    // value is one more, a zero-length one ends it. Time and size bound it.
    // Notices queued before the deletion's answer are of the announcement.
    struct Ours {
        unsigned long window;
        unsigned long property;
    } ours{window_, property};
    auto stale = [](Display*, XEvent* ev, XPointer arg) -> Bool {
        const auto* o = reinterpret_cast<const Ours*>(arg);
        return ev->type == PropertyNotify && ev->xproperty.window == o->window && ev->xproperty.atom == o->property
                   ? True
                   : False;
    };
    while (XCheckIfEvent(display_, &e, stale, reinterpret_cast<XPointer>(&ours))) {
    }
    out->clear();
    for (;;) {
        if (!waitFor(PropertyNotify, target, property, deadline, &e))
            return false;
        const std::size_t before = out->size();
        if (!readProperty(out, &got))
            return false;
        *type = got;
        if (out->size() == before)
            return true;
    }
}

std::vector<UINT> X11Selections::foreignFormats() {
    std::vector<unsigned char> bytes;
    unsigned long type = 0;
    std::vector<UINT> out;
    const ::Window holder = XGetSelectionOwner(display_, clipboard_);
    if (holder == 0 || holder == window_ || !convert(targets_, &bytes, &type) || type != XA_ATOM)
        return out;
    const std::size_t count = std::min<std::size_t>(bytes.size() / sizeof(long), kMostForeignTargets);
    for (std::size_t i = 0; i < count; ++i) {
        long atom = 0;
        std::memcpy(&atom, bytes.data() + i * sizeof(long), sizeof(long));
        if (static_cast<unsigned long>(atom) == utf8_) {
            out.push_back(CF_TEXT);
            out.push_back(CF_UNICODETEXT);
            continue;
        }
        if (static_cast<unsigned long>(atom) == png_) {
            out.push_back(CF_DIB);
            continue;
        }
        char* name = XGetAtomName(display_, static_cast<Atom>(atom));
        // Only names this program registered count: another program's list
        // never fills our table of names.
        if (name) {
            for (UINT f = 0xC000; f <= 0xFFFF; ++f) {
                char known[256];
                if (GetClipboardFormatName(f, known, sizeof known) <= 0)
                    break;
                if (std::strcmp(known, name) == 0) {
                    out.push_back(f);
                    break;
                }
            }
            XFree(name);
        }
    }
    return out;
}

HANDLE X11Selections::readForeign(UINT format) {
    // Our own selection is never asked: its data is the board's.
    const ::Window holder = XGetSelectionOwner(display_, clipboard_);
    if (holder == 0 || holder == window_)
        return nullptr;
    std::vector<unsigned char> bytes;
    unsigned long type = 0;
    if (format == CF_TEXT || format == CF_UNICODETEXT) {
        if (!convert(utf8_, &bytes, &type))
            return nullptr;
        bytes.resize(textLength(bytes, 1));
        if (format == CF_TEXT) {
            bytes.push_back(0);
            return blockOf(bytes);
        }
        glong units = 0;
        gunichar2* wide = g_utf8_to_utf16(reinterpret_cast<const gchar*>(bytes.data()),
                                          static_cast<glong>(bytes.size()), nullptr, &units, nullptr);
        if (!wide)
            return nullptr;
        std::vector<unsigned char> text(static_cast<std::size_t>(units + 1) * 2, 0);
        std::memcpy(text.data(), wide, static_cast<std::size_t>(units) * 2);
        g_free(wide);
        return blockOf(text);
    }
    if (format == CF_DIB) {
        std::vector<unsigned char> dib;
        if (!convert(png_, &bytes, &type) || !pngToDib(bytes.data(), bytes.size(), &dib))
            return nullptr;
        return blockOf(dib);
    }
    if (format < 0xC000)
        return nullptr;
    const unsigned long atom = atomOf(format);
    if (!atom || !convert(atom, &bytes, &type))
        return nullptr;
    return blockOf(bytes);
}

}  // namespace win
