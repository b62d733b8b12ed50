// An object that takes input events of the 3D view: the GUI roots, the tool
// panel and the workspace. It answers whether it handled the event and which
// target should receive the next event first.
#pragma once

namespace VNT {

struct UserInputEvent;

class GuiTarget {
public:
    struct Response {
        bool handled = false;
        GuiTarget* target = nullptr;
    };

    virtual Response processInput(const UserInputEvent& event) = 0;

protected:
    ~GuiTarget() = default;
};

}  // namespace VNT
