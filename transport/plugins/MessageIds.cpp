/*
 * Builds the names from the same list as the enum, so an id is the index of its own name.
 */
#include "transport/plugins/MessageIds.h"

namespace VNT {

namespace {

const char* const names[FirstEngineMessageId] = {
#define VNT_MESSAGE_ID_NAME(name) #name,
    VNT_TRANSPORT_MESSAGE_IDS(VNT_MESSAGE_ID_NAME)
#undef VNT_MESSAGE_ID_NAME
};

}  // namespace

const char* MessageIdName(int id) {
    if (id < 0 || id >= FirstEngineMessageId)
        return nullptr;
    return names[id];
}

}  // namespace VNT
