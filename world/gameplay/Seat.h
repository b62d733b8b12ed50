// A part that a character sits on by touching it. A living, standing
// character that touches a seat in the workspace is moved into the seated
// position above it, its torso is welded to the seat by a weld named
// "SeatWeld", and its humanoid's "Sit" is set. When the humanoid reports
// that it no longer sits, or the character leaves the workspace (removed or
// reset), the weld goes and the seat ignores touches for 3 seconds.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/reflection/Connection.h"
#include "world/parts/PartInstance.h"

#include <memory>

namespace VNT {

class Weld;

extern const char sSeat[];

class Seat : public DescribedCreatable<Seat, PartInstance, sSeat>, public Listener<Instance, AncestorChanged> {
public:
    // Declares the class and its creator; called by the library's
    // registration.
    static void registerClass();

    // The wall clock of the leave time, in seconds; the system's local time
    // unless replaced (tests drive time themselves).
    typedef double (*Clock)();
    static void setClock(Clock clock);

    Seat();
    ~Seat() override;

    // The weld holding the current occupant; null when the seat is free.
    Weld* getSeatWeld() const { return seatWeld.get(); }

    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;
    // The occupant's torso moved in the tree: a character that left the
    // workspace frees the seat.
    void onEvent(Instance* source, const AncestorChanged& event) override;

private:
    void onTouched(const std::shared_ptr<Instance>& other);
    void seat(Instance* humanoid, PartInstance* torso);
    void leave();
    void stopWatchingOccupant();

    Reflection::Connection touchedConnection;
    Reflection::Connection seatedConnection;
    double lastLeaveTime = 0.0;
    std::shared_ptr<Weld> seatWeld;
    std::weak_ptr<Instance> occupantTorso;  // watched while the seat is occupied
};

}  // namespace VNT
