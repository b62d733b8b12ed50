// An entry of the safe-chat menu: a menu entry labelled with its phrase that
// sends the phrase's code ("/sc " and the path of indexes) when clicked, and
// opens its sub-phrases as soon as the pointer is over it.
#pragma once

#include "gui/menus/UnifiedWidget.h"

#include <string>

namespace VNT {

class ChatWidget : public UnifiedWidget {
public:
    ChatWidget(const std::string& name, const std::string& code);

    GuiResponse handleInput(const UserInputEvent& event) override;
    void onStateChanged() override;

    const std::string& getCode() const { return code; }

private:
    std::string code;
};

}  // namespace VNT
