// Whether an object heads something that a controller drives.
#pragma once

namespace VNT {

class IControllable {
public:
    virtual ~IControllable() = default;
    virtual bool isControllable() = 0;
};

}  // namespace VNT
