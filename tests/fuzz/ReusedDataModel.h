// The data model the runs of a fuzz target read their documents into. A new
// data model costs far more than reading a small document (the workspace's
// physics world alone clears megabytes), so a run gets the data model of the
// run before, emptied of its content, as long as that run left the services
// as they were made: a run whose document added a service, or left anything
// in one that emptying does not remove, is followed by a new data model, and
// so is every thousandth run, so that a run starts from a state a fresh data
// model has, but for property values of the standing services.
#pragma once

#include "core/Instance.h"
#include "world/model/DataModel.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace fuzzing {

class ReusedDataModel {
public:
    // The data model of the next run, open and empty.
    const std::shared_ptr<VNT::DataModel>& acquire() {
        if (!dataModel || runs >= 1000) {
            discard();
            dataModel = VNT::DataModel::create(false);
            made = shape();
            runs = 0;
        }
        ++runs;
        return dataModel;
    }

    // Ends a run: empties the content, and keeps the data model for the next
    // run only if its services look as they did when it was made.
    void release() {
        {
            VNT::DataModel::Lock lock(dataModel);
            dataModel->clearContent();
        }
        if (shape() != made)
            discard();
    }

private:
    // The data model's children and how many children each has.
    std::vector<std::pair<const VNT::Instance*, std::size_t>> shape() const {
        VNT::DataModel::Lock lock(dataModel);
        std::vector<std::pair<const VNT::Instance*, std::size_t>> result;
        if (auto children = dataModel->getChildren())
            for (const auto& child : *children)
                result.emplace_back(child.get(), child->numChildren());
        return result;
    }

    void discard() {
        if (dataModel)
            VNT::DataModel::close(dataModel, true);
        dataModel.reset();
    }

    std::shared_ptr<VNT::DataModel> dataModel;
    std::vector<std::pair<const VNT::Instance*, std::size_t>> made;
    int runs = 0;
};

}  // namespace fuzzing
