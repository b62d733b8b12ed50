// An explosion: put into the workspace with a centre, a radius and a
// pressure, it goes off once a tenth of a second of game time later. It
// announces every part it reaches ("Hit"), breaks the joints of those no
// force field protects, pushes them away from its centre, and removes itself.
// Until then it is drawn as a red sphere of its blast radius.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Notifier.h"
#include "core/reflection/SignalDescriptor.h"
#include "world/interfaces/IRenderable.h"
#include "world/model/RunService.h"

#include "V3D/Vector3.h"

namespace VNT {

class ServiceProvider;

extern const char sExplosion[];

class Explosion : public DescribedCreatable<Explosion, Instance, sExplosion>,
                  public Listener<RunService, Stepped>,
                  public IRenderable {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();
    // "Hit", with each part the blast reaches and its distance.
    static const Reflection::SignalDesc<Explosion, void(std::shared_ptr<Instance>, float)>& hitSignal();

    // The impulse factor of the blast: one kernel substep, 1/4560 s.
    static constexpr float kImpulseScale = 0.00021929825f;

    Explosion();
    ~Explosion() override;

    float getBlastRadius() const { return blastRadius; }
    // Held within [0, 100].
    void setBlastRadius(float radius);
    float getBlastPressure() const { return blastPressure; }
    const V3D::Vector3& getPosition() const { return position; }
    // Set before the explosion enters a world.
    void setPosition(const V3D::Vector3& value) { position = value; }
    void setBlastPressure(float value) { blastPressure = value; }
    float getElapsed() const { return elapsed; }

    bool askSetParent(const Instance* parent) const override { return true; }

    // The detonation clock.
    void onEvent(RunService* source, const Stepped& event) override;

    bool shouldRender2d() override { return false; }
    bool shouldRender3dAdorn() override { return true; }
    void render3dAdorn(Adorn* adorn) override;

protected:
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;

private:
    void blast();

    float elapsed = 0.0f;
    V3D::Vector3 position;
    float blastRadius = 4.0f;
    float blastPressure = 500000.0f;
};

}  // namespace VNT
