#include "gui/widgets/VerbWidget.h"

#include "core/IDataState.h"
#include "world/model/DataModel.h"
#include "world/model/Verb.h"

namespace VNT {

namespace {

// The data model the widget sits in: the state the verb is run with.
IDataState* dataStateOf(const Instance* item) {
    for (const Instance* i = item; i; i = i->getParent())
        if (auto* dataModel = dynamic_cast<const DataModel*>(i))
            return const_cast<DataModel*>(dataModel);
    return nullptr;
}

}  // namespace

void VerbWidget::onClick(const UserInputEvent& event) {
    if (verb && verb->isEnabled())
        verb->doIt(dataStateOf(this));
}

bool VerbWidget::isEnabled() const { return isVisible() && verb && verb->isEnabled(); }

}  // namespace VNT
