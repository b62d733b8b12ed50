// Helpers of the world tests: instances made by the factory, and a data
// model that is closed at the end of each test.
#pragma once

#include "core/Creatable.h"
#include "core/Instance.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include <memory>

namespace VNT {
namespace test {

template <class T>
std::shared_ptr<T> make() {
    return Creatable<Instance>::createInstance<T>();
}

inline std::shared_ptr<PartInstance> partAt(const V3D::Vector3& position, Instance* parent = nullptr,
                                            const V3D::Vector3& size = V3D::Vector3(4.0f, 1.2f, 2.0f)) {
    auto part = make<PartInstance>();
    part->setSize(size);
    part->setCoordinateFrame(V3D::CoordinateFrame(V3D::Matrix3::identity(), position));
    if (parent)
        part->setParent(parent);
    return part;
}

// A data model without a run thread, closed when the holder goes.
class OpenDataModel {
public:
    OpenDataModel() : dataModel(DataModel::create(false)) {}
    ~OpenDataModel() { DataModel::close(dataModel, true); }
    DataModel* operator->() const { return dataModel.get(); }
    DataModel* get() const { return dataModel.get(); }
    Workspace* workspace() const { return dataModel->getWorkspace(); }

    std::shared_ptr<DataModel> dataModel;
};

}  // namespace test
}  // namespace VNT
