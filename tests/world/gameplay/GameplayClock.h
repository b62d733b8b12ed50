// A clock the gameplay tests move by hand, for the timer service and seats.
#pragma once

namespace VNT {
namespace test {

struct GameplayClock {
    static double& time() {
        static double t = 1000.0;
        return t;
    }
    static double read() { return time(); }
};

}  // namespace test
}  // namespace VNT
