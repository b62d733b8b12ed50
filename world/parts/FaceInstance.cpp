/*
 * Keeps which face of its parent part an instance sits on, and outlines that face on selection.
 * The parent rule and the drawing both rest on the parent being a part.
 */
#include "world/parts/FaceInstance.h"

#include "core/reflection/PropertyDescriptor.h"
#include "world/interfaces/Adorn.h"
#include "world/interfaces/DrawAdorn.h"
#include "world/model/WorldEnums.h"
#include "world/parts/PartInstance.h"

namespace VNT {

const char sFaceInstance[] = "FaceInstance";

namespace {

using namespace Reflection;

const PropertyDescriptor* propFace = nullptr;

}  // namespace

void FaceInstance::registerClass() {
    using namespace Reflection;
    // No creator is registered, as this base is not creatable by itself.
    classDescriptor();
    propFace = &property<FaceInstance>("Face", "Data", &FaceInstance::getFace, &FaceInstance::setFace,
                                       PropertyFlags::Standard);
}

void FaceInstance::setFace(NormalId value) {
    if (value == face)
        return;
    face = value;
    raisePropertyChanged(propFace);
}

bool FaceInstance::askSetParent(const Instance* parent) const {
    // The cast of a null parent gives null, so null is answered with false.
    return dynamic_cast<const PartInstance*>(parent) != nullptr;
}

void FaceInstance::render3dSelect(Adorn* adorn, int style) {
    // Without a parent there is no face to outline, and nothing is drawn.
    if (auto* part = dynamic_cast<PartInstance*>(getParent()))
        DrawAdorn::surfaceHighlight(part->getCachedFrameRecord(), face, adorn, V3D::Color4(1.0f, 0.5f, 0.0f, 1.0f));
}

}  // namespace VNT
