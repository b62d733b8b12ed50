// An open game with a studio's selection, and small makers of its parts.
#pragma once

#include "core/IDataState.h"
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

// The document's changed flag, as a verb sees it.
class DirtyFlag : public IDataState {
public:
    void setDirty(bool value) override { dirty = value; }
    bool isDirty() const override { return dirty; }
    bool dirty = false;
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
