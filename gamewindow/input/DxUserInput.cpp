#include "gamewindow/input/DxUserInput.h"

#include "gamewindow/input/KeyTables.h"
#include "core/StandardOut.h"
#include "core/content/ContentProvider.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/win/Threads.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include "V3D/GImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace VNT {

namespace {

using namespace win;

std::runtime_error inputError(const char* what, HRESULT hr) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (0x%08X)", what, static_cast<unsigned>(hr));
    return std::runtime_error(text);
}

// Positions are whole client pixels: round to the nearest.
std::int16_t toPixel(float v) { return static_cast<std::int16_t>(std::floor(v + 0.5f)); }

// Cursor images larger than this are not made into system cursors.
constexpr int kMaxCursorSide = 128;

// The image file as a cursor with its hot spot at the centre; null when it
// cannot be read or is too large.
HCURSOR cursorFromImage(const std::string& file) {
    V3D::GImage image;
    try {
        image.load(file);
    } catch (...) {
        return nullptr;
    }
    const int w = image.width(), h = image.height(), channels = image.channels();
    if (w <= 0 || h <= 0 || w > kMaxCursorSide || h > kMaxCursorSide || (channels != 3 && channels != 4))
        return nullptr;
    // Colour as 32-bit BGRA with the image's alpha (opaque without one); the
    // mask is all zero: the alpha alone decides what shows.
    std::vector<std::uint32_t> colour(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const std::uint8_t* p = image.byte();
    for (std::size_t i = 0; i < colour.size(); ++i, p += channels) {
        const std::uint32_t a = channels == 4 ? p[3] : 0xFFu;
        colour[i] = (a << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
    const std::vector<std::uint8_t> mask(static_cast<std::size_t>((w + 15) / 16) * 2 * static_cast<std::size_t>(h), 0);
    ICONINFO info;
    info.fIcon = FALSE;
    info.xHotspot = static_cast<DWORD>(w / 2);
    info.yHotspot = static_cast<DWORD>(h / 2);
    info.hbmMask = CreateBitmap(w, h, 1, 1, mask.data());
    info.hbmColor = CreateBitmap(w, h, 1, 32, colour.data());
    HCURSOR made = nullptr;
    if (info.hbmMask && info.hbmColor)
        made = static_cast<HCURSOR>(static_cast<void*>(CreateIconIndirect(&info)));
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    return made;
}

// The system cursor of an image file, made once per file and kept for the
// process (the display keeps its own cursor per handle, so handles are
// never reused for another image); the arrow when it cannot be made.
HCURSOR sharedCursor(const std::string& file) {
    static std::mutex lock;
    static std::map<std::string, HCURSOR> made;
    std::lock_guard<std::mutex> guard(lock);
    auto it = made.find(file);
    if (it == made.end())
        it = made.emplace(file, cursorFromImage(file)).first;
    return it->second ? it->second : LoadCursor(nullptr, IDC_ARROW);
}

// A texture that loaded has a size.
bool hasArea(const V3D::Rect2D& r) { return r.x1 > r.x0 && r.y1 > r.y0; }

}  // namespace

DxUserInput::DxUserInput(HWND gameWindow, std::shared_ptr<DataModel> dataModel, IGameInputHost* host)
    : host_(host),
      window_(gameWindow),
      cooperative_(GetAncestor(gameWindow, GA_ROOT)),
      dataModel_(std::move(dataModel)) {
    if (!IsWindow(gameWindow) || !dataModel_ || !dataModel_->getRunService())
        throw std::invalid_argument("the game input needs a window and a data model with a run service");
    runService_ = std::static_pointer_cast<RunService>(dataModel_->getRunService()->shared_from_this());

    // The nearest frame above the game window that has accelerators.
    for (HWND h = GetParent(gameWindow); h; h = GetParent(h)) {
        auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h));
        if (!frame || !frame->m_hAccelTable)
            continue;
        const int count = CopyAcceleratorTable(frame->m_hAccelTable, nullptr, 0);
        if (count <= 0)
            continue;
        accelerators_.resize(static_cast<std::size_t>(count));
        CopyAcceleratorTable(frame->m_hAccelTable, accelerators_.data(), count);
        accelFrame_ = h;
        break;
    }

    void* made = nullptr;
    HRESULT hr = DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8, &made, nullptr);
    if (FAILED(hr))
        throw inputError("DirectInput8Create", hr);
    input_ = static_cast<IDirectInput8*>(made);
    hr = input_->CreateDevice(GUID_SysMouse, &mouse_, nullptr);
    if (SUCCEEDED(hr))
        hr = mouse_->SetBufferSize(kBufferRecords);
    if (SUCCEEDED(hr))
        hr = input_->CreateDevice(GUID_SysKeyboard, &keyboard_, nullptr);
    if (SUCCEEDED(hr))
        hr = keyboard_->SetBufferSize(kBufferRecords);
    if (FAILED(hr)) {
        for (IUnknown* u :
             {static_cast<IUnknown*>(keyboard_), static_cast<IUnknown*>(mouse_), static_cast<IUnknown*>(input_)})
            if (u)
                u->Release();
        throw inputError("creating the input devices", hr);
    }
    runService_->Notifier<RunService, Heartbeat>::addListener(this);
    runService_->Notifier<RunService, RunTransition>::addListener(this);
}

DxUserInput::~DxUserInput() {
    runService_->Notifier<RunService, Heartbeat>::removeListener(this);
    runService_->Notifier<RunService, RunTransition>::removeListener(this);
    std::lock_guard<std::recursive_mutex> guard(lock_);
    mouse_->Unacquire();
    keyboard_->Unacquire();
    mouse_->Release();
    keyboard_->Release();
    input_->Release();
}

void DxUserInput::setEventObserver(std::function<void(const UserInputEvent&)> observer) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    observer_ = std::move(observer);
}

SIZE DxUserInput::clientSize() const {
    RECT r;
    if (!GetClientRect(window_, &r))
        return SIZE{0, 0};
    return SIZE{r.right - r.left, r.bottom - r.top};
}

DxUserInput::Vec DxUserInput::clientCentre() const {
    const SIZE s = clientSize();
    return Vec{static_cast<float>(s.cx) / 2, static_cast<float>(s.cy) / 2};
}

void DxUserInput::deliver(UserInputEvent event) {
    event.source = this;
    DataModel::Lock lock(dataModel_);
    std::function<void(const UserInputEvent&)> observer;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        observer = observer_;
    }
    if (observer)
        observer(event);
    dataModel_->processUserInput(event);
}

UserInputEvent DxUserInput::mouseEvent(std::int32_t type, Vec client) {
    UserInputEvent e;
    e.type = type;
    e.x = toPixel(client.x);
    e.y = toPixel(client.y);
    const SIZE s = clientSize();
    e.viewWidth = static_cast<std::int16_t>(s.cx);
    e.viewHeight = static_cast<std::int16_t>(s.cy);
    if (type == UserInputEvent::LEFT_BUTTON_DOWN || type == UserInputEvent::LEFT_BUTTON_UP) {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        leftButtonDown_ = type == UserInputEvent::LEFT_BUTTON_DOWN;
    }
    if (type == UserInputEvent::RIGHT_BUTTON_DOWN || type == UserInputEvent::RIGHT_BUTTON_UP) {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        rightButtonDown_ = type == UserInputEvent::RIGHT_BUTTON_DOWN;
        if (rightButtonDown_)
            rightDownAt_ = client;
    }
    return e;
}

DxUserInput::Vec DxUserInput::cursorLocked() {
    if (mouseCaptured_) {
        const Vec c = clientCentre();
        return Vec{c.x + offset_.x, c.y + offset_.y};
    }
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(window_, &p);
    return Vec{static_cast<float>(p.x), static_cast<float>(p.y)};
}

void DxUserInput::getCursorPosition(float& x, float& y) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const Vec v = cursorLocked();
    x = v.x;
    y = v.y;
}

void DxUserInput::setMouseMode(int mode) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    mouseMode_ = mode;
}

int DxUserInput::getMouseMode() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return mouseMode_;
}

void DxUserInput::resetCursor() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    offset_ = Vec{};
}

bool DxUserInput::isKeyDown(std::int32_t key) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (pressedKey_ != 0 && pressedKey_ == key)
        return true;
    const int scan = scanCodeOfKeyCode(key);
    return scan != 0 && ((keyState_[scan] | pressedSinceRead_[scan]) & 0x80) != 0;
}

void DxUserInput::setCursor(const std::string& name) {
    renderCursor(nullptr, ContentProvider::assetFile("Textures\\" + name + ".png"));
}

void DxUserInput::renderCursor(Adorn*, const std::string& file) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (file == cursorId_)
        return;
    cursorId_ = file;
    cursorTexture_.reset();
}

TextureProxyRef DxUserInput::cursorTexture(Adorn* adorn) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!mouseCaptured_ || !adorn)
        return nullptr;
    if (cursorTexture_ && cursorAdorn_ == adorn)
        return cursorTexture_;
    const std::string arrow = ContentProvider::assetFile("Textures\\ArrowCursor.png");
    cursorAdorn_ = adorn;
    cursorTexture_ = adorn->createTextureProxy(cursorId_.empty() ? arrow : cursorId_);
    if (cursorId_ != arrow && !hasArea(adorn->textureSize(cursorTexture_)))
        cursorTexture_ = adorn->createTextureProxy(arrow);
    return cursorTexture_;
}

void DxUserInput::finishRender2d(Adorn* adorn) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const TextureProxyRef texture = cursorTexture(adorn);
    if (!texture)
        return;
    const V3D::Rect2D size = adorn->textureSize(texture);
    if (!hasArea(size))
        return;
    const Vec at = cursorLocked();
    const float w = size.x1 - size.x0;
    const float h = size.y1 - size.y0;
    adorn->setTexture(0, texture);
    adorn->rect2d(V3D::Rect2D(at.x - w / 2, at.y - h / 2, at.x + w / 2, at.y + h / 2), V3D::Color4(1, 1, 1, 1));
    adorn->setTexture(0, nullptr);
}

void DxUserInput::setPressedKey(int key, bool down) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    pressedKey_ = down ? key : 0;
}

bool DxUserInput::isMouseCaptured() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return mouseCaptured_;
}

void DxUserInput::captureMouse(bool capture) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    captureAsked_ = capture;
    // A drag in progress keeps the mouse when the ask ends.
    captureWanted_ = capture || (mouseCaptured_ && leftButtonDown_);
    const Vec at = cursorLocked();
    syncCaptureLocked(POINT{toPixel(at.x), toPixel(at.y)});
}

// Keyboard acquisition follows keyboard wanted; a refused acquisition is
// tried again at the next heartbeat, run transition or focus change.
void DxUserInput::syncKeyboardLocked() {
    if (keyboardWanted_ == keyboardAcquired_)
        return;
    if (keyboardWanted_) {
        keyboard_->Unacquire();
        keyboardAcquired_ =
            SUCCEEDED(keyboard_->SetCooperativeLevel(cooperative_, DISCL_EXCLUSIVE | DISCL_FOREGROUND)) &&
            SUCCEEDED(keyboard_->Acquire());
    } else {
        keyboard_->Unacquire();
        keyboardAcquired_ = false;
    }
}

void DxUserInput::setKeyboardWanted(bool wanted) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    keyboardWanted_ = wanted;
    syncKeyboardLocked();
}

void DxUserInput::updateCaptureLocked(POINT client) {
    RECT r;
    GetClientRect(window_, &r);
    bool visible = IsWindowVisible(window_) && client.x >= r.left && client.x < r.right && client.y >= r.top &&
                   client.y < r.bottom;
    if (visible) {
        POINT screen = client;
        ClientToScreen(window_, &screen);
        visible = WindowFromPoint(screen) == window_;
    }
    // The mouse is held only while a drag goes on or the game asks for it
    // (a camera turn, first person): a pointer that merely passes, or an
    // absolute one (a tablet, a remote or virtual machine's), stays free.
    captureWanted_ = visible && GetActiveWindow() == cooperative_ && (captureAsked_ || leftButtonDown_);
    syncCaptureLocked(client);
}

void DxUserInput::syncCaptureLocked(POINT client) {
    if (captureWanted_ == mouseCaptured_)
        return;
    if (captureWanted_)
        captureLocked(client);
    else
        releaseLocked();
}

void DxUserInput::captureLocked(POINT client) {
    mouse_->Unacquire();
    if (FAILED(mouse_->SetCooperativeLevel(cooperative_, DISCL_EXCLUSIVE | DISCL_FOREGROUND)) ||
        FAILED(mouse_->Acquire()))
        return;
    // The virtual cursor starts where the pointer is; a drag's button stays
    // down.
    const Vec c = clientCentre();
    offset_ = Vec{static_cast<float>(client.x) - c.x, static_cast<float>(client.y) - c.y};
    if (rightButtonDown_) {
        // A camera turn: what the pointer moved since the press, before the
        // mouse was held (a busy program takes it late), turns the camera
        // too, and the cursor stays where the button went down.
        const Vec now = cursorLocked();
        pendingTurn_ = Vec{now.x - rightDownAt_.x, now.y - rightDownAt_.y};
        offset_ = Vec{rightDownAt_.x - c.x, rightDownAt_.y - c.y};
    }
    mouseCaptured_ = true;
}

void DxUserInput::releaseLocked() {
    mouse_->Unacquire();
    // The pointer comes back where the virtual cursor is.
    const Vec c = clientCentre();
    POINT p{static_cast<LONG>(std::lround(c.x + offset_.x)), static_cast<LONG>(std::lround(c.y + offset_.y))};
    ClientToScreen(window_, &p);
    SetCursorPos(p.x, p.y);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    InvalidateRect(window_, nullptr, FALSE);
    mouseCaptured_ = false;
    leftButtonDown_ = false;
    rightButtonDown_ = false;
    pendingTurn_ = Vec{};
}

HCURSOR DxUserInput::systemCursor() {
    std::string file;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        file = cursorId_;
    }
    return file.empty() ? LoadCursor(nullptr, IDC_ARROW) : sharedCursor(file);
}

// Without the input lock: a cursor image is read from its file once, and
// the run thread's heartbeat need not wait for that.
void DxUserInput::showFreeCursor() {
    if (isMouseCaptured())
        return;
    POINT p;
    if (GetCursorPos(&p) && WindowFromPoint(p) == window_)
        SetCursor(systemCursor());
}

void DxUserInput::pollCursor() {
    if (!isMouseCaptured()) {
        showFreeCursor();
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!mouseCaptured_)
        return;
    const Vec v = cursorLocked();
    updateCaptureLocked(POINT{toPixel(v.x), toPixel(v.y)});
}

bool DxUserInput::readBuffer(IDirectInputDevice8* device, const char* name, std::vector<DIDEVICEOBJECTDATA>& out) {
    out.resize(kBufferRecords);
    DWORD count = kBufferRecords;
    const HRESULT hr = device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), out.data(), &count, 0);
    if (FAILED(hr)) {
        out.clear();
        return false;
    }
    out.resize(count);
    if (hr == DI_BUFFEROVERFLOW)
        StandardOut::singleton()->print(MessageType::Error, "%sDI_BUFFEROVERFLOW!\n", name);
    return true;
}

bool DxUserInput::movementKeyHeldLocked() const {
    for (int key : {119, 115, 97, 100, 273, 274, 276, 275})
        if (isKeyDown(key))
            return true;
    return false;
}

void DxUserInput::clampLocked(Vec d, float border, float push, Vec& delta) {
    const SIZE s = clientSize();
    const float hw = static_cast<float>(s.cx) / 2;
    const float hh = static_cast<float>(s.cy) / 2;
    float x0 = border - hw, x1 = hw - border, y0 = border - hh, y1 = hh - border;
    // The box grows to hold the cursor where it already is.
    x0 = std::min(x0, offset_.x);
    x1 = std::max(x1, offset_.x);
    y0 = std::min(y0, offset_.y);
    y1 = std::max(y1, offset_.y);
    const Vec n{offset_.x + d.x, offset_.y + d.y};
    const Vec c{std::min(std::max(n.x, x0), x1), std::min(std::max(n.y, y0), y1)};
    const Vec excess{n.x - c.x, n.y - c.y};
    offset_ = Vec{c.x + excess.x * push, c.y + excess.y * push};
    delta.x += excess.x;
    delta.y += excess.y;
}

void DxUserInput::moveCursorLocked(Vec d, Vec& delta) {
    if (mouseMode_ == 1) {
        offset_.x += d.x;
        offset_.y += d.y;
        return;
    }
    if (mouseMode_ != 0)
        return;
    if (rightButtonDown_) {
        // The right button turns the camera: the whole move, in the play
        // layout and out of it; the cursor stays where the button went down.
        delta.x += d.x;
        delta.y += d.y;
        return;
    }
    if (movementKeyHeldLocked() || leftButtonDown_) {
        clampLocked(d, 6, 0, delta);
        return;
    }
    if (!host_ || !host_->isPlayLayout() || !host_->isToolboxHidden()) {
        // A free cursor: the toolbox shows, or the layout is not for play.
        delta = Vec{};
        offset_.x += d.x;
        offset_.y += d.y;
        return;
    }
    POINT origin{0, 0};
    ClientToScreen(window_, &origin);
    const float before = delta.y;
    if (origin.x == 0 && origin.y == 0) {
        // Full screen: the pointer may not leave through the top edge.
        clampLocked(Vec{d.x, 0}, 6, 0, delta);
        delta.y = before;
        offset_.y += d.y;
        const float top = -(static_cast<float>(clientSize().cy) / 2 - 2);
        offset_.y = std::max(offset_.y, top);
        return;
    }
    clampLocked(Vec{d.x, 0}, 20, 0.05f, delta);
    delta.y = before;
    offset_.y += d.y;
}

void DxUserInput::mouseRecordsLocked(const DIDEVICEOBJECTDATA* first, const DIDEVICEOBJECTDATA* last) {
    Vec delta = pendingTurn_;
    pendingTurn_ = Vec{};
    bool moved = false;
    for (const DIDEVICEOBJECTDATA* record = first; record != last; ++record) {
        const DIDEVICEOBJECTDATA& r = *record;
        const auto value = static_cast<std::int32_t>(r.dwData);
        switch (r.dwOfs) {
        case DIMOFS_X:
            moveCursorLocked(Vec{static_cast<float>(value), 0}, delta);
            moved = true;
            break;
        case DIMOFS_Y:
            moveCursorLocked(Vec{0, static_cast<float>(value)}, delta);
            moved = true;
            break;
        case DIMOFS_Z:
            deliver(mouseEvent(static_cast<float>(value) / 120.0f > 0 ? UserInputEvent::WHEEL_FORWARD
                                                                      : UserInputEvent::WHEEL_BACKWARD,
                               cursorLocked()));
            break;
        case DIMOFS_BUTTON0:
        case DIMOFS_BUTTON1: {
            PostMessage(window_, WM_GAME_TAKE_FOCUS, 0, 0);
            const bool down = (r.dwData & 0xFF) == 0x80;
            const std::int32_t type =
                r.dwOfs == DIMOFS_BUTTON0
                    ? (down ? UserInputEvent::LEFT_BUTTON_DOWN : UserInputEvent::LEFT_BUTTON_UP)
                    : (down ? UserInputEvent::RIGHT_BUTTON_DOWN : UserInputEvent::RIGHT_BUTTON_UP);
            deliver(mouseEvent(type, cursorLocked()));
            break;
        }
        default: break;
        }
    }
    // The drag is over: the mouse goes back to the pointer, unless the game
    // still asks for it.
    if (mouseCaptured_ && !leftButtonDown_ && !captureAsked_) {
        captureWanted_ = false;
        releaseLocked();
    }
    if (delta.x != 0 || delta.y != 0) {
        {
            DataModel::Lock lock(dataModel_);
            if (Workspace* workspace = dataModel_->getWorkspace())
                workspace->turnCameraByMouse(delta.x, delta.y);
        }
        UserInputEvent look = mouseEvent(UserInputEvent::LOOK_MOVE, cursorLocked());
        look.dx = static_cast<std::int16_t>(std::lround(delta.x));
        look.dy = static_cast<std::int16_t>(std::lround(delta.y));
        deliver(look);
        deliver(mouseEvent(UserInputEvent::MOUSE_MOVE, cursorLocked()));
    } else if (moved) {
        deliver(mouseEvent(UserInputEvent::MOUSE_MOVE, cursorLocked()));
    }
}

bool DxUserInput::acceleratorLocked(int scan, int key, std::int32_t modifiers) {
    // The layout of the thread that first needed it, kept for the process.
    static const HKL layout = GetKeyboardLayout(0);
    const UINT code = (scan & 0x80) ? (0xE000u | static_cast<UINT>(scan & 0x7F)) : static_cast<UINT>(scan);
    int vk = static_cast<int>(MapVirtualKeyEx(code, MAPVK_VSC_TO_VK, layout));
    if (vk == 0)
        vk = virtualKeyOfKeyCode(key);
    if (vk == 44) {
        PostMessage(accelFrame_, WM_COMMAND, MAKEWPARAM(static_cast<int>(ID_SCREENSHOT), 1), 0);
        return false;
    }
    // F1 is the game's own: its key event runs the game's help (Shift+F1
    // its statistics), the same as the game menu's Help.
    if (vk == 112)
        return false;
    if (vk != 115 && host_ && host_->isPlayLayout())
        return false;
    const bool shift = (modifiers & MOD_SHIFT) != 0;
    const bool ctrl = (modifiers & MOD_CTRL) != 0;
    const bool alt = (modifiers & MOD_ALT) != 0;
    const UINT character = MapVirtualKeyEx(static_cast<UINT>(vk), MAPVK_VK_TO_CHAR, layout);
    for (const ACCEL& a : accelerators_) {
        const bool matches = (a.fVirt & FVIRTKEY) ? a.key == vk : a.key == character;
        // The key's own message reaches the frame, which translates it as
        // its accelerator at once (CFrameWnd::PreTranslateMessage, the
        // frame being where these accelerators come from): the command
        // runs once, from there, and never again from this buffer a
        // heartbeat later, when a dialog the first run opened would take
        // it and open a second one over itself.
        if (matches && ((a.fVirt & FSHIFT) != 0) == shift && ((a.fVirt & FCONTROL) != 0) == ctrl &&
            ((a.fVirt & FALT) != 0) == alt)
            return true;
    }
    return false;
}

namespace {

// Sequence numbers count on across both devices (and wrap).
bool comesBefore(DWORD a, DWORD b) { return static_cast<std::int32_t>(a - b) < 0; }

}  // namespace

void DxUserInput::readDevicesLocked() {
    // The keyboard is read first: whatever the mouse did before a key that
    // is read here is in the mouse's ring by the time that is read, so a
    // click and a key typed right after it (the click's release comes
    // through the ring while the mouse is held) reach the game in that
    // order, never the key first, to a drag the click has not ended yet.
    std::vector<DIDEVICEOBJECTDATA> keys;
    if (keyboardAcquired_ && !readBuffer(keyboard_, "Keyboard ", keys))
        keyboardAcquired_ = false;
    std::vector<DIDEVICEOBJECTDATA> mouse;
    bool mouseRead = false;
    if (mouseCaptured_) {
        mouseRead = readBuffer(mouse_, "Mouse ", mouse);
        if (!mouseRead) {
            mouseCaptured_ = false;
            leftButtonDown_ = false;
        }
    }
    // A key that goes down takes the modifiers held at that moment, not
    // those of the heartbeat's state: Shift pressed and let go within one
    // heartbeat (Shift+F1 typed quickly, or a slow step) still counts for
    // the keys pressed while it was down. The state before the first
    // record is the heartbeat's state with each recorded key as it was
    // before its first record; the records then bring it forward in order.
    std::uint8_t before[256];
    std::copy(std::begin(keyState_), std::end(keyState_), before);
    bool seen[256] = {};
    for (const DIDEVICEOBJECTDATA& r : keys) {
        const std::size_t scan = r.dwOfs & 0xFF;
        if (!seen[scan])
            before[scan] = (r.dwData & 0x80) != 0 ? 0 : 0x80;
        seen[scan] = true;
    }
    // Runs of one device's records, oldest first.
    std::size_t k = 0, m = 0;
    bool mouseHandled = false;
    while (k < keys.size() || m < mouse.size()) {
        if (m < mouse.size() && (k == keys.size() || comesBefore(mouse[m].dwSequence, keys[k].dwSequence))) {
            std::size_t end = m + 1;
            while (end < mouse.size() && (k == keys.size() || comesBefore(mouse[end].dwSequence, keys[k].dwSequence)))
                ++end;
            mouseRecordsLocked(mouse.data() + m, mouse.data() + end);
            mouseHandled = true;
            m = end;
        } else {
            std::size_t end = k + 1;
            while (end < keys.size() && (m == mouse.size() || comesBefore(keys[end].dwSequence, mouse[m].dwSequence)))
                ++end;
            keyRecordsLocked(keys.data() + k, keys.data() + end, before);
            k = end;
        }
    }
    // A held mouse that moved nothing still ends a drag and turns the
    // camera by what it moved before it was held.
    if (mouseRead && !mouseHandled)
        mouseRecordsLocked(nullptr, nullptr);
}

void DxUserInput::keyRecordsLocked(const DIDEVICEOBJECTDATA* first, const DIDEVICEOBJECTDATA* last,
                                   std::uint8_t (&before)[256]) {
    for (const DIDEVICEOBJECTDATA* record = first; record != last; ++record) {
        const DIDEVICEOBJECTDATA& r = *record;
        const int scan = static_cast<int>(r.dwOfs & 0xFF);
        const bool held = (r.dwData & 0x80) != 0;
        before[scan] = held ? 0x80 : 0;
        if (held)
            pressedSinceRead_[scan] = 0x80;
        // A key that goes up keeps the heartbeat's modifiers, as before.
        const std::int32_t modifiers = modifierMask(held ? before : keyState_);
        const int key = keyCodeOfScanCode(scan);
        if (held && accelFrame_ && acceleratorLocked(scan, key, modifiers))
            continue;
        UserInputEvent e;
        e.type = held ? UserInputEvent::KEY_DOWN : UserInputEvent::KEY_UP;
        e.key = key;
        e.modifiers = modifiers;
        deliver(e);
    }
}

void DxUserInput::onEvent(RunService*, const Heartbeat&) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    syncKeyboardLocked();
    // The taps of the last read have been seen for a heartbeat's work.
    std::fill(std::begin(pressedSinceRead_), std::end(pressedSinceRead_), std::uint8_t{0});
    // A keyboard that cannot be read holds no key (no key stays stuck
    // after the focus left).
    if (FAILED(keyboard_->GetDeviceState(sizeof keyState_, keyState_)))
        std::fill(std::begin(keyState_), std::end(keyState_), std::uint8_t{0});
    readDevicesLocked();
}

void DxUserInput::onEvent(RunService*, const RunTransition&) {
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        syncKeyboardLocked();
    }
    // The run thread changes the run state while it holds the place's lock
    // (Escape pauses the game from its heartbeat). Finding the window under
    // the pointer sends to the windows' thread, which may be waiting for
    // that lock to paint: only the windows' own thread polls here; for the
    // others the window's cursor timer shows the cursor a moment later.
    if (GetWindowThreadProcessId(window_, nullptr) == GetCurrentThreadId())
        pollCursor();
}

void DxUserInput::onWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT at{static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                   static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
    const Vec point{static_cast<float>(at.x), static_cast<float>(at.y)};
    switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        UserInputEvent e;
        e.type = message == WM_SETFOCUS ? UserInputEvent::FOCUS_GAINED : UserInputEvent::FOCUS_LOST;
        const SIZE s = clientSize();
        e.viewWidth = static_cast<std::int16_t>(s.cx);
        e.viewHeight = static_cast<std::int16_t>(s.cy);
        deliver(e);
        return;
    }
    case WM_MOUSEACTIVATE: {
        // Only a press that activates the application is swallowed; the
        // window layer asks on every press into a child window.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (GetActiveWindow() != cooperative_)
            ignoreActivatingClick_ = true;
        return;
    }
    case WM_KEYDOWN:
    case WM_KEYUP: setKeyboardWanted(true); return;
    case WM_MOUSEWHEEL:
        deliver(mouseEvent(static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam)) > 0
                               ? UserInputEvent::WHEEL_FORWARD
                               : UserInputEvent::WHEEL_BACKWARD,
                           point));
        return;
    case WM_LBUTTONDOWN: {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (ignoreActivatingClick_) {
            ignoreActivatingClick_ = false;
            return;
        }
        break;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: break;
    default: return;
    }
    std::int32_t type = UserInputEvent::MOUSE_MOVE;
    switch (message) {
    case WM_LBUTTONDOWN: type = UserInputEvent::LEFT_BUTTON_DOWN; break;
    case WM_LBUTTONUP: type = UserInputEvent::LEFT_BUTTON_UP; break;
    case WM_RBUTTONDOWN: type = UserInputEvent::RIGHT_BUTTON_DOWN; break;
    case WM_RBUTTONUP: type = UserInputEvent::RIGHT_BUTTON_UP; break;
    default: break;
    }
    // The event first, then the capture: the UI thread never waits for the
    // data model's lock while it holds the input lock.
    deliver(mouseEvent(type, point));
    std::lock_guard<std::recursive_mutex> guard(lock_);
    updateCaptureLocked(at);
}

}  // namespace VNT
