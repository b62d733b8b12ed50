// A character standing on a baseplate in a game without a run thread: the
// six body parts, the humanoid and its joints, stepped through the game's
// own step so that Stepped, the kernel and the camera all run.
#pragma once

#include "characters/humanoid/Humanoid.h"
#include "characters/states/HumanoidState.h"
#include "core/Creatable.h"
#include "physics/World.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include <memory>
#include <string>

namespace VNT {
namespace test {

template <class T>
std::shared_ptr<T> make() {
    return Creatable<Instance>::createInstance<T>();
}

// Full kernel steps, never throttled, for the length of a test.
struct ThrottleMode {
    explicit ThrottleMode(World::EThrottle m) : old(World::getThrottle()) { World::setThrottle(m); }
    ~ThrottleMode() { World::setThrottle(old); }
    World::EThrottle old;
};

inline std::shared_ptr<PartInstance> brick(const char* name, const V3D::Vector3& size, const V3D::Vector3& at,
                                           Instance* parent) {
    auto part = make<PartInstance>();
    part->setName(name);
    part->setSize(size);
    part->setCoordinateFrame(V3D::CoordinateFrame(at));
    if (parent)
        part->setParent(parent);
    return part;
}

class CharacterScene {
public:
    // The torso's centre stands at `at`; legs reach down to at.y - 3.
    // With a rotation the whole character stands turned by it about the
    // torso's centre (a quarter turn about z lays it on its side).
    explicit CharacterScene(const V3D::Vector3& at = V3D::Vector3(0, 3, 0), bool withNeck = true,
                            const V3D::Matrix3& turn = V3D::Matrix3::identity())
        : dataModel(DataModel::create(false)), fullSteps(World::Disabled) {
        Workspace* ws = dataModel->getWorkspace();
        baseplate = brick("Baseplate", V3D::Vector3(256, 1.2f, 256), V3D::Vector3(0, -0.6f, 0), ws);
        baseplate->setAnchored(true);
        character = make<ModelInstance>();
        character->setName("Character");
        const V3D::Vector3 arm(1, 2, 1), leg(1, 2, 1);
        auto place = [&](const char* name, const V3D::Vector3& size, const V3D::Vector3& offset) {
            auto part = brick(name, size, at, nullptr);
            part->setCoordinateFrame(V3D::CoordinateFrame(turn, at + turn * offset));
            part->setParent(character.get());
            return part;
        };
        torso = place("Torso", V3D::Vector3(2, 2, 1), V3D::Vector3(0, 0, 0));
        head = place("Head", V3D::Vector3(2, 1, 1), V3D::Vector3(0, 1.5f, 0));
        place("Left Arm", arm, V3D::Vector3(-1.5f, 0, 0));
        place("Right Arm", arm, V3D::Vector3(1.5f, 0, 0));
        place("Left Leg", leg, V3D::Vector3(-0.5f, -2, 0));
        place("Right Leg", leg, V3D::Vector3(0.5f, -2, 0));
        humanoid = make<Humanoid>();
        humanoid->setParent(character.get());
        humanoid->buildJoints();
        if (!withNeck)
            torso->findFirstChildByName("Neck")->setParent(nullptr);
        character->setParent(ws);
        dataModel->getRunService()->setRunState(RS_RUNNING);
    }
    ~CharacterScene() { DataModel::close(dataModel, true); }

    void step(int n = 1) {
        const float dt = dataModel->getRunService()->getFixedStep();
        for (int i = 0; i < n; ++i)
            dataModel->step(dt);
    }
    std::string stateName() const { return humanoid->getState() ? humanoid->getState()->getName() : "none"; }
    // Steps until the state has the name, at most `limit` steps.
    bool stepUntil(const char* name, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (stateName() == name)
                return true;
            step();
        }
        return stateName() == name;
    }
    Workspace* workspace() const { return dataModel->getWorkspace(); }

    std::shared_ptr<DataModel> dataModel;
    ThrottleMode fullSteps;
    std::shared_ptr<PartInstance> baseplate;
    std::shared_ptr<ModelInstance> character;
    std::shared_ptr<PartInstance> torso;
    std::shared_ptr<PartInstance> head;
    std::shared_ptr<Humanoid> humanoid;
};

}  // namespace test
}  // namespace VNT
