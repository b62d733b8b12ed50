// What the data model asks of the spawner service: forget its spawn
// locations.
#pragma once

namespace VNT {

class ISpawnLocations {
public:
    virtual void clearSpawnLocations() = 0;

protected:
    ~ISpawnLocations() = default;
};

}  // namespace VNT
