// The surface tools: a click on a face of a part makes it flat, glue, weld,
// studs, inlet, a hinge or a motor, or makes it the front of the part's
// model. The face under the pointer is framed in orange. Each click is one
// undo step named after the tool ("GlueTool"); a click on empty space
// changes and records nothing.
#pragma once

#include "V3D/NormalId.h"
#include "world/model/MouseCommand.h"
#include "world/parts/Surface.h"

#include <memory>
#include <string>

namespace VNT {

class SurfaceTool : public MouseCommand {
public:
    using MouseCommand::MouseCommand;

    MouseCommand* onMouseDown(const UserInputEvent& event) override;
    void onMouseHover(const UserInputEvent& event) override;
    void render3dAdorn(Adorn* adorn) override;

    // Changes the face; the part's joints are remade around the change.
    virtual void applyToSurface(Surface* surface) = 0;

protected:
    // The flat face: smooth, no input, parameters -0.5 and 0.5.
    static void makeFlat(Surface* surface);
    void playPing() const;

    std::shared_ptr<PartInstance> part;
    Surface* surface = nullptr;
    NormalId face = FaceNone;
};

// The tools that set one fixed look of the face.
class FlatTool : public SurfaceTool {
public:
    using SurfaceTool::SurfaceTool;
    std::string getName() const override { return "Flat"; }
    std::string getCursorName() const override { return "FlatCursor"; }
    MouseCommand* clone() const override { return new FlatTool(getWorkspace()); }
    void applyToSurface(Surface* surface) override;
};

// Flat, then a joining kind, with a ping.
class JoinSurfaceTool : public SurfaceTool {
public:
    JoinSurfaceTool(Workspace* workspace, SurfaceType type) : SurfaceTool(workspace), type(type) {}
    void applyToSurface(Surface* surface) override;

private:
    SurfaceType type;
};

class GlueTool : public JoinSurfaceTool {
public:
    explicit GlueTool(Workspace* workspace) : JoinSurfaceTool(workspace, GLUE) {}
    std::string getName() const override { return "Glue"; }
    std::string getCursorName() const override { return "GlueCursor"; }
    MouseCommand* clone() const override { return new GlueTool(getWorkspace()); }
};

class WeldTool : public JoinSurfaceTool {
public:
    explicit WeldTool(Workspace* workspace) : JoinSurfaceTool(workspace, WELD) {}
    std::string getName() const override { return "Weld"; }
    std::string getCursorName() const override { return "WeldCursor"; }
    MouseCommand* clone() const override { return new WeldTool(getWorkspace()); }
};

class StudsTool : public JoinSurfaceTool {
public:
    explicit StudsTool(Workspace* workspace) : JoinSurfaceTool(workspace, STUDS) {}
    std::string getName() const override { return "Studs"; }
    std::string getCursorName() const override { return "StudsCursor"; }
    MouseCommand* clone() const override { return new StudsTool(getWorkspace()); }
};

class InletTool : public JoinSurfaceTool {
public:
    explicit InletTool(Workspace* workspace) : JoinSurfaceTool(workspace, INLET) {}
    std::string getName() const override { return "Inlet"; }
    std::string getCursorName() const override { return "InletCursor"; }
    MouseCommand* clone() const override { return new InletTool(getWorkspace()); }
};

// A hinge with both parameters 0.
class HingeTool : public SurfaceTool {
public:
    using SurfaceTool::SurfaceTool;
    std::string getName() const override { return "Hinge"; }
    std::string getCursorName() const override { return "HingeCursor"; }
    MouseCommand* clone() const override { return new HingeTool(getWorkspace()); }
    void applyToSurface(Surface* surface) override;
};

// A motor driven by the input, parameters -0.1 and 0.1; one click only.
class MotorTool : public SurfaceTool {
public:
    MotorTool(Workspace* workspace, Controller::InputType input) : SurfaceTool(workspace), input(input) {}
    std::string getCursorName() const override { return "MotorCursor"; }
    void applyToSurface(Surface* surface) override;

private:
    Controller::InputType input;
};

class RightMotorTool : public MotorTool {
public:
    explicit RightMotorTool(Workspace* workspace) : MotorTool(workspace, Controller::RightTread) {}
    std::string getName() const override { return "RightMotor"; }
};

class LeftMotorTool : public MotorTool {
public:
    explicit LeftMotorTool(Workspace* workspace) : MotorTool(workspace, Controller::LeftTread) {}
    std::string getName() const override { return "LeftMotor"; }
};

class OscillateMotorTool : public MotorTool {
public:
    explicit OscillateMotorTool(Workspace* workspace) : MotorTool(workspace, Controller::Sin) {}
    std::string getName() const override { return "OscillateMotor"; }
};

// The clicked face becomes the front of the outermost model holding the
// part; one click only.
class ModelSetFrontTool : public SurfaceTool {
public:
    using SurfaceTool::SurfaceTool;
    std::string getName() const override { return "ModelSetFront"; }
    std::string getCursorName() const override { return "DirectionCursor"; }
    void applyToSurface(Surface* surface) override;
};

}  // namespace VNT
