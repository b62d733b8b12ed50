/*
 * Ties a widget to a verb through the verb's container and name. A click looks the verb up, checks
 * that it is enabled and runs it with the data model found among the widget's ancestors.
 */
#include "gui/widgets/VerbWidget.h"

#include "core/IDataState.h"
#include "world/model/DataModel.h"
#include "world/model/Verb.h"
#include "world/model/VerbContainer.h"

namespace VNT {

namespace {

// The data model the widget sits in: the state the verb is run with.
IDataState* dataStateOf(const Instance* item) {
    // Climbs from the item to the root; outside a data model the result is null, and doIt receives
    // that.
    for (const Instance* i = item; i; i = i->getParent())
        if (auto* dataModel = dynamic_cast<const DataModel*>(i))
            return const_cast<DataModel*>(dataModel);
    return nullptr;
}

}  // namespace

VerbWidget::VerbWidget(Verb* verb) {
    if (verb) {
        container = verb->getContainer();
        name = &verb->getName();
    }
}

// The constructor sets name whenever it sets container, so testing container alone guards the
// dereference.
Verb* VerbWidget::getVerb() const { return container ? container->getVerb(*name) : nullptr; }

void VerbWidget::onClick(const UserInputEvent& event) {
    Verb* verb = getVerb();
    if (verb && verb->isEnabled())
        verb->doIt(dataStateOf(this));
}

bool VerbWidget::isEnabled() const {
    if (!isVisible())
        return false;
    const Verb* verb = getVerb();
    return verb && verb->isEnabled();
}

}  // namespace VNT
