// Joins a selected hole and a selected motor feature with a new velocity
// motor under the feature.
#pragma once

#include "world/model/Verb.h"

namespace VNT {

class DataModel;

class JoinCommand : public Verb {
public:
    explicit JoinCommand(DataModel* dataModel);

    // Exactly a hole and a motor feature selected, in either order.
    bool isEnabled() const override;
    void doIt(IDataState* dataState) override;

private:
    DataModel* dataModel;
};

}  // namespace VNT
