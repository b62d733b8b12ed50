/*
 * Plays a display in memory: surfaces, islands and the stacking order are recorded as the core
 * reports them, and pixels are put together when a picture of the screen is wanted. Time is a
 * plain counter until useRealClock ties it to the monotonic clock. Control turns in wait, which
 * runs the next script step, blocks on the main context, or throws HeadlessScriptError when
 * nothing is left to wake the UI thread. compose builds the picture both for screen and for the
 * deferred desktop buffer. Message boxes take their answers from a queue, first in, first out.
 */
#include "platform/window/headless/HeadlessBackend.h"

#include "platform/win/GlobalMemory.h"
#include "platform/window/Layered.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace win {

HeadlessBackend::HeadlessBackend(SIZE screen)
    : screen_(screen), workArea_(RECT{0, 0, screen.cx, screen.cy}), uiThread_(std::this_thread::get_id()) {}

void HeadlessBackend::runStep() {
    if (steps_.empty())
        return;
    // The step may push or run others (a nested loop waits inside it), so
    // it is taken off before it runs and put back when it is not finished.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    // An unfinished step returns to the front, ahead of steps it pushed while running, so the
    // script keeps its order.
    if (!step.run())
        steps_.push_front(std::move(step));
}

void HeadlessBackend::useRealClock() {
    // The start is set back by the virtual time, so ticks carry on without a jump: with now_ at
    // 5000 the next tickCount answers about 5000.
    realStart_ = std::chrono::steady_clock::now() - std::chrono::milliseconds(now_);
    realClock_ = true;
}

DWORD HeadlessBackend::tickCount() {
    if (!realClock_)
        return now_;
    const auto since = std::chrono::steady_clock::now() - realStart_;
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void HeadlessBackend::sleep(DWORD milliseconds) {
    if (realClock_)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    else
        now_ += milliseconds;
}

void HeadlessBackend::wait(const WaitRequest& request) {
    // Steps run on the constructing thread alone. Another thread blocks briefly and returns,
    // whatever the script holds.
    if (std::this_thread::get_id() != uiThread_) {
        waitOnMainContext(50);
        return;
    }
    // One step per call, before any clock is looked at, so the caller can handle what the step
    // produced before the next one runs.
    if (!steps_.empty()) {
        runStep();
        return;
    }
    if (realClock_) {
        // Until work comes or the thread's next timer is due.
        int timeout = -1;
        if (request.hasDeadline) {
            // The signed difference survives a wrap of the tick count: deadline 5 at tick
            // 0xFFFFFFFB leaves 10 ms. An overdue deadline comes out negative and becomes a wait
            // of 0.
            const auto left = static_cast<std::int32_t>(request.deadline - tickCount());
            timeout = left < 0 ? 0 : left;
        }
        waitOnMainContext(timeout);
        return;
    }
    // With no step left nothing in the script can end the inner loop, so this throws at once
    // instead of waiting out the limit.
    if (request.dispatchDepth > 0)
        throw HeadlessScriptError("the script ended inside a modal message loop: " + request.description);
    // Outside a nested dispatch another thread may still bring work, so real time is allowed for
    // it. The virtual clock stands still meanwhile.
    if (!waitOnMainContext(realWaitLimit_))
        throw HeadlessScriptError(
            "the UI thread would block for good (the script is empty" +
            std::string(request.hasDeadline ? " and only the clock can reach the next timer" : "") +
            "): " + request.description);
}

bool HeadlessBackend::monitor(int index, RECT* area, RECT* work) {
    if (index != 0)
        return false;
    if (area)
        *area = RECT{0, 0, screen_.cx, screen_.cy};
    if (work)
        *work = workArea_;
    return true;
}

void HeadlessBackend::createSurface(HWND window, const RECT& rect) { surfaces_[window] = SurfaceState{rect, false}; }

void HeadlessBackend::destroySurface(HWND window) {
    surfaces_.erase(window);
    // The handle leaves the stacking list too, or compose would go on visiting a destroyed window.
    stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), window), stacking_.end());
}

void HeadlessBackend::moveSurface(HWND window, const RECT& rect) { surfaces_[window].rect = rect; }

void HeadlessBackend::showSurface(HWND window, bool visible) { surfaces_[window].visible = visible; }

void HeadlessBackend::restackSurfaces(const HWND* topFirst, int count) { stacking_.assign(topFirst, topFirst + count); }

void HeadlessBackend::present(HWND, const PixelBuffer&, const BandRegion&) { ++presents_; }

void HeadlessBackend::createIsland(HWND island, HWND topLevel) {
    islands_[island] = IslandState{topLevel, RECT{}, false, BandRegion()};
}

void HeadlessBackend::destroyIsland(HWND island) { islands_.erase(island); }

void HeadlessBackend::setIslandGeometry(HWND island, const RECT& rectInTop, bool visible) {
    IslandState& s = islands_[island];
    s.rect = rectInTop;
    s.visible = visible;
}

void HeadlessBackend::setIslandShape(HWND island, const BandRegion& shape) { islands_[island].shape = shape; }

void HeadlessBackend::setIslandInput(HWND island, bool accepts) { islands_[island].input = accepts; }

void HeadlessBackend::compose(PixelBuffer& out) const {
    out.resize(screen_.cx, screen_.cy);
    // The list is top first, so it is walked backwards: higher windows then overwrite or blend
    // over lower ones.
    for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
        const HWND h = *it;
        const PixelBuffer* buffer = topLevelSurface(h);
        // Visibility is asked of the core here; the visible flag recorded by showSurface plays no
        // part.
        if (!buffer || !IsWindowVisible(h))
            continue;
        RECT r;
        GetWindowRect(h, &r);
        BandRegion shape(RECT{0, 0, r.right - r.left, r.bottom - r.top});
        BandRegion own;
        if (getWindowRegion(h, &own))
            shape.intersect(own);
        // Clipped to the buffer in window coordinates, then moved and clipped to the screen. After
        // that each band lies inside both buffers, and the row loops need no checks of their own.
        shape.intersect(buffer->bounds());
        shape.offset(r.left, r.top);
        shape.intersect(out.bounds());
        // Without a compositor a layered window is copied as an opaque one.
        const bool layered = compositor_ && (GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_LAYERED);
        for (const RECT& band : shape.rects())
            for (int y = band.top; y < band.bottom; ++y) {
                // Screen coordinates are turned back into window ones: a window at left -30 has
                // its band start at 0, so reading starts at its column 30.
                const std::uint32_t* from = buffer->row(y - r.top) + (band.left - r.left);
                std::uint32_t* to = out.row(y) + band.left;
                if (!layered) {
                    std::copy(from, from + (band.right - band.left), to);
                    continue;
                }
                for (int x = 0; x < band.right - band.left; ++x)
                    composeLayeredPixel(h, from[x], to[x], &to[x]);
            }
    }
}

PixelBuffer HeadlessBackend::screen() const {
    // While drawing is under way the shared buffer is copied, so the picture includes what has
    // been drawn so far.
    if (desktopDrawers_ > 0)
        return desktop_;
    PixelBuffer out;
    compose(out);
    return out;
}

// Calls nest. The outermost one sets up the buffer and inner ones draw into the same picture, so
// each call needs its endDesktopDrawing before screen composes afresh.
PixelBuffer* HeadlessBackend::beginDesktopDrawing() {
    // Composed when the drawing first touches a pixel: most screen DCs only
    // measure text.
    if (desktopDrawers_++ == 0)
        desktop_.resizeDeferred(screen_.cx, screen_.cy, [this](PixelBuffer& screen) { compose(screen); });
    return &desktop_;
}

void HeadlessBackend::endDesktopDrawing(const BandRegion&) {
    if (desktopDrawers_ > 0)
        --desktopDrawers_;
}

std::vector<UINT> HeadlessBackend::foreignClipboardFormats() {
    std::vector<UINT> formats;
    for (const auto& entry : foreignClipboard_)
        formats.push_back(entry.first);
    return formats;
}

HANDLE HeadlessBackend::readForeignClipboard(UINT format) {
    auto it = foreignClipboard_.find(format);
    if (it == foreignClipboard_.end())
        return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, it->second.size());
    if (!block)
        return nullptr;
    // A moveable block has to be locked to get an address for the copy.
    std::memcpy(GlobalLock(block), it->second.data(), it->second.size());
    GlobalUnlock(block);
    return block;
}

bool HeadlessBackend::presetMessageBoxAnswer(HWND, const std::string& text, const std::string& caption, UINT type,
                                             int* answer) {
    // Queued answers come first even on the real clock. A box answered by default here is not
    // added to shownBoxes_.
    if (answers_.empty() && realClock_) {
        // Nobody can answer on this screen: reported and answered with the
        // default button, as the program's log keeps it.
        *answer = defaultMessageBoxAnswer(type);
        std::fprintf(stderr, "message box \"%s\": %s (answered %d)\n", caption.c_str(), text.c_str(), *answer);
        return true;
    }
    // Recorded before the queue is checked, so a box that gets no answer here is listed as well.
    shownBoxes_.push_back(caption + ": " + text);
    if (answers_.empty())
        return false;
    *answer = answers_.front();
    answers_.pop_front();
    return true;
}

int HeadlessBackend::messageBox(HWND, const std::string& text, const std::string& caption, UINT) {
    if (answers_.empty())
        throw HeadlessScriptError("a message box came with no answer in the script: \"" + caption + "\": \"" + text +
                                  "\"");
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

}  // namespace win
