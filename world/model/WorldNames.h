// The names of the world's documents and members with their fixed
// dictionary indices.
#pragma once

namespace VNT {

// Interns the names with their indices; called by the world's registration.
void declareWorldNames();

}  // namespace VNT
