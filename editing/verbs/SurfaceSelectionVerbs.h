// Weld and snap: every face of one surface kind on the selected parts, and
// on every part below the selection, becomes another kind.
#pragma once

#include "editing/verbs/EditSelectionVerb.h"
#include "world/parts/SurfaceType.h"

namespace VNT {

class ConvertSurfacesVerb : public EditSelectionVerb {
public:
    ConvertSurfacesVerb(const std::string& name, DataModel* dataModel, SurfaceType from, SurfaceType to);

    void doIt(IDataState* dataState) override;

private:
    void convert(Instance* instance) const;

    SurfaceType from;
    SurfaceType to;
};

// Glue faces become weld.
class WeldSelectionVerb : public ConvertSurfacesVerb {
public:
    explicit WeldSelectionVerb(DataModel* dataModel);
};

// Weld faces become studs.
class SnapSelectionVerb : public ConvertSurfacesVerb {
public:
    explicit SnapSelectionVerb(DataModel* dataModel);
};

}  // namespace VNT
