// A studio game with a fixed camera and an 800 x 600 view, parts made in
// one line, and pointer events aimed at world points.
#pragma once

#include "characters/humanoid/Humanoid.h"
#include "core/Creatable.h"
#include "network/players/Player.h"
#include "network/players/Players.h"
#include "editing/ChangeHistoryService.h"
#include "editing/Selection.h"
#include "core/Security.h"
#include "V3D/GCamera.h"
#include "V3D/Rect2D.h"
#include "world/camera/Camera.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include <memory>
#include <set>
#include <string>

namespace VNT::test {

// The keys the test holds down.
class HeldKeys : public IInputSource {
public:
    void captureMouse(bool) override {}
    // A key is down exactly while its code is in the set, so a test presses or releases it by
    // inserting or erasing.
    bool isKeyDown(std::int32_t key) const override { return held.count(key) != 0; }
    std::set<std::int32_t> held;
};

// Owns one data model and offers short ways to fill it and to send it input. Tests place parts,
// aim with at(), which turns a world point into a pixel through the current camera, and pass the
// event to send(). Moving the camera changes where later events land, but not those already built.
class ToolScene {
public:
    // The projection and the events share this size; if they differed, a pixel would no longer
    // lead back to its world point.
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    explicit ToolScene(const V3D::Vector3& eye = V3D::Vector3(0.0f, 20.0f, 24.0f),
                       const V3D::Vector3& focus = V3D::Vector3())
        : dataModel(DataModel::create(false)) {
        lookFrom(eye, focus);
    }
    // The model is closed explicitly before the member pointer lets go of it.
    ~ToolScene() { DataModel::close(dataModel, true); }
    // A copy would share the data model, and both destructors would then close it.
    ToolScene(const ToolScene&) = delete;
    ToolScene& operator=(const ToolScene&) = delete;

    Workspace* workspace() const { return dataModel->getWorkspace(); }
    // Called anew for each use, and tests count on getting the same selection back, so create must
    // hand out the existing service.
    Selection* selection() const { return ServiceProvider::create<Selection>(dataModel.get()); }
    ChangeHistoryService* history() const { return ServiceProvider::create<ChangeHistoryService>(dataModel.get()); }
    void enableHistory() {
        // Raises the security identity until the end of this function, so it covers the call that
        // enables the history.
        Security::Impersonator trusted(4);
        history()->setEnabled(true);
    }

    void lookFrom(const V3D::Vector3& eye, const V3D::Vector3& focus) {
        V3D::CoordinateFrame frame(eye);
        // The frame must already stand at the eye, since the direction to the focus is taken from
        // its position.
        frame.lookAtUpY(focus);
        camera()->setCoordinateFrame(frame);
    }
    Camera* camera() const { return dynamic_cast<Camera*>(workspace()->getCamera()); }

    // The position is the part's centre, so a part 2 high at y 1 stands on y 0. The parent is set
    // last, when size, place and anchoring are ready, and a null parent means the workspace.
    std::shared_ptr<PartInstance> part(const std::string& name, const V3D::Vector3& size, const V3D::Vector3& at,
                                       Instance* parent = nullptr, bool anchored = true) {
        auto p = Creatable<Instance>::createInstance<PartInstance>();
        p->setName(name);
        p->setSize(size);
        p->setCoordinateFrame(V3D::CoordinateFrame(at));
        p->setAnchored(anchored);
        p->setParent(parent ? parent : workspace());
        return p;
    }
    std::shared_ptr<ModelInstance> model(const std::string& name, Instance* parent = nullptr) {
        auto m = Creatable<Instance>::createInstance<ModelInstance>();
        m->setName(name);
        m->setParent(parent ? parent : workspace());
        return m;
    }

    // The pixel where a world point appears.
    void pixelOf(const V3D::Vector3& point, int& x, int& y) const {
        const V3D::Vector3 p = camera()->getRenderCamera().project(point, V3D::Rect2D(0, 0, kWidth, kHeight));
        // The cast cuts off the fraction: 400.9 becomes 400. An event can thus miss its world
        // point by up to a pixel, which is why tests compare hit points with a tolerance.
        x = static_cast<int>(p.x);
        y = static_cast<int>(p.y);
    }
    UserInputEvent event(std::int32_t type, int x, int y, std::int32_t key = 0) {
        UserInputEvent e;
        e.type = type;
        e.x = static_cast<std::int16_t>(x);
        e.y = static_cast<std::int16_t>(y);
        e.key = key;
        e.viewWidth = kWidth;
        e.viewHeight = kHeight;
        // The event keeps a pointer to this scene's keys, so it must not outlive the scene. Keys
        // added to the set later are seen through it too.
        e.source = &keys;
        return e;
    }
    UserInputEvent at(std::int32_t type, const V3D::Vector3& point) {
        int x = 0;
        int y = 0;
        pixelOf(point, x, y);
        return event(type, x, y);
    }
    // Gives the event to the workspace, as the view does.
    void send(const UserInputEvent& e) { workspace()->processInput(e); }

    std::shared_ptr<DataModel> dataModel;
    HeldKeys keys;
};

// A local character standing at the origin, its head at y 4.5.
struct GameScene : ToolScene {
    // The ground is 1.2 thick and centred at y -0.6, which puts its top at y 0. The torso covers y
    // 2 to 4 and the head y 4 to 5, so they touch. The character gets its parts and humanoid first
    // and is handed to the local player last, when it is complete.
    GameScene() : ToolScene(V3D::Vector3(0, 30, 40), V3D::Vector3(0, 0, 0)) {
        ground = part("Ground", V3D::Vector3(512, 1.2f, 512), V3D::Vector3(0, -0.6f, 0));
        character = model("Character");
        head = part("Head", V3D::Vector3(2, 1, 1), V3D::Vector3(0, 4.5f, 0), character.get(), false);
        torso = part("Torso", V3D::Vector3(2, 2, 1), V3D::Vector3(0, 3, 0), character.get(), false);
        humanoid = Creatable<Instance>::createInstance<Humanoid>();
        humanoid->setParent(character.get());
        auto* players = dataModel->ServiceProvider::create<Network::Players>();
        auto player = std::dynamic_pointer_cast<Network::Player>(players->createLocalPlayer(1));
        player->setCharacter(character.get());
    }
    std::shared_ptr<PartInstance> ground;
    std::shared_ptr<ModelInstance> character;
    std::shared_ptr<PartInstance> head;
    std::shared_ptr<PartInstance> torso;
    std::shared_ptr<Humanoid> humanoid;
};

}  // namespace VNT::test
