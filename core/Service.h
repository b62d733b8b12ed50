// The empty base of every service: the singletons of one world that a
// service provider holds, one per class.
#pragma once

namespace VNT {

class Service {
protected:
    Service() = default;
};

}  // namespace VNT
