// The headless screen: a virtual clock, a virtual screen that records the
// surfaces and islands the core asks for, and a script of steps that runs
// whenever the UI thread would block. A script that ends while a window
// procedure waits in a message loop fails with a report instead of hanging.
// A program without a display (a game server) runs on it with the real
// clock instead: waits block until work or the next timer, and message
// boxes are reported on standard error and answered with their default
// button.
#pragma once

#include "platform/window/Backend.h"
#include "platform/window/BandRegion.h"
#include "platform/window/PixelBuffer.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace win {

class HeadlessScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HeadlessBackend : public Backend {
public:
    // One step of a script; run answers true when the step is finished and
    // false when it must run again (a clock advance stopping at a timer).
    struct Step {
        std::string description;
        std::function<bool()> run;
    };

    struct SurfaceState {
        RECT rect;
        bool visible = false;
    };

    struct IslandState {
        HWND topLevel = nullptr;
        RECT rect;
        bool visible = false;
        BandRegion shape;
        bool input = true;
    };

    explicit HeadlessBackend(SIZE screen = SIZE{1280, 1024});

    // The clock starts at 0 and moves only when told.
    void setClock(DWORD tick) { now_ = tick; }
    // From now on the real clock: the milliseconds of the monotonic clock.
    void useRealClock();
    bool realClock() const { return realClock_; }
    void advanceClock(DWORD milliseconds) { now_ += milliseconds; }

    void pushStep(Step step) { steps_.push_back(std::move(step)); }
    bool hasSteps() const { return !steps_.empty(); }
    // Runs the first step, dropping it once finished.
    void runStep();
    void clearSteps() { steps_.clear(); }
    // How long a UI thread with an empty script may wait for other threads
    // before the wait counts as a hang.
    void setRealWaitLimit(int milliseconds) { realWaitLimit_ = milliseconds; }

    void setWorkArea(const RECT& rect) { workArea_ = rect; }
    void setCompositor(bool present) { compositor_ = present; }
    void answerNextMessageBox(int answer) { answers_.push_back(answer); }
    // Another program's clipboard as a test plays it: the formats it offers
    // with their bytes (empty: no other program holds the clipboard).
    void setForeignClipboard(std::map<UINT, std::string> offered) { foreignClipboard_ = std::move(offered); }
    std::vector<UINT> foreignClipboardFormats() override;
    HANDLE readForeignClipboard(UINT format) override;
    // Every box asked for, as "caption: text" (drawn ones too).
    const std::vector<std::string>& messageBoxesShown() const { return shownBoxes_; }

    const std::map<HWND, SurfaceState>& surfaces() const { return surfaces_; }
    const std::vector<HWND>& stacking() const { return stacking_; }
    const std::map<HWND, IslandState>& islands() const { return islands_; }
    HCURSOR cursor() const { return cursor_; }
    // The virtual screen: visible top-levels composed bottom to top, or,
    // while desktop drawing is under way, the screen with that drawing.
    PixelBuffer screen() const;
    int presents() const { return presents_; }

    DWORD tickCount() override;
    void wait(const WaitRequest& request) override;
    void sleep(DWORD milliseconds) override;
    SIZE screenSize() override { return screen_; }
    RECT workArea() override { return workArea_; }
    // One monitor: the whole screen with the work area.
    bool monitor(int index, RECT* area, RECT* work) override;
    bool hasCompositor() override { return compositor_; }
    void createSurface(HWND window, const RECT& rect) override;
    void destroySurface(HWND window) override;
    void moveSurface(HWND window, const RECT& rect) override;
    void showSurface(HWND window, bool visible) override;
    void restackSurfaces(const HWND* topFirst, int count) override;
    void setLayer(HWND, BYTE, bool, COLORREF, bool) override {}
    void present(HWND window, const PixelBuffer& pixels, const BandRegion& dirty) override;
    void createIsland(HWND island, HWND topLevel) override;
    void destroyIsland(HWND island) override;
    void setIslandGeometry(HWND island, const RECT& rectInTop, bool visible) override;
    void setIslandShape(HWND island, const BandRegion& shape) override;
    void setIslandInput(HWND island, bool accepts) override;
    PixelBuffer* beginDesktopDrawing() override;
    void endDesktopDrawing(const BandRegion& dirty) override;
    void setCursor(HCURSOR cursor) override { cursor_ = cursor; }
    void warpPointer(POINT) override {}
    void grabPointer(bool grab) override { grabbed_ = grab; }
    bool grabbed() const { return grabbed_; }
    int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    // Records the box; answers with the next queued answer when there is one.
    bool presetMessageBoxAnswer(HWND owner, const std::string& text, const std::string& caption, UINT type,
                                int* answer) override;

private:
    SIZE screen_;
    RECT workArea_;
    bool compositor_ = false;
    DWORD now_ = 0;
    bool realClock_ = false;
    std::chrono::steady_clock::time_point realStart_;
    std::deque<Step> steps_;
    std::thread::id uiThread_;
    int realWaitLimit_ = 10000;
    std::deque<int> answers_;
    std::map<UINT, std::string> foreignClipboard_;
    std::vector<std::string> shownBoxes_;
    std::map<HWND, SurfaceState> surfaces_;
    std::vector<HWND> stacking_;
    std::map<HWND, IslandState> islands_;
    HCURSOR cursor_ = nullptr;
    PixelBuffer desktop_;
    int desktopDrawers_ = 0;

    void compose(PixelBuffer& out) const;
    int presents_ = 0;
    bool grabbed_ = false;
};

}  // namespace win
