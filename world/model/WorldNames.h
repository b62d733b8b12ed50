// The names of the world's documents and members with their fixed
// dictionary indices.
#pragma once

namespace VNT {

struct WorldName {
    const char* text;
    int index;
};

// The table, in declaration order.
const WorldName* worldNamesBegin();
const WorldName* worldNamesEnd();

// Interns the names with their indices; called by the world's registration.
void declareWorldNames();

}  // namespace VNT
