// The delete verbs: the selection leaves the world. Services are never
// deleted, even when selected.
#pragma once

#include "editing/verbs/EditSelectionVerb.h"

#include <string>

namespace VNT {

class DeleteBase : public EditSelectionVerb {
public:
    DeleteBase(const std::string& name, DataModel* dataModel);
    DeleteBase(VerbContainer* container, const std::string& name, DataModel* dataModel);

    // Detaches every selected instance that is not a service; with nothing
    // selected it changes nothing and leaves the document unchanged.
    void doIt(IDataState* dataState) override;
};

class PlayDeleteSelectionVerb : public DeleteBase {
public:
    explicit PlayDeleteSelectionVerb(DataModel* dataModel);
};

class DeleteSelectionVerb : public DeleteBase {
public:
    explicit DeleteSelectionVerb(DataModel* dataModel);
};

}  // namespace VNT
