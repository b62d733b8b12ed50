#include "world/parts/FaceInstance.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/registerClassDescriptors.h"
#include "world/interfaces/Adorn.h"
#include "world/model/WorldEnums.h"
#include "world/parts/PartInstance.h"

namespace VNT {

const char sFaceInstance[] = "FaceInstance";

namespace {

using namespace Reflection;

const ClassDescriptorRegistration registration(&FaceInstance::classDescriptor);

EnumPropDescriptor<FaceInstance, NormalId> propFace("Face", "Data", &FaceInstance::getFace, &FaceInstance::setFace,
                                                    PropertyFlags::Standard);

}  // namespace

void FaceInstance::setFace(NormalId value) {
    if (value == face)
        return;
    face = value;
    raisePropertyChanged(&propFace);
}

bool FaceInstance::askSetParent(const Instance* parent) const {
    return dynamic_cast<const PartInstance*>(parent) != nullptr;
}

void FaceInstance::render3dSelect(Adorn* adorn, int style) {
    if (auto* part = dynamic_cast<PartInstance*>(getParent()))
        adorn->surfaceHighlight(part->getCachedFrameRecord(), face, V3D::Color4(1.0f, 0.5f, 0.0f, 1.0f));
}

}  // namespace VNT
