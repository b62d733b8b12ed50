// The tool that does nothing: it never ends, and shows the far cursor.
#pragma once

#include "world/model/MouseCommand.h"

namespace VNT {

class NullTool : public MouseCommand {
public:
    using MouseCommand::MouseCommand;

    std::string getName() const override { return "NullTool"; }
    MouseCommand* onMouseUp(const UserInputEvent& event) override;
    MouseCommand* clone() const override;
    std::string getCursorName() const override { return "ArrowFarCursor"; }
};

}  // namespace VNT
