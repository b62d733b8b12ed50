// How many new instances a server takes from one client's connection: a
// burst of `burstInstances`, then `instancesPerSecond`. A client that made
// a thousand long rods in a fifth of a second held the server's physics for
// a minute; the allowance lets an honest client make its player, its
// character's tools and what a building game asks for, and refuses a flood.
#pragma once

namespace VNT {
namespace Network {

class CreationAllowance {
public:
    static constexpr double burstInstances = 256.0;
    static constexpr double instancesPerSecond = 64.0;

    // Takes one new instance at `now` (seconds, never going back counts as
    // no time passed): false when the connection has used its allowance.
    bool take(double now);

private:
    double instances = burstInstances;  // what the connection may still make
    double updated = 0.0;               // when `instances` was last brought up to date
    bool started = false;
};

}  // namespace Network
}  // namespace VNT
