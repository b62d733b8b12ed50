// The clipboard as the X selection CLIPBOARD: owned while our clipboard has
// an owner and data, TARGETS and each format served on request (text as
// UTF8_STRING, CF_DIB as image/png, registered formats as atoms of their
// names; large ones in INCR chunks), and another owner's data read with a
// bounded wait and size. Internal to the X11 back end; Xlib's types are only declared here.
#pragma once

#include "platform/window/WinTypes.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace win {

class X11Selections {
public:
    // Limits of a read of another program's data.
    static constexpr std::size_t kMaxRead = 64u << 20;
    static constexpr int kReadMilliseconds = 2000;

    X11Selections(Display* display, unsigned long root);
    ~X11Selections();
    X11Selections(const X11Selections&) = delete;
    X11Selections& operator=(const X11Selections&) = delete;

    // Takes or gives up CLIPBOARD to match our clipboard.
    void clipboardChanged();
    // Answers true for the events it took (requests, clears, INCR steps).
    bool handle(XEvent& event);
    std::vector<UINT> foreignFormats();
    HANDLE readForeign(UINT format);
    unsigned long window() const { return window_; }

private:
    struct Outgoing {
        unsigned long requestor;
        unsigned long property;
        unsigned long type;
        std::vector<unsigned char> data;
        std::size_t sent = 0;
        std::chrono::steady_clock::time_point started;
    };

    void serve(XEvent& event);
    bool bytesFor(unsigned long target, unsigned long* type, std::vector<unsigned char>* out);
    unsigned long atomOf(UINT format);
    UINT formatOf(unsigned long atom);
    bool convert(unsigned long target, std::vector<unsigned char>* out, unsigned long* type);
    bool waitFor(int type, unsigned long target, unsigned long property, std::chrono::steady_clock::time_point deadline,
                 XEvent* out);
    void continueIncr(unsigned long requestor, unsigned long property);

    Display* display_;
    unsigned long window_ = 0;
    bool owned_ = false;
    unsigned long clipboard_, targets_, utf8_, incr_, png_, timestamp_, multiple_;
    // Each read names the next of these properties: an answer to an earlier
    // read that gave up, arriving late, lands in another one.
    static constexpr std::size_t kReadProperties = 8;
    unsigned long properties_[kReadProperties] = {};
    std::size_t reads_ = 0;
    std::size_t chunk_;
    std::vector<Outgoing> outgoing_;
};

}  // namespace win
