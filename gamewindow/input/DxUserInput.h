// The keyboard and mouse of one game window. Buffered keyboard and mouse
// records are read on every heartbeat of the data model's run service and
// turned into input events; the game window's messages add focus, button,
// move and wheel events. While a drag with the left button goes on in the
// visible game window of the active application, or while the game asks
// for the mouse (a camera turn with the right button, first person), the
// mouse is held exclusively and a virtual cursor, kept relative to the
// client centre, stands in for the system cursor; movement past the
// virtual cursor's box becomes a camera delta. Otherwise the pointer is
// free to leave the window.
// Keys that match the nearest frame's accelerators go back to the frame as
// commands.
//
// Threads: the user-interface thread (window messages, the cursor timer,
// focus) and the run thread (heartbeat, run transitions) share the object
// under one recursive input lock. Events are delivered under the data
// model's lock; the only nesting is the data model's lock, then the input
// lock (the UI thread delivers a message's event before it takes the input
// lock).
#pragma once

#include "core/Notifier.h"
#include "platform/input/DirectInput.h"
#include "platform/window/Input.h"
#include "platform/window/WinTypes.h"
#include "world/interfaces/Adorn.h"
#include "world/interfaces/IUserInput.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/model/RunService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VNT {

class DataModel;

// What the input layer asks of the application shell around the game
// window.
class IGameInputHost {
public:
    // The main frame shows the play layout.
    virtual bool isPlayLayout() = 0;
    // The active document offers the toolbox toggle and the toolbox is
    // hidden (the toggle is not ticked).
    virtual bool isToolboxHidden() = 0;

protected:
    ~IGameInputHost() = default;
};

class DxUserInput final : public IInputSource,
                          public IUserInput,
                          public Listener<RunService, RunTransition>,
                          public Listener<RunService, Heartbeat> {
public:
    // The message the game window gets when a device button is pressed (it
    // takes the focus).
    static constexpr win::UINT WM_GAME_TAKE_FOCUS = 1211;
    // The command PrintScreen posts to the accelerator frame.
    static constexpr win::UINT ID_SCREENSHOT = 33020;
    static constexpr win::DWORD kBufferRecords = 2048;

    // Throws std::runtime_error naming the failing result when the devices
    // cannot be made. host may be null (no play layout, no toolbox).
    DxUserInput(win::HWND gameWindow, std::shared_ptr<DataModel> dataModel, IGameInputHost* host);
    ~DxUserInput();
    DxUserInput(const DxUserInput&) = delete;
    DxUserInput& operator=(const DxUserInput&) = delete;

    // The virtual cursor (client centre plus offset) while captured, else
    // the system cursor, in client coordinates.
    void getCursorPosition(float& x, float& y);
    void setMouseMode(int mode);
    int getMouseMode();
    // The virtual cursor goes back to the client centre.
    void resetCursor();
    // The pressed key set from outside, or the key held on the keyboard.
    // A key that went down since the keyboard's last read but one counts
    // as held until the next read, also when it is up again: a tap between
    // two heartbeats acts once.
    bool isKeyDown(std::int32_t key) const override;
    void setPressedKey(int key, bool down);
    // On-screen key buttons hold a key through the events' source.
    void setKeyDown(std::int32_t key, bool down) override { setPressedKey(key, down); }
    // Holds the mouse where the pointer is, or ends the ask (a drag in
    // progress keeps it until its button goes up).
    void captureMouse(bool capture) override;
    bool isMouseCaptured() const;

    // The keyboard and cursor as the controller service hands them out.
    bool isKeyDown(int code) override { return static_cast<const DxUserInput*>(this)->isKeyDown(code); }
    void resetMousePosition() override { resetCursor(); }
    // The cursor image of that name in the asset folder's textures.
    void setCursor(const std::string& name) override;
    // The cursor image becomes the file (adorn may be null).
    void renderCursor(Adorn* adorn, const std::string& file) override;
    // While the mouse is held, draws the cursor image at its own size,
    // centred on the virtual cursor, in white.
    void finishRender2d(Adorn* adorn) override;
    // While the mouse is held, the cursor image's texture for the adorn,
    // made on first use and kept (the arrow's when the image cannot be
    // loaded); null while the mouse is free.
    TextureProxyRef cursorTexture(Adorn* adorn);
    // The pointer's own cursor while the mouse is free: the cursor image
    // as a system cursor whose hot spot is the image's centre (where the
    // virtual cursor is drawn); the arrow when the image cannot be read.
    win::HCURSOR systemCursor();
    // While the mouse is free and the pointer is over the game window, the
    // pointer shows systemCursor (a tool changed, or hovers something new).
    void showFreeCursor();

    // Focus, mouse and key messages of the game window.
    void onWindowMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    // The game window's cursor timer: while captured, lets the mouse go
    // once the pointer leaves; while free, shows the image's system cursor
    // under the pointer, so a tool's change reaches it without a move.
    void pollCursor();
    void setKeyboardWanted(bool wanted);

    // Called with every event just before it is delivered (for printing
    // input); under the data model's lock.
    void setEventObserver(std::function<void(const UserInputEvent&)> observer);

    void onEvent(RunService* source, const RunTransition& event) override;
    void onEvent(RunService* source, const Heartbeat& event) override;

private:
    struct Vec {
        float x = 0;
        float y = 0;
    };

    void deliver(UserInputEvent event);
    UserInputEvent mouseEvent(std::int32_t type, Vec client);
    win::SIZE clientSize() const;
    Vec clientCentre() const;
    Vec cursorLocked();
    void syncKeyboardLocked();
    void updateCaptureLocked(win::POINT client);
    void syncCaptureLocked(win::POINT client);
    void captureLocked(win::POINT client);
    void releaseLocked();
    // Reads both rings, the keyboard's first, and hands their records on
    // in the order they came (their sequence numbers).
    void readDevicesLocked();
    // The mouse's records (movement, buttons, the wheel), then the drag's
    // end and the movement's events.
    void mouseRecordsLocked(const win::DIDEVICEOBJECTDATA* first, const win::DIDEVICEOBJECTDATA* last);
    // The keyboard's records, with the state the keys had before them
    // (brought forward record by record).
    void keyRecordsLocked(const win::DIDEVICEOBJECTDATA* first, const win::DIDEVICEOBJECTDATA* last,
                          std::uint8_t (&before)[256]);
    // Reads the device's ring; false when the read failed.
    bool readBuffer(win::IDirectInputDevice8* device, const char* name, std::vector<win::DIDEVICEOBJECTDATA>& out);
    void moveCursorLocked(Vec d, Vec& delta);
    void clampLocked(Vec d, float border, float push, Vec& delta);
    bool movementKeyHeldLocked() const;
    // Handles a key going down against the accelerators; true when it is
    // one of the frame's (the frame runs its command from the key's
    // message; no event is sent).
    bool acceleratorLocked(int scan, int key, std::int32_t modifiers);

    mutable std::recursive_mutex lock_;
    IGameInputHost* host_;
    win::HWND accelFrame_ = nullptr;
    std::vector<win::ACCEL> accelerators_;
    bool ignoreActivatingClick_ = false;
    bool leftButtonDown_ = false;
    // Between a right-button down and its up (or the mouse's release): the
    // mouse's moves turn the camera.
    bool rightButtonDown_ = false;
    // Where the right button went down (client pixels), and the moves made
    // since then before the mouse was held, which turn the camera at the
    // next read of the mouse.
    Vec rightDownAt_;
    Vec pendingTurn_;
    int mouseMode_ = 0;
    Vec offset_;
    std::uint8_t keyState_[256] = {};
    // The keys that went down in the last read's records (0x80 each).
    std::uint8_t pressedSinceRead_[256] = {};
    int pressedKey_ = 0;
    win::HWND window_;
    win::HWND cooperative_;
    win::IDirectInput8* input_ = nullptr;
    win::IDirectInputDevice8* mouse_ = nullptr;
    win::IDirectInputDevice8* keyboard_ = nullptr;
    std::shared_ptr<DataModel> dataModel_;
    std::shared_ptr<RunService> runService_;
    bool captureWanted_ = false;
    // The game asked for the mouse (captureMouse): a camera turn with the
    // right button, first person.
    bool captureAsked_ = false;
    bool keyboardWanted_ = false;
    bool mouseCaptured_ = false;
    bool keyboardAcquired_ = false;
    std::function<void(const UserInputEvent&)> observer_;
    // The cursor image asked for, and its texture for one adorn (dropped
    // when the image changes).
    std::string cursorId_;
    Adorn* cursorAdorn_ = nullptr;
    TextureProxyRef cursorTexture_;
};

}  // namespace VNT
