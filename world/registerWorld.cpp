/*
 * Runs the registration steps of the world classes listed here, behind a call to registerCore. The
 * steps run one after another inside a once-flag, so a second thread that arrives meanwhile waits
 * until the whole list is finished. What they leave behind is shared static state: Texture, Team
 * and PhysicsService, for example, store descriptor pointers that their setters and event handlers
 * use later. Objects of those classes must therefore not be changed before this function has
 * returned.
 */
#include "world/registerWorld.h"

#include "core/registerCore.h"
#include "world/camera/Camera.h"
#include "world/effects/Explosion.h"
#include "world/effects/ForceField.h"
#include "world/effects/Hint.h"
#include "world/effects/Message.h"
#include "world/effects/Sparkles.h"
#include "world/gameplay/ClickDetector.h"
#include "world/gameplay/DebrisService.h"
#include "world/gameplay/FlagStand.h"
#include "world/gameplay/FlagStandService.h"
#include "world/gameplay/Seat.h"
#include "world/gameplay/SpawnerService.h"
#include "world/gameplay/SpawnLocation.h"
#include "world/gameplay/TimerService.h"
#include "world/joints/Feature.h"
#include "world/joints/Glue.h"
#include "world/joints/Hole.h"
#include "world/joints/JointInstance.h"
#include "world/joints/JointsService.h"
#include "world/joints/Motor.h"
#include "world/joints/MotorFeature.h"
#include "world/joints/Rotate.h"
#include "world/joints/RotateP.h"
#include "world/joints/RotateV.h"
#include "world/joints/Snap.h"
#include "world/joints/VelocityMotor.h"
#include "world/joints/Weld.h"
#include "world/lighting/Lighting.h"
#include "world/lighting/Sky.h"
#include "world/model/DataModel.h"
#include "world/model/FilteredSelection.h"
#include "world/model/GameSettings.h"
#include "world/model/RootInstance.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"
#include "world/model/WorkspaceStatsItem.h"
#include "world/model/WorldNames.h"
#include "world/movers/BodyAngularVelocity.h"
#include "world/movers/BodyForce.h"
#include "world/movers/BodyGyro.h"
#include "world/movers/BodyPosition.h"
#include "world/movers/BodyThrust.h"
#include "world/movers/BodyVelocity.h"
#include "world/movers/Rocket.h"
#include "world/parts/Decal.h"
#include "world/parts/FaceInstance.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"
#include "world/parts/PartMesh.h"
#include "world/parts/PVInstance.h"
#include "world/parts/Surface.h"
#include "world/parts/SurfaceDescriptor.h"
#include "world/parts/Texture.h"
#include "world/services/GeometryService.h"
#include "world/services/PhysicsService.h"
#include "world/services/Team.h"
#include "world/services/Teams.h"
#include "world/sound/SoundChannel.h"
#include "world/sound/SoundService.h"
#include "world/sound/SoundServiceStatsItem.h"
#include "world/sound/StockSound.h"
#include "world/values/Value.h"

#include <mutex>

namespace VNT {

void registerWorld() {
    // Called on every entry, outside the once-flag, so that the core is registered before the
    // first world step; later calls rely on registerCore to cope with being called again.
    registerCore();
    static std::once_flag once;
    // An exception thrown by a step leaves the flag unset: the next call starts again from the top
    // of the list and repeats the steps that had succeeded. A step must not call registerWorld
    // itself, since entering call_once again on the same flag can deadlock.
    std::call_once(once, [] {
        declareWorldNames();
        DataModel::registerClass();
        FilteredSelectionBase::registerClass();
        GameSettings::registerClass();
        RootInstance::registerClass();
        RunService::registerClass();
        Workspace::registerClass();
        Camera::registerClass();
        WorkspaceStatsItem::registerClass();
        Decal::registerClass();
        FaceInstance::registerClass();
        ModelInstance::registerClass();
        PVInstance::registerClass();
        PartInstance::registerClass();
        SpecialShape::registerClass();
        Surface::registerPartProperties();
        SurfaceDescriptor::registerPartProperties();
        // Fills the two descriptor pointers that Texture's setters pass to raisePropertyChanged;
        // Decal, its base class, has had its turn above.
        Texture::registerClass();
        // Besides the class descriptor, this sets the two signal pointers that PhysicsService
        // raises through, so it has to be done before a service can hear a world's assembly
        // events.
        PhysicsService::registerClass();
        GeometryService::registerClass();
        // The parent and child rules between Team and Teams are dynamic_cast tests made at run
        // time; neither registration refers to the other class.
        Team::registerClass();
        Teams::registerClass();
        JointInstance::registerClass();
        Snap::registerClass();
        Weld::registerClass();
        Glue::registerClass();
        Rotate::registerClass();
        RotateP::registerClass();
        RotateV::registerClass();
        Motor::registerClass();
        JointsService::registerClass();
        Feature::registerClass();
        MotorFeature::registerClass();
        Hole::registerClass();
        VelocityMotor::registerClass();
        Message::registerClass();
        Hint::registerClass();
        Explosion::registerClass();
        ForceField::registerClass();
        BodyGyro::registerClass();
        BodyForce::registerClass();
        BodyThrust::registerClass();
        BodyPosition::registerClass();
        BodyVelocity::registerClass();
        BodyAngularVelocity::registerClass();
        Rocket::registerClass();
        Sparkles::registerClass();
        Lighting::registerClass();
        Sky::registerClass();
        Soundscape::SoundService::registerClass();
        Soundscape::SoundServiceStatsItem::registerClass();
        Soundscape::SoundChannel::registerClass();
        StockSound::registerClass();
        TimerService::registerClass();
        DebrisService::registerClass();
        SpawnLocation::registerClass();
        SpawnerService::registerClass();
        ClickDetector::registerClass();
        Seat::registerClass();
        FlagStand::registerClass();
        FlagStandService::registerClass();
        // A new class has to be added to this list by hand; nothing here finds classes by itself.
        IntValue::registerClass();
        BoolValue::registerClass();
        NumberValue::registerClass();
        StringValue::registerClass();
        Vector3Value::registerClass();
        CFrameValue::registerClass();
        Color3Value::registerClass();
        BrickColorValue::registerClass();
    });
}

}  // namespace VNT
