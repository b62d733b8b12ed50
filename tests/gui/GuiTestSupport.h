// Helpers of the GUI tests: events, the screen size, and items that record
// what reaches them.
#pragma once

#include "core/Creatable.h"
#include "gui/items/GuiItem.h"
#include "gui/items/GuiScreen.h"
#include "world/interfaces/UserInputEvent.h"

#include <memory>
#include <string>
#include <vector>

namespace VNT {
namespace test {

inline UserInputEvent mouse(int type, int x, int y) {
    UserInputEvent e;
    e.type = type;
    e.x = static_cast<std::int16_t>(x);
    e.y = static_cast<std::int16_t>(y);
    return e;
}

inline UserInputEvent key(int type, int code) {
    UserInputEvent e;
    e.type = type;
    e.key = code;
    return e;
}

// Sets the screen size for the test's life and restores 0 x 0 after.
struct ScreenSize {
    ScreenSize(float w, float h) { GuiScreen::setSize(w, h); }
    ~ScreenSize() { GuiScreen::setSize(0.0f, 0.0f); }
};

// A fixed rectangle that takes mouse events inside it (or every event when
// told) and records what it was told.
class ProbeItem : public GuiItem {
public:
    ProbeItem(const std::string& name, float x, float y, float w, float h) : at(x, y) {
        setName(name);
        size = V3D::Vector2(w, h);
    }
    V3D::Vector2 getPosition() const override { return at; }
    GuiResponse handleInput(const UserInputEvent& event) override {
        log->push_back(getName() + ":" + std::to_string(event.type));
        GuiResponse r;
        if (takeAll || (event.isMouseEvent() && contains(getRect(), event)))
            r.code = 1;
        if (declines)
            r.code = 0;
        return r;
    }
    void onLoseHover() override { log->push_back(getName() + ":lose"); }

    V3D::Vector2 at;
    bool takeAll = false;
    bool declines = false;
    std::vector<std::string>* log = nullptr;
};

template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
    return Creatable<Instance>::createInstance<T>(std::forward<Args>(args)...);
}

}  // namespace test
}  // namespace VNT
