/*
 * Builds the four arrow keys of one controller kind out of three sub-panels and hides them while
 * that kind is out of use. The constructor looks the kind up in a table of images and key codes;
 * isVisible asks the workspace on each call, and getSize follows its answer.
 */
#include "gui/hud/ArrowPanel.h"

#include "core/Creatable.h"
#include "gui/hud/ArrowButton.h"
#include "gui/menus/MenuSpacer.h"
#include "gui/widgets/ImageWidget.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include <memory>

namespace VNT {

namespace {

struct ArrowKey {
    const char* image;
    std::int32_t code;
};

struct ArrowKinds {
    std::int32_t kind;
    const char* label;
    ArrowKey up, down, left, right;
};

// Kinds 2 and 7 share their keys and differ only in the label image.
const ArrowKinds kinds[] = {
    {1, "Controller1", {"U_key", 'u'}, {"J_key", 'j'}, {"H_key", 'h'}, {"K_key", 'k'}},
    {2, "Controller2", {"W_key", 'w'}, {"S_key", 's'}, {"A_key", 'a'}, {"D_key", 'd'}},
    {7, "Character", {"W_key", 'w'}, {"S_key", 's'}, {"A_key", 'a'}, {"D_key", 'd'}},
};

template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
    return Creatable<Instance>::createInstance<T>(std::forward<Args>(args)...);
}

}  // namespace

ArrowPanel::ArrowPanel(Adorn* adorn, DataModel* dataModel, std::int32_t controllerKind)
    : TopMenuBar("ArrowPanel", 0, false), dataModel(dataModel), controllerKind(controllerKind) {
    const ArrowKinds* row = nullptr;
    for (const ArrowKinds& k : kinds)
        if (k.kind == controllerKind)
            row = &k;
    if (!row)
        return;
    auto button = [&](const ArrowKey& key) {
        return make<ArrowButton>(adorn, key.image, key.code, controllerKind, dataModel);
    };
    auto left = make<TopMenuBar>("LeftPanel", 1, false);
    make<ImageWidget>(adorn, row->label)->setParent(left.get());
    button(row->left)->setParent(left.get());
    auto forwardBack = make<TopMenuBar>("ForwardBackPanel", 1, false);
    button(row->up)->setParent(forwardBack.get());
    button(row->down)->setParent(forwardBack.get());
    auto right = make<TopMenuBar>(row->right.image, 1, false);
    // The spacer comes before the right key as the label image comes before the left key, so both
    // keys are second in their sub-panel.
    make<MenuSpacer>(32.0f, 32.0f)->setParent(right.get());
    button(row->right)->setParent(right.get());
    left->setParent(this);
    forwardBack->setParent(this);
    right->setParent(this);
}

bool ArrowPanel::isVisible() const {
    // Without a data model or a workspace the panel counts as hidden, so getSize gives (0, 0) as
    // well.
    Workspace* workspace = dataModel ? dataModel->getWorkspace() : nullptr;
    return workspace && workspace->isControllerTypeInUse(static_cast<Controller::ControllerType>(controllerKind));
}

V3D::Vector2 ArrowPanel::getSize() const { return isVisible() ? TopMenuBar::getSize() : V3D::Vector2(0.0f, 0.0f); }

}  // namespace VNT
