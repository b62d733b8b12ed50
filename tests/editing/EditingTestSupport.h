// An open game with a studio's selection, and small makers of its parts.
#pragma once

#include "core/Instance.h"
#include "editing/Selection.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include <memory>
#include <string>

namespace VNT::test {

class EditingGame {
public:
    EditingGame() : dataModel(DataModel::create(false)) {}
    ~EditingGame() { DataModel::close(dataModel, true); }
    DataModel* get() const { return dataModel.get(); }
    Workspace* workspace() const { return dataModel->getWorkspace(); }
    Selection* selection() const { return ServiceProvider::create<Selection>(dataModel.get()); }

    std::shared_ptr<DataModel> dataModel;
};

template <class T>
std::shared_ptr<T> make(const std::string& name, Instance* parent = nullptr) {
    auto instance = Creatable<Instance>::createInstance<T>();
    instance->setName(name);
    if (parent)
        instance->setParent(parent);
    return instance;
}

}  // namespace VNT::test
