// The base of the verbs that act on the selection: enabled while something
// is selected.
#pragma once

#include "editing/LazyService.h"
#include "editing/Selection.h"
#include "world/model/Verb.h"

#include <memory>
#include <string>

namespace VNT {

class DataModel;
class VerbContainer;
class Workspace;

class EditSelectionVerb : public Verb {
public:
    // Entered in the data model's container.
    EditSelectionVerb(const std::string& name, DataModel* dataModel);
    // Entered in another container (a view's, say).
    EditSelectionVerb(VerbContainer* container, const std::string& name, DataModel* dataModel);

    bool isEnabled() const override;

protected:
    Selection* getSelection() const { return selection.get(); }

    std::shared_ptr<Workspace> workspace;
    // Resolved on first use; the verb is const where it only asks.
    mutable LazyService<Selection> selection;
    DataModel* dataModel;
};

}  // namespace VNT
