// The data model's service that wraps every joint the world makes between
// touching parts into a joint instance under itself, and removes the
// instance when the world destroys its joint (a broken glue joint, a part
// that left).
#pragma once

#include "core/Creatable.h"
#include "core/Instance.h"
#include "core/Notifier.h"
#include "core/Service.h"
#include "physics/World.h"

namespace VNT {

extern const char sJointsService[];

// Made by name as a service, with no class description of its own.
class JointsService : public FactoryProduct<JointsService, Instance, sJointsService>,
                      public Service,
                      public Listener<World, AutoJoin>,
                      public Listener<World, AutoDestroy> {
public:
    static void registerClass();

    JointsService();
    ~JointsService() override;

    bool askAddChild(const Instance* child) const override;
    void onEvent(World* source, const AutoJoin& event) override;
    void onEvent(World* source, const AutoDestroy& event) override;

    World* getWorld() const { return world; }

protected:
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;

private:
    void listenTo(World* w);

    World* world = nullptr;
};

}  // namespace VNT
