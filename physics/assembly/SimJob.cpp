/*
 * Hands records over between jobs, updating list and back pointer together; `from` and `to` must
 * differ, or the loop never ends.
 */
#include "physics/assembly/SimJob.h"

#include "physics/assembly/ReplicationRecord.h"

namespace VNT {

void SimJob::moveMembers(SimJob* from, SimJob* to) {
    while (!from->members.empty()) {
        ReplicationRecord* r = from->members.back();
        from->members.pop_back();
        if (to) {
            to->members.push_back(r);
            r->job = to;
        } else {
            r->job = nullptr;
        }
    }
}

}  // namespace VNT
