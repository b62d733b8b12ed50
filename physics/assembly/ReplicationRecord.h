// The physics replication's record of a clump, kept in the members of the
// simulation job that sends its state.
#pragma once

#include <cstdint>

namespace VNT {

class SimJob;

class ReplicationRecord {
public:
    virtual ~ReplicationRecord();

    bool hasJob() const { return job != nullptr; }
    SimJob* getJob() const { return job; }
    // Leaves the current job, then joins the given one (or none).
    void setJob(SimJob* newJob);
    // Leaves the current job; answers the index the record had in its members
    // (-1 without a job).
    std::int32_t leaveJob();

private:
    friend class SimJob;
    SimJob* job = nullptr;
};

}  // namespace VNT
