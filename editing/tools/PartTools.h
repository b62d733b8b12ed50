// The one-click tools on the part under the pointer: fill paints it with
// the fill colour (one undo step "Fill"), the dropper takes the fill colour
// from it, and the primary-part tool makes it the primary part of its
// model. The part under the pointer is drawn selected.
#pragma once

#include "world/model/MouseCommand.h"

#include <memory>
#include <string>

namespace VNT {

class PartTool : public MouseCommand {
public:
    using MouseCommand::MouseCommand;

    void onMouseHover(const UserInputEvent& event) override;
    void render3dAdorn(Adorn* adorn) override;

protected:
    std::shared_ptr<PartInstance> target;
};

class FillTool : public PartTool {
public:
    using PartTool::PartTool;
    std::string getName() const override { return "Fill"; }
    std::string getCursorName() const override { return "FillCursor"; }
    MouseCommand* clone() const override { return new FillTool(getWorkspace()); }
    MouseCommand* onMouseDown(const UserInputEvent& event) override;
};

class DropperTool : public PartTool {
public:
    using PartTool::PartTool;
    std::string getName() const override { return "Dropper"; }
    std::string getCursorName() const override { return "DropperCursor"; }
    MouseCommand* onMouseDown(const UserInputEvent& event) override;
};

class ModelSetPrimaryPartTool : public PartTool {
public:
    using PartTool::PartTool;
    std::string getName() const override { return "ModelSetPrimaryPart"; }
    std::string getCursorName() const override { return "ArrowCursor"; }
    MouseCommand* onMouseDown(const UserInputEvent& event) override;
};

}  // namespace VNT
