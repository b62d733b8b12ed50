/*
 * Keeps a record of the root primitives in simulation and turns the world's assembly events into
 * two signals. A workspace that appears in the provider leads to listenTo, which changes the world
 * listened to and rebuilds the record; its removal empties the record. In between, the assembly
 * handlers add and erase entries numbered from nextOrder, and addAssembly and removeAssembly go
 * through the same handlers. Parts are held weakly, so the getters leave out those that have gone.
 * registerClass must have set the signal pointers before a world is followed.
 */
#include "world/services/PhysicsService.h"

#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"
#include "physics/assembly/Clump.h"
#include "physics/stages/SleepStage.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

namespace VNT {

const char sPhysicsService[] = "PhysicsService";

namespace {

using namespace Reflection;

const SignalDesc<PhysicsService, void(std::shared_ptr<Instance>)>* eventAssemblyAdded = nullptr;
const SignalDesc<PhysicsService, void(std::shared_ptr<Instance>)>* eventAssemblyRemoved = nullptr;

// Null for a primitive without a part; otherwise the result shares ownership, obtained through the
// Instance base and cast back to the part's type.
std::shared_ptr<PartInstance> partOf(Primitive* primitive) {
    PartInstance* part = PartInstance::fromPrimitive(primitive);
    return part ? std::static_pointer_cast<PartInstance>(shared_from(static_cast<Instance*>(part))) : nullptr;
}

}  // namespace

const SignalDesc<PhysicsService, void(std::shared_ptr<Instance>)>& PhysicsService::assemblyAddedSignal() {
    return registeredSignal(eventAssemblyAdded, "AssemblyAdded");
}

const Reflection::SignalDesc<PhysicsService, void(std::shared_ptr<Instance>)>& PhysicsService::assemblyRemovedSignal() {
    return Reflection::registeredSignal(eventAssemblyRemoved, "AssemblyRemoved");
}

void PhysicsService::registerClass() {
    using namespace Reflection;
    classDescriptor();
    eventAssemblyAdded = &signal<PhysicsService, void(std::shared_ptr<Instance>)>("AssemblyAdded", {"part"});
    eventAssemblyRemoved = &signal<PhysicsService, void(std::shared_ptr<Instance>)>("AssemblyRemoved", {"part"});
}

PhysicsService::PhysicsService() { setName("PhysicsService"); }

PhysicsService::~PhysicsService() {
    // The world and the provider must both drop this listener before it is destroyed, or they
    // would go on notifying it. The provider is null if the service has already left.
    listenTo(nullptr);
    if (provider) {
        provider->Notifier<ServiceProvider, ServiceAdded>::removeListener(this);
        provider->Notifier<ServiceProvider, ServiceRemoving>::removeListener(this);
    }
}

// Even for the world already followed, a call clears the record and numbers the assemblies found
// anew; entries made through addAssembly go with the rest. Assemblies found by the scan are
// recorded without raising AssemblyAdded, so a client of the signal has to ask getSimulatedParts
// for them.
void PhysicsService::listenTo(World* w) {
    if (world) {
        world->Notifier<World, AssemblyPhysicsOn>::removeListener(this);
        world->Notifier<World, AssemblyPhysicsOff>::removeListener(this);
    }
    // The primitives of a world no longer followed may go away unseen.
    simulated.clear();
    world = w;
    if (world) {
        world->Notifier<World, AssemblyPhysicsOn>::addListener(this);
        world->Notifier<World, AssemblyPhysicsOff>::addListener(this);
        // Assemblies that entered simulation before the service came are
        // simulated all the same; they are known from the start, in the
        // sleep stage's stable order.
        if (SleepStage* sleep = world->getSleepStage())
            for (std::int32_t state = SleepStage::WOKEN_SPREADING; state <= SleepStage::DEEP_SLEEP; ++state)
                for (Clump* assembly : sleep->getAssemblies(state))
                    if (Primitive* root = assembly->getRootPrimitive())
                        if (std::shared_ptr<PartInstance> part = partOf(root))
                            simulated[root] = Simulated{nextOrder++, part};
    }
}

void PhysicsService::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    if (oldProvider) {
        listenTo(nullptr);
        oldProvider->Notifier<ServiceProvider, ServiceAdded>::removeListener(this);
        oldProvider->Notifier<ServiceProvider, ServiceRemoving>::removeListener(this);
        provider = nullptr;
    }
    if (newProvider) {
        provider = newProvider;
        // Removal is subscribed to first: the ServiceAdded replay below can already take up a
        // world, whose workspace must then be watched.
        newProvider->Notifier<ServiceProvider, ServiceRemoving>::addListener(this);
        // Hears ServiceAdded for every service already there, the workspace
        // among them.
        newProvider->Notifier<ServiceProvider, ServiceAdded>::addListener(this);
    }
}

void PhysicsService::onEvent(ServiceProvider*, const ServiceAdded& event) {
    if (auto* workspace = dynamic_cast<Workspace*>(event.service.get()))
        if (workspace->getWorld() != world)
            listenTo(workspace->getWorld());
}

void PhysicsService::onEvent(ServiceProvider*, const ServiceRemoving& event) {
    if (auto* workspace = dynamic_cast<Workspace*>(event.service.get()))
        if (world && workspace->getWorld() == world)
            listenTo(nullptr);
}

void PhysicsService::onEvent(World*, const AssemblyPhysicsOn& event) {
    std::shared_ptr<PartInstance> part = partOf(event.root);
    // Raised before the entry is written, so a handler that calls getSimulatedParts does not find
    // a newly entered assembly yet. A root without a part is announced with null and recorded too,
    // but its empty weak pointer counts as expired and the getters pass it over.
    eventAssemblyAdded->raise(this, part);
    // A root that enters again gets a new number: A as 0, B as 1, then A as 2 lists B before A.
    simulated[event.root] = Simulated{nextOrder++, part};
}

void PhysicsService::onEvent(World*, const AssemblyPhysicsOff& event) {
    simulated.erase(event.root);
    eventAssemblyRemoved->raise(this, partOf(event.root));
}

// Calls the handler directly, so the world's other listeners hear nothing, and it works with no
// world followed.
void PhysicsService::addAssembly(Primitive* root) { onEvent(world, AssemblyPhysicsOn{root}); }

void PhysicsService::removeAssembly(Primitive* root) { onEvent(world, AssemblyPhysicsOff{root}); }

std::set<Primitive*> PhysicsService::getSimulatedPrimitives() const {
    std::set<Primitive*> primitives;
    for (const auto& entry : simulated)
        if (!entry.second.part.expired())
            primitives.insert(entry.first);
    return primitives;
}

std::vector<std::shared_ptr<PartInstance>> PhysicsService::getSimulatedParts() const {
    // The record is sorted by address, so a map keyed by number restores the order of entry:
    // numbers 7, 2 and 5 come out as 2, 5 and 7.
    std::map<std::uint64_t, std::shared_ptr<PartInstance>> byOrder;
    for (const auto& entry : simulated)
        if (std::shared_ptr<PartInstance> part = entry.second.part.lock())
            byOrder.emplace(entry.second.order, std::move(part));
    std::vector<std::shared_ptr<PartInstance>> parts;
    for (auto& entry : byOrder)
        parts.push_back(std::move(entry.second));
    return parts;
}

}  // namespace VNT
