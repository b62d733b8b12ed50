// A joint that leaves its primitives as separate bodies and, while it is in
// the kernel, holds them by up to four connectors between kernel points.
#pragma once

#include "physics/joints/Joint.h"

#include <memory>

namespace VNT {

class Connector;
class Point;

class MultiJoint : public Joint {
public:
    static const int kCapacity = 4;

    MultiJoint(int numBreakChecked);
    MultiJoint(Primitive* p0, Primitive* p1, const V3D::CoordinateFrame& f0, const V3D::CoordinateFrame& f1,
               int numBreakChecked);
    ~MultiJoint() override;

    // Deletes the connectors and releases their points, then moves upstream.
    void removeFromStage() override;
    // Any of the first numBreakChecked connectors broke; false outside the
    // kernel, where there are none.
    bool isBroken() const override;

    // Stores the triple and inserts the connector into the kernel. A fifth
    // connector is refused (false) and deleted with its points released.
    bool addConnector(Point* a, Point* b, Connector* c);
    // The smaller of the two primitives' contact stiffnesses.
    float getJointK();

    int getCount() const { return count; }
    Connector* getConnector(int i) const { return connectors[i].get(); }
    Point* getPointPair(int i, int side) const { return side ? points[i][1] : points[i][0]; }

protected:
    void releaseConnectors();

private:
    int count = 0;
    Point* points[kCapacity][2] = {};
    std::unique_ptr<Connector> connectors[kCapacity];
    int numBreakChecked;
};

}  // namespace VNT
