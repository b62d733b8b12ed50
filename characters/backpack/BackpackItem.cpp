/*
 * Keeps an item's icon id and announces its changes: the workspace, when the item is in one, is
 * told to redraw before the property change is raised.
 */
#include "characters/backpack/BackpackItem.h"

#include "core/reflection/PropertyDescriptor.h"
#include "world/model/Workspace.h"

namespace VNT {

const char sBackpackItem[] = "BackpackItem";

namespace {

using namespace Reflection;

const PropertyDescriptor* propTextureId = nullptr;

}  // namespace

void BackpackItem::registerClass() {
    classDescriptor();
    propTextureId = &property<BackpackItem>("TextureId", "Data", &BackpackItem::getTextureId,
                                            &BackpackItem::setTextureId, PropertyFlags::Standard);
}

void BackpackItem::setTextureId(const TextureId& value) {
    // Setting the same id again stops here and causes neither a redraw nor a change event.
    if (value.toString() == textureId.toString())
        return;
    textureId = value;
    if (Workspace* workspace = Workspace::findWorkspace(this))
        workspace->raiseDrawChanged();
    if (propTextureId)
        raisePropertyChanged(propTextureId);
}

}  // namespace VNT
