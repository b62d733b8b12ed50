/*
 * Keeps a record's job pointer and that job's member list in step; the destructor leaves the job
 * so that no dangling pointer stays in the list.
 */
#include "physics/assembly/ReplicationRecord.h"

#include "physics/assembly/SimJob.h"

namespace VNT {

ReplicationRecord::~ReplicationRecord() { leaveJob(); }

std::int32_t ReplicationRecord::leaveJob() {
    if (!job)
        return -1;
    std::vector<ReplicationRecord*>& m = job->members;
    std::int32_t index = -1;
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i] == this) {
            index = static_cast<std::int32_t>(i);
            // The last member fills the gap: A leaving {A, B, C} gives {C, B} and index 0.
            m[i] = m.back();
            m.pop_back();
            break;
        }
    }
    job = nullptr;
    return index;
}

void ReplicationRecord::setJob(SimJob* newJob) {
    leaveJob();
    if (newJob) {
        newJob->members.push_back(this);
        job = newJob;
    }
}

}  // namespace VNT
