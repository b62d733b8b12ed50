/*
 * Rewrites one surface kind to another throughout the selected subtrees; the two concrete verbs
 * differ only in their name and pair of kinds.
 */
#include "editing/verbs/SurfaceSelectionVerbs.h"

#include "core/Name.h"
#include "editing/verbs/EditSteps.h"
#include "world/model/DataModel.h"
#include "world/parts/PartInstance.h"

namespace VNT {

ConvertSurfacesVerb::ConvertSurfacesVerb(const std::string& name, DataModel* dataModel, SurfaceType from,
                                         SurfaceType to)
    : EditSelectionVerb(name, dataModel), from(from), to(to) {}

// Handles the instance, then recurses into its children, so parts inside models are reached too. A
// part selected together with its ancestor is visited twice, harmlessly: no face of the old kind
// is left the second time.
void ConvertSurfacesVerb::convert(Instance* instance) const {
    if (auto* part = dynamic_cast<PartInstance*>(instance))
        for (int face = FaceRight; face <= FaceFront; ++face) {
            Surface& surface = part->getSurface(static_cast<NormalId>(face));
            if (surface.getSurfaceType() == from)
                surface.setSurfaceType(to);
        }
    // The child list can be null, which ends the recursion.
    if (auto children = instance->getChildren())
        for (const auto& child : *children)
            convert(child.get());
}

void ConvertSurfacesVerb::doIt(IDataState* dataState) {
    checkPermissions(dataModel);
    if (Selection* s = selection.get()) {
        const Instances snapshot(*s->getItems());
        for (const auto& instance : snapshot)
            convert(instance.get());
    }
    // Sound and finishing step follow even if no face changed.
    EditSteps::playSound(dataModel, EditSteps::Ping);
    EditSteps::finishEdit(getName().c_str(), dataModel, dataState);
}

WeldSelectionVerb::WeldSelectionVerb(DataModel* dataModel)
    : ConvertSurfacesVerb("WeldSelection", dataModel, GLUE, WELD) {}

// Starts from the kind WeldSelection produces: a glue face welded first and then snapped ends as
// studs.
SnapSelectionVerb::SnapSelectionVerb(DataModel* dataModel)
    : ConvertSurfacesVerb("SnapSelection", dataModel, WELD, STUDS) {}

}  // namespace VNT
