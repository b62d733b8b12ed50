// The clipboard as the X selection CLIPBOARD, against a second X client.
#include "X11Screen.h"

#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "platform/window/x11/X11Selections.h"

#include <X11/Xatom.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

using xt::X11Screen;

// Runs on each own() call, so a process that runs several tests registers the same name again. The
// result is ignored; own() needs only that the class exists before make().
void registerClass() {
    win::WNDCLASSEX wc;
    wc.lpfnWndProc = win::DefWindowProc;
    wc.lpszClassName = "X11ClipOwner";
    win::RegisterClassEx(&wc);
}

// The block is moveable, so its bytes are reached only between GlobalLock and GlobalUnlock. It
// holds exactly size bytes and no added terminator: callers with CF_TEXT count the NUL themselves
// ("ours" is passed as 5), while those with a registered format leave it out.
win::HGLOBAL block(const void* data, std::size_t size) {
    win::HGLOBAL h = win::GlobalAlloc(win::GMEM_MOVEABLE, size);
    std::memcpy(win::GlobalLock(h), data, size);
    win::GlobalUnlock(h);
    return h;
}

// Another program: owns CLIPBOARD and answers UTF8_STRING requests with
// the text (and TARGETS with it) until it has answered one text request or
// the time is up.
void serveText(const std::string& text, bool* owning) {
    // A connection of its own makes this thread a separate X client, and no other thread uses it.
    Display* d = XOpenDisplay(nullptr);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False), utf8 = XInternAtom(d, "UTF8_STRING", False),
               targets = XInternAtom(d, "TARGETS", False);
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    // The server has handled the ownership change once this returns, so whoever sees owning set
    // can rely on CLIPBOARD having moved.
    XSync(d, False);
    *owning = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < end) {
        // Polled, since a blocking XNextEvent would sleep past the deadline and keep the test's
        // join() waiting when no request comes.
        if (!XPending(d)) {
            usleep(2000);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != SelectionRequest)
            continue;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = e.xselectionrequest.requestor;
        reply.xselection.selection = e.xselectionrequest.selection;
        reply.xselection.target = e.xselectionrequest.target;
        // A property of None means the conversion is refused. It stays so for any target other
        // than the two handled below.
        reply.xselection.property = 0;
        if (e.xselectionrequest.target == utf8) {
            XChangeProperty(d, e.xselectionrequest.requestor, e.xselectionrequest.property, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
            reply.xselection.property = e.xselectionrequest.property;
            // Only a text answer ends the loop; TARGETS may be asked any number of times before
            // it.
            answered = true;
        } else if (e.xselectionrequest.target == targets) {
            // Xlib takes format 32 data as an array of longs, which is what Atom is, and the
            // length 2 counts items, not bytes.
            const Atom offered[2] = {targets, utf8};
            XChangeProperty(d, e.xselectionrequest.requestor, e.xselectionrequest.property, XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(offered), 2);
            reply.xselection.property = e.xselectionrequest.property;
        }
        // Sent after the property is written, because the requestor reads the property as soon as
        // it gets this event. With an empty mask the event goes to the client that created the
        // window, whatever events it selected.
        XSendEvent(d, e.xselectionrequest.requestor, False, NoEventMask, &reply);
        XSync(d, False);
    }
    // Closing the connection destroys the window, so CLIPBOARD has no owner after the one text
    // answer.
    XCloseDisplay(d);
}

// Puts the two sides of a transfer on one thread: the win:: calls act as this program, and the
// connection "other" acts as the second client. Nothing answers for this program unless its loop
// is pumped, so waits for it have to pump.
class X11Clipboard : public X11Screen {
protected:
    // A window of ours owns the clipboard with one format's data.
    win::HWND own(win::UINT format, const void* data, std::size_t size) {
        registerClass();
        const win::HWND owner = make(0, "X11ClipOwner", "", 0, 0, 0, 10, 10);
        EXPECT_TRUE(win::OpenClipboard(owner));
        // Emptying makes the window that opened the clipboard its owner, so it has to come before
        // the data are set.
        win::EmptyClipboard();
        win::SetClipboardData(format, block(data, size));
        win::CloseClipboard();
        const Atom clipboard = XInternAtom(other, "CLIPBOARD", False);
        // Asked over the second connection, so it shows what the server knows. Any owner satisfies
        // it, not just this window.
        EXPECT_TRUE(settleUntil([&] { return XGetSelectionOwner(other, clipboard) != 0; }));
        return owner;
    }

    // Converts CLIPBOARD on the second client while our loop runs.
    bool convert(const char* target, std::string* out) {
        // A new window for each conversion keeps answers apart: the wait below matches on the
        // window, so a late SelectionNotify for an earlier call cannot end this one.
        const Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
        const Atom property = XInternAtom(other, "X11TEST", False);
        XConvertSelection(other, XInternAtom(other, "CLIPBOARD", False), XInternAtom(other, target, False), property, w,
                          CurrentTime);
        XSync(other, False);
        XEvent e;
        bool got = false;
        // Our program answers on this same thread, so a blocking wait would never end. 30000
        // rounds of 2 ms give it at least 60 seconds.
        for (int i = 0; i < 30000 && !got; ++i) {
            uitest::Screen::pump();
            got = XCheckTypedWindowEvent(other, w, SelectionNotify, &e);
            if (!got)
                usleep(2000);
        }
        bool ok = false;
        // A refusal (property None) and a timeout both return false and leave *out as it was.
        if (got && e.xselection.property) {
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            // The length is in 4-byte units, so up to 4 MiB are read, and the property is deleted
            // once read to its end. The type is not checked, so this suits data that come in one
            // property; the large data test reads its chunks itself.
            XGetWindowProperty(other, w, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                               &data);
            // Xlib returns format 32 items as longs whatever their size on the wire. Where a long
            // has 8 bytes, two atoms make 16 bytes, not 8.
            const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
            out->assign(reinterpret_cast<const char*>(data), count * unit);
            XFree(data);
            ok = true;
        }
        XDestroyWindow(other, w);
        return ok;
    }
};

TEST_F(X11Clipboard, RegisteredFormatIsServedToAnotherClientUntilTheOwnerGoes) {
    // Five bytes without a terminator: the comparison below also fails if a NUL is added on the
    // way.
    const win::HWND owner = own(win::RegisterClipboardFormat("Vantor"), "12345", 5);
    std::string got;
    ASSERT_TRUE(convert("Vantor", &got));
    EXPECT_EQ(got, "12345");
    ASSERT_TRUE(convert("TARGETS", &got));
    EXPECT_EQ(got.size() % sizeof(long), 0u);
    EXPECT_GE(got.size() / sizeof(long), 2u);    // TARGETS and "Vantor"
    EXPECT_FALSE(convert("UTF8_STRING", &got));  // no text on the clipboard

    const Atom clipboard = XInternAtom(other, "CLIPBOARD", False);
    EXPECT_NE(XGetSelectionOwner(other, clipboard), 0u);
    // The window is the clipboard's owner, so destroying it must also give up the X selection. The
    // wait's result is not needed, as the expectation after it reports a failure.
    win::DestroyWindow(owner);
    settleUntil([&] { return XGetSelectionOwner(other, clipboard) == 0; });
    EXPECT_EQ(XGetSelectionOwner(other, clipboard), 0u);
}

TEST_F(X11Clipboard, BitmapsAreServedAsPng) {
    // A 1 x 1 bottom-up 24-bit bitmap of one red pixel.
    unsigned char dib[44] = {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24};
    // The pixel follows the 40-byte header in the order blue, green, red, so red is at 40 + 2. The
    // row's 3 bytes are padded to 4, which makes the 44 in all.
    dib[42] = 255;
    own(win::CF_DIB, dib, sizeof dib);
    std::string png;
    ASSERT_TRUE(convert("image/png", &png));
    // Checks the start of the PNG signature only; the pixel is not decoded. The hex escape ends
    // before the P, which is no hex digit, so the literal has four characters.
    EXPECT_EQ(png.substr(0, 4), "\x89PNG");
}

TEST_F(X11Clipboard, LargeDataGoesInIncrementalChunks) {
    // 3 MiB with a letter at the start of each 4096-byte block, going round the alphabet: offset
    // 8192 holds 'c'. A lost or doubled block then shows in the content as well as in the length.
    std::string text(3u << 20, 'x');
    for (std::size_t i = 0; i < text.size(); i += 4096)
        text[i] = static_cast<char>('a' + (i / 4096) % 26);
    // The size counts the terminator, but the comparison at the end is with the text alone, so the
    // NUL must not be sent.
    own(win::CF_TEXT, text.c_str(), text.size() + 1);
    // The second client reads the INCR transfer by hand.
    const Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    // Selected before the request is made; otherwise the notices that announce the chunks could be
    // missed.
    XSelectInput(other, w, PropertyChangeMask);
    const Atom property = XInternAtom(other, "X11TEST", False), incr = XInternAtom(other, "INCR", False);
    XConvertSelection(other, XInternAtom(other, "CLIPBOARD", False), XInternAtom(other, "UTF8_STRING", False), property,
                      w, CurrentTime);
    XSync(other, False);
    // Events in the order the server sent them: the announcement's own
    // notice comes before SelectionNotify and is not a chunk.
    std::string got;
    bool started = false, done = false;
    for (int i = 0; i < 120000 && !done; ++i) {
        uitest::Screen::pump();
        XSync(other, False);
        if (!XPending(other)) {
            usleep(500);
            continue;
        }
        XEvent e;
        XNextEvent(other, &e);
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (!started && e.type == SelectionNotify) {
            ASSERT_NE(e.xselection.property, 0u);
            // Reading with delete set removes the INCR property, which is the owner's signal to
            // send the first chunk.
            XGetWindowProperty(other, w, property, 0, 16, True, AnyPropertyType, &type, &format, &count, &after, &data);
            XFree(data);
            ASSERT_EQ(type, incr);
            started = true;
        } else if (started && e.type == PropertyNotify && e.xproperty.state == PropertyNewValue) {
            // Deleting each chunk asks for the next. Those deletions raise PropertyNotify too,
            // with state PropertyDelete, which the condition above leaves out.
            XGetWindowProperty(other, w, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                               &data);
            // A property of zero length ends an INCR transfer.
            done = count == 0;
            got.append(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
    }
    EXPECT_TRUE(done);
    // Compared inside EXPECT_TRUE so that a failure prints the length received and not two strings
    // of 3 MiB.
    EXPECT_TRUE(got == text) << got.size();
    XDestroyWindow(other, w);
}

TEST_F(X11Clipboard, TextAnotherClientOwnsReadsBackThroughGetClipboardData) {
    const win::HWND owner = own(win::CF_TEXT, "ours", 5);
    const std::string text = "gr\xC3\xBC\xC3\x9F dich";
    bool owning = false;
    // The thread has its own copy of the text but only a pointer to the flag, so the flag must
    // live until the join.
    std::thread server(serveText, text, &owning);
    while (!owning)
        usleep(1000);
    // Pumps our loop until the loss of the selection has been read. Without it the reads below
    // could run while this program still counts itself the owner of "ours".
    settleUntil([] { return win::GetClipboardOwner() == nullptr; });  // our SelectionClear
    ASSERT_TRUE(win::OpenClipboard(owner));
    // The server answers a single text request and then closes, so this check and the read below
    // can have the text converted only once between them.
    EXPECT_TRUE(win::IsClipboardFormatAvailable(win::CF_TEXT));
    win::HANDLE h = win::GetClipboardData(win::CF_TEXT);
    ASSERT_NE(h, nullptr);
    // Built from a bare pointer, so the block must end in a NUL although the server sends none.
    EXPECT_EQ(std::string(static_cast<const char*>(win::GlobalLock(h))), text);
    win::GlobalUnlock(h);
    win::CloseClipboard();
    server.join();
}

TEST_F(X11Clipboard, AClientThatNeverAnswersFailsTheReadInBoundedTime) {
    const win::HWND owner = own(win::CF_TEXT, "ours", 5);
    // The second client takes the selection and never reads its requests.
    const Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    // This window belongs to the connection this same thread serves, so nobody can answer while
    // GetClipboardData waits.
    XSetSelectionOwner(other, XInternAtom(other, "CLIPBOARD", False), w, CurrentTime);
    XSync(other, False);
    settleUntil([] { return win::GetClipboardOwner() == nullptr; });  // our SelectionClear
    ASSERT_TRUE(win::OpenClipboard(owner));
    // The read returns, empty...
    EXPECT_EQ(win::GetClipboardData(win::CF_TEXT), nullptr);
    win::CloseClipboard();
    // ...after it asked the owner, which holds the request unanswered.
    XSync(other, False);
    // The XSync has brought the request into the local queue, so a check that does not block is
    // enough. SelectionRequest reaches the owner without being selected.
    XEvent request;
    ASSERT_TRUE(XCheckTypedWindowEvent(other, w, SelectionRequest, &request));
    EXPECT_EQ(request.xselectionrequest.selection, XInternAtom(other, "CLIPBOARD", False));
    EXPECT_NE(request.xselectionrequest.requestor, w);
    XDestroyWindow(other, w);
}

// Another program empties the clipboard and this one copies again before
// it reads the clear the server sent it: the clear, read late, keeps what
// was copied, which the server names this program's.
TEST_F(X11Clipboard, AClearReadAfterTheClipboardWasTakenAgainKeepsTheNewData) {
    const win::UINT format = win::RegisterClipboardFormat("Vantor");
    const win::HWND owner = own(format, "first", 5);
    const Atom clipboard = XInternAtom(other, "CLIPBOARD", False);
    // Setting the owner to None makes the server send our window a SelectionClear. The XSync fixes
    // the order at the server: this clear first, our new copy after it.
    XSetSelectionOwner(other, clipboard, 0, CurrentTime);
    XSync(other, False);
    // No event is read between the clear and the new copy.
    ASSERT_TRUE(win::OpenClipboard(owner));
    win::EmptyClipboard();
    win::SetClipboardData(format, block("second", 6));
    win::CloseClipboard();
    ASSERT_NE(XGetSelectionOwner(other, clipboard), 0u);
    std::string got;
    // convert() pumps our loop, so the old clear is read here, before or along with the request.
    // Dropping the data on that clear would fail the conversion.
    ASSERT_TRUE(convert("Vantor", &got));
    EXPECT_EQ(got, "second");
    EXPECT_EQ(win::GetClipboardOwner(), owner);
    ASSERT_TRUE(win::OpenClipboard(owner));
    EXPECT_TRUE(win::IsClipboardFormatAvailable(format));
    win::CloseClipboard();
}

}  // namespace

namespace {

// Another program takes the clipboard and empties it; this one's queue is
// read at none, one or both of those steps before it copies again.
TEST_F(X11Clipboard, ACopyAfterAnotherProgramTookAndEmptiedTheClipboardStays) {
    const win::UINT format = win::RegisterClipboardFormat("Vantor");
    const win::HWND owner = own(format, "first", 5);
    const Atom clipboard = XInternAtom(other, "CLIPBOARD", False);
    const Window taker = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    // The low two bits of the round choose where the queue is read: 0 nowhere, 1 after the taking,
    // 2 after the emptying, 3 after both. Forty rounds run each case ten times.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        XSetSelectionOwner(other, clipboard, taker, CurrentTime);
        XSync(other, False);
        if (round & 1)
            uitest::Screen::pump();
        XSetSelectionOwner(other, clipboard, 0, CurrentTime);
        XSync(other, False);
        if (round & 2)
            uitest::Screen::pump();
        // Each round has its own text, so data left from an earlier round cannot pass for the new
        // copy.
        const std::string text = "copy " + std::to_string(round);
        ASSERT_TRUE(win::OpenClipboard(owner));
        win::EmptyClipboard();
        win::SetClipboardData(format, block(text.c_str(), text.size()));
        win::CloseClipboard();
        // The first read comes before any explicit pump since the copy. The second comes after
        // convert() has pumped, when clears still queued have had their chance to do harm.
        for (int read = 0; read < 2; ++read) {
            ASSERT_TRUE(win::OpenClipboard(owner));
            EXPECT_TRUE(win::IsClipboardFormatAvailable(format));
            win::HANDLE h = win::GetClipboardData(format);
            EXPECT_NE(h, nullptr);
            if (h) {
                EXPECT_EQ(std::string(static_cast<const char*>(win::GlobalLock(h)), win::GlobalSize(h)), text);
                win::GlobalUnlock(h);
            }
            win::CloseClipboard();
            std::string got;
            EXPECT_TRUE(convert("Vantor", &got));
            EXPECT_EQ(got, text);
        }
    }
    XDestroyWindow(other, taker);
}

// Another program, loaded: it holds its answer to the first TARGETS
// request until the next request (for "Vantor") comes, then writes both
// answers, the late one last, and tells of both.
void answerTargetsLate(const std::string& payload, bool* owning) {
    Display* d = XOpenDisplay(nullptr);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False), targets = XInternAtom(d, "TARGETS", False),
               vantor = XInternAtom(d, "Vantor", False);
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    XSync(d, False);
    *owning = true;
    // Writing and notifying are kept apart so that both properties can be written before the
    // requestor hears of either.
    auto write = [&](const XSelectionRequestEvent& r) {
        if (r.target == targets) {
            const Atom offered[2] = {targets, vantor};
            XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
        } else {
            XChangeProperty(d, r.requestor, r.property, vantor, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(payload.data()), static_cast<int>(payload.size()));
        }
    };
    auto notify = [&](const XSelectionRequestEvent& r) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        // The request's time is sent back, as the protocol asks, so the requestor can tell which
        // request an answer belongs to.
        reply.xselection.time = r.time;
        reply.xselection.property = r.property;
        XSendEvent(d, r.requestor, False, NoEventMask, &reply);
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    XSelectionRequestEvent held{};
    bool holding = false, done = false;
    while (!done && std::chrono::steady_clock::now() < end) {
        if (!XPending(d)) {
            usleep(2000);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != SelectionRequest)
            continue;
        const XSelectionRequestEvent& r = e.xselectionrequest;
        if (!holding && r.target == targets) {
            // A copy, because r refers to the event of this pass of the loop and is gone by the
            // next.
            held = r;
            holding = true;
            continue;
        }
        // For TARGETS and then "Vantor" the order is: data, format list, notice of the data,
        // notice of the list. If both requests named the same property, the list would overwrite
        // the data before the requestor could read them.
        write(r);
        if (holding)
            write(held);
        notify(r);
        if (holding)
            notify(held);
        holding = false;
        XSync(d, False);
        done = r.target == vantor;
    }
    XCloseDisplay(d);
}

// A read that gave up on a slow program leaves that program's answer to
// come later: the next read takes only the answer to its own request.
TEST_F(X11Clipboard, ALateAnswerToAnEarlierReadIsNotTakenForTheNextOne) {
    const win::UINT format = win::RegisterClipboardFormat("Vantor");
    const win::HWND owner = own(format, "ours", 4);
    bool owning = false;
    std::thread server(answerTargetsLate, std::string("theirs"), &owning);
    while (!owning)
        usleep(1000);
    ASSERT_TRUE(settleUntil([] { return win::GetClipboardOwner() == nullptr; }));  // our SelectionClear
    ASSERT_TRUE(win::OpenClipboard(owner));
    // The list of formats never comes in time...
    EXPECT_FALSE(win::IsClipboardFormatAvailable(format));
    // ...and arrives while the data are read.
    win::HANDLE h = win::GetClipboardData(format);
    ASSERT_NE(h, nullptr);
    // Had the late format list been taken for the answer, the block would hold atoms here. The
    // comparison covers the whole block, so extra bytes fail it as well.
    EXPECT_EQ(std::string(static_cast<const char*>(win::GlobalLock(h)), win::GlobalSize(h)), "theirs");
    win::GlobalUnlock(h);
    win::CloseClipboard();
    server.join();
}

}  // namespace
