// Copies the selection and inserts the copies into the workspace, placed by
// its interactive insert; the copies become the selection.
#pragma once

#include "editing/verbs/EditSelectionVerb.h"

namespace VNT {

class DuplicateSelectionVerb : public EditSelectionVerb {
public:
    explicit DuplicateSelectionVerb(DataModel* dataModel);
    void doIt(IDataState* dataState) override;
};

}  // namespace VNT
