/*
 * Resolves the id at the head of a physics record to a part that may be moved, and puts poses and
 * motor angles on parts. A refused record and the terminator are different answers: the first has
 * a null part and its pose and motors must still be read, the second sets end and nothing follows.
 * Angles carry no joint names, so they are matched to motors by position alone.
 */
#include "network/physics/IPhysicsReceiver.h"

#include "network/physics/IPhysicsSender.h"
#include "network/NetworkSettings.h"
#include "network/replication/Replicator.h"

#include "core/StandardOut.h"
#include "physics/assembly/Clump.h"
#include "physics/joints/MotorJoint.h"
#include "physics/Primitive.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

namespace VNT {
namespace Network {

int IPhysicsReceiver::motorCount(PartInstance* part) {
    Clump* assembly = part ? part->getPrimitive()->getClump() : nullptr;
    return assembly ? int(assembly->countMotors()) : 0;
}

void IPhysicsReceiver::applyMotors(PartInstance* part, const std::vector<float>& angles) {
    Clump* assembly = part ? part->getPrimitive()->getClump() : nullptr;
    // Differing counts leave no sure match between angles and joints, so nothing is set: 3 angles
    // for 2 motors leave both as they are.
    if (!assembly || assembly->countMotors() != std::int32_t(angles.size()))
        return;
    // Another kind of motor is skipped but keeps its index; the sender fills that place with 0.
    for (std::size_t i = 0; i < angles.size(); ++i)
        if (auto* motor = dynamic_cast<MotorJoint*>(assembly->getMotor(std::int32_t(i))))
            motor->setCurrentAngle(angles[i]);
}

void IPhysicsReceiver::apply(PartInstance* part, const V3D::CoordinateFrame& frame, const std::vector<float>& angles) {
    part->setFrameQuiet(frame);
    applyMotors(part, angles);
}

void IPhysicsReceiver::report(int type, const std::string& line) {
    if (NetworkSettings::singleton()->printPhysicsErrors)
        StandardOut::singleton()->print(type == 2 ? MessageType::Warning : MessageType::Info, "%s", line.c_str());
}

void IPhysicsReceiver::readPose(BitStream& stream, V3D::CoordinateFrame& frame) {
    IPhysicsSender::readPosition(stream, frame.translation);
    frame.rotation = IPhysicsSender::readRotation(stream);
}

IPhysicsReceiver::Identity IPhysicsReceiver::readIdentity(BitStream& stream, bool anchoredAssembly) {
    Identity result;
    const Guid id = replicator->deserializeId(stream);
    if (IdSerializer::isNull(id)) {
        result.end = true;
        return result;
    }
    // Filled in before the checks, so callers can name the record even when no part is returned.
    result.text = id.toString(4);
    bool found = false;
    std::shared_ptr<Instance> instance = IdSerializer::findInstance(id, found);
    if (!instance) {
        report(2, "Physics-in of unidentified " + result.text);
        return result;
    }
    auto part = std::dynamic_pointer_cast<PartInstance>(instance);
    if (!part)
        return result;
    Workspace* workspace = Workspace::findWorkspace(part.get());
    if (!workspace || !workspace->isAncestorOf(part.get())) {
        report(1, "Physics-in of part not in workspace " + result.text);
        return result;
    }
    Primitive* primitive = part->getPrimitive();
    Clump* assembly = primitive->getClump();
    if (!assembly) {
        report(1, "Physics-in of primitive with no assembly " + result.text);
        return result;
    }
    // With false, a primitive without a clump of its own passes; only an anchored own clump
    // refuses it.
    if (anchoredAssembly) {
        if (assembly->isAnchored()) {
            report(1, "Physics-in of anchored assembly " + result.text);
            return result;
        }
    } else if (primitive->getOwnClump() && primitive->getOwnClump()->isAnchored()) {
        report(1, "Physics-in of anchored primitive " + result.text);
        return result;
    }
    result.part = std::move(part);
    return result;
}

}  // namespace Network
}  // namespace VNT
