/*
 * Brings awake assemblies and their edges into the kernel and takes them out again. An assembly
 * enters with its root body and a new job, and the two are linked both ways through the assembly's
 * job pointer. Edges and assemblies pass through this stage on the way to the kernel, so leaving
 * takes two moves up and ends at the sleep stage.
 */
#include "physics/stages/SimJobStage.h"

#include "physics/assembly/Clump.h"
#include "physics/assembly/SimJob.h"
#include "physics/kernel/Kernel.h"
#include "physics/Primitive.h"
#include "physics/stages/Edge.h"

#include <iterator>

namespace VNT {

SimJobStage::SimJobStage(IStage* upstream, World* world) : IWorldStage(upstream, world) {
    downstream = std::make_unique<Kernel>(this);
}

SimJobStage::~SimJobStage() {
    for (SimJob* job : jobs)
        if (job->madeByStage)
            delete job;
}

Kernel* SimJobStage::getKernelStage() const { return static_cast<Kernel*>(downstream.get()); }

void SimJobStage::onEdgeAdded(Edge* e) {
    e->putInStage(this);
    e->putInStage(downstream.get());
}

void SimJobStage::onEdgeRemoving(Edge* e) {
    e->removeFromStage();
    e->moveUp();
}

void SimJobStage::onAssemblyAdded(Clump* c) {
    c->putInStage(this);
    c->putInStage(downstream.get());
    getKernelStage()->insertBody(c->getBody());
    SimJob* job = new AssemblySimJob(c);
    job->madeByStage = true;
    insertSimJob(job);
}

void SimJobStage::onAssemblyRemoving(Clump* c) {
    // The local pointer is needed because removeSimJob clears the assembly's own before the job is
    // deleted.
    if (SimJob* job = c->simJob) {
        removeSimJob(job);
        if (job->madeByStage)
            delete job;
    }
    getKernelStage()->removeBody(c->getBody());
    c->removeFromStage();
    c->moveUp();
}

void SimJobStage::insertSimJob(SimJob* job) {
    if (Clump* c = job->getAssembly())
        c->simJob = job;
    jobs.push_back(job);
    // A list iterator stays valid while other jobs come and go, so removal needs no search.
    job->listPosition = std::prev(jobs.end());
    job->inList = true;
}

void SimJobStage::removeSimJob(SimJob* job) {
    // A lone job would get itself from nextJob, so it has no successor. With jobs A, B and C,
    // removing C hands its members to A.
    SimJob* successor = jobs.size() >= 2 ? nextJob(job) : nullptr;
    SimJob::moveMembers(job, successor);
    jobs.erase(job->listPosition);
    job->inList = false;
    if (Clump* c = job->getAssembly())
        c->simJob = nullptr;
}

SimJob* SimJobStage::nextJob(SimJob* job) const {
    auto it = std::next(job->listPosition);
    return it == jobs.end() ? jobs.front() : *it;
}

void SimJobStage::uiStep() {
    for (SimJob* job : jobs)
        if (Clump* c = job->getAssembly())
            c->wakeBodies();
}

SimJob* SimJobStage::getSimJobOf(const Primitive* p) {
    Clump* c = p ? p->getClump() : nullptr;
    return c ? c->simJob : nullptr;
}

}  // namespace VNT
