/*
 * Duplicates through XML: the selected instances are written under one root element, and the
 * workspace builds the copies by reading that tree back. The originals stay where they are and
 * only lose the selection.
 */
#include "editing/verbs/DuplicateSelectionVerb.h"

#include "core/Name.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/XmlElement.h"
#include "editing/verbs/EditSteps.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

namespace VNT {

DuplicateSelectionVerb::DuplicateSelectionVerb(DataModel* dataModel) : EditSelectionVerb("Duplicate", dataModel) {}

void DuplicateSelectionVerb::doIt(IDataState* dataState) {
    checkPermissions(dataModel);
    Selection* s = selection.get();
    if (!s || !workspace)
        return;
    // Enabled only with a selection: a key or a caller that runs it with
    // none copies nothing and leaves no undo step.
    const Instances snapshot(*s->getItems());
    if (snapshot.empty())
        return;
    std::unique_ptr<XmlElement> root = SerializerV2::newRootElement();
    // An instance whose writeXml returns null adds no element and so gets no copy.
    for (const auto& instance : snapshot)
        if (std::unique_ptr<XmlElement> element = instance->writeXml())
            root->addChild(std::move(element));
    // Runs after the loop, so that it sees the elements of all the instances together, and before
    // the insert reads them.
    SerializerV2::detachInternalReferences(*root);
    Instances copies;
    workspace->insertFromXml(*root, copies, RootInstance::INSERT_INTERACTIVE, false);
    s->clearSelection();
    for (const auto& copy : copies)
        s->addToSelection(copy.get());
    EditSteps::playSound(dataModel, EditSteps::Ping);
    EditSteps::finishEdit(getName().c_str(), dataModel, dataState);
}

}  // namespace VNT
