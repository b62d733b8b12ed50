// A simulation job: one per awake assembly (AssemblySimJob), or a character
// state that moves a body without physics. The physics replication sends
// the state of each job's clump and keeps its records in the job's members.
#pragma once

#include <list>
#include <vector>

namespace VNT {

class Clump;
class ReplicationRecord;

class SimJob {
public:
    SimJob() = default;
    virtual ~SimJob() = default;
    SimJob(const SimJob&) = delete;
    SimJob& operator=(const SimJob&) = delete;

    // The clump whose state the physics sender writes for this job.
    virtual Clump* getClump() const = 0;
    // The top clump the job simulates, or null.
    virtual Clump* getAssembly() const = 0;

    // Moves every member of `from` (last first) to `to`, or leaves them
    // without a job when `to` is null.
    static void moveMembers(SimJob* from, SimJob* to);

    std::vector<ReplicationRecord*> members;
    // Position in the sim-job stage's list, valid while inList.
    std::list<SimJob*>::iterator listPosition;
    bool inList = false;
    // Made (and deleted) by the sim-job stage for an awake assembly.
    bool madeByStage = false;
};

class AssemblySimJob : public SimJob {
public:
    explicit AssemblySimJob(Clump* assembly) : assembly(assembly) {}
    Clump* getClump() const override { return assembly; }
    Clump* getAssembly() const override { return assembly; }

private:
    Clump* assembly;
};

}  // namespace VNT
