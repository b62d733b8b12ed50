// The base of the verbs that start, pause and reset the game or hand out
// tools: they reach the game's run service.
#pragma once

#include "editing/LazyService.h"
#include "world/model/RunService.h"
#include "world/model/Verb.h"

#include <string>

namespace VNT {

class DataModel;

class RunStateVerb : public Verb {
public:
    // Entered in the data model's container.
    RunStateVerb(const std::string& name, DataModel* dataModel);

protected:
    DataModel* dataModel;
    mutable LazyService<RunService> runService;
};

}  // namespace VNT
