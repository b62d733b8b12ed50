// A process-wide count of the parent changes of every instance: an answer
// worked out from an instance's ancestry still holds while the count is the
// one read before working it out.
#pragma once

namespace VNT {

unsigned long long ancestryChanges();

}  // namespace VNT
