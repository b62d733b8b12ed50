// The service that reports which assemblies are simulated: it follows the
// workspace world's AssemblyPhysicsOn and AssemblyPhysicsOff, keeps the parts
// of the root primitives of the assemblies in the sleep stage, and fires "AssemblyAdded"
// and "AssemblyRemoved" with the part that owns each root primitive.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Notifier.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Service.h"
#include "core/ServiceProvider.h"
#include "physics/World.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace VNT {

class PartInstance;
class Primitive;

extern const char sPhysicsService[];

class PhysicsService : public DescribedNonCreatable<PhysicsService, Instance, sPhysicsService>,
                       public Service,
                       public Listener<World, AssemblyPhysicsOn>,
                       public Listener<World, AssemblyPhysicsOff>,
                       public Listener<ServiceProvider, ServiceAdded>,
                       public Listener<ServiceProvider, ServiceRemoving> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    // "AssemblyAdded", with the part of the root primitive, for native code
    // to connect to with its type.
    static const Reflection::SignalDesc<PhysicsService, void(std::shared_ptr<Instance>)>& assemblyAddedSignal();
    static const Reflection::SignalDesc<PhysicsService, void(std::shared_ptr<Instance>)>& assemblyRemovedSignal();

    PhysicsService();
    ~PhysicsService() override;

    // Root primitives of the simulated assemblies whose parts still exist.
    std::set<Primitive*> getSimulatedPrimitives() const;
    // The parts of the simulated assemblies that still exist, in the order
    // their assemblies entered simulation. Held weakly: a part that went
    // away is never handed out.
    std::vector<std::shared_ptr<PartInstance>> getSimulatedParts() const;

    // An assembly simulated by something other than the world (a character
    // moving its anchored torso without physics) is told of by that owner:
    // announced and recorded as if it had entered simulation, and forgotten
    // as if it had left.
    void addAssembly(Primitive* root);
    void removeAssembly(Primitive* root);

    void onEvent(World* source, const AssemblyPhysicsOn& event) override;
    void onEvent(World* source, const AssemblyPhysicsOff& event) override;
    // The workspace of the provider, present on joining or added later,
    // brings the world to listen to; its removal ends the listening.
    void onEvent(ServiceProvider* source, const ServiceAdded& event) override;
    void onEvent(ServiceProvider* source, const ServiceRemoving& event) override;

protected:
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;

private:
    // Stops listening to the current world (and forgets its primitives),
    // then listens to w when not null.
    void listenTo(World* w);

    struct Simulated {
        std::uint64_t order;
        std::weak_ptr<PartInstance> part;
    };
    std::map<Primitive*, Simulated> simulated;  // looked up by primitive, listed by order
    std::uint64_t nextOrder = 0;
    World* world = nullptr;
    ServiceProvider* provider = nullptr;
};

}  // namespace VNT
