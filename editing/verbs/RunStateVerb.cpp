/*
 * Gives the base verb and the lazy run service the same data model.
 */
#include "editing/verbs/RunStateVerb.h"

#include "world/model/DataModel.h"

namespace VNT {

RunStateVerb::RunStateVerb(const std::string& name, DataModel* dataModel)
    : Verb(dataModel, name), dataModel(dataModel), runService(dataModel) {}

}  // namespace VNT
