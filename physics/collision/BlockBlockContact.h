// The contact between two blocks. A separating-axis test that remembers its
// last answer decides whether the boxes overlap and which features carry
// the contact: a face of one box against the other box (clipped into corner
// and edge connectors) or an edge against an edge. Connectors are matched to
// the previous step's by their features, so their friction and penetration
// state survives from step to step.
#pragma once

#include "physics/collision/Contact.h"
#include "physics/collision/ContactConnector.h"
#include "V3D/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VNT {

class Body;

class BlockBlockContact : public Contact {
public:
    using Contact::Contact;
    ~BlockBlockContact() override;

    void deleteConnectors() override;
    bool computeContact() override;
    // The fuzzy extents overlap and the separating-axis test with the margin
    // finds no separating axis.
    bool overlaps(float margin) override;
    // Ahead, a touching pair in the kernel whose connectors' bodies are
    // fresh also files its connector matching (planConnectors).
    std::uint8_t testAhead(ConnectorPlanChunk* plans = nullptr, std::int32_t index = -1) override;
    bool finishContact(std::uint8_t ahead, const ConnectorPlan* plan = nullptr,
                       const ConnectorClaim* claims = nullptr) override;
    // The matching of the features the last test chose to the connectors:
    // the claims in order (at most ConnectorPlan::kMaxClaims), each naming
    // the connector it takes or -1 for a new one, and which connectors stay
    // afterwards. Changes nothing (reads the bodies' frames, which must be
    // fresh when several threads plan at once).
    int planConnectors(ConnectorClaim* claims, std::uint64_t& keep) const;
    // Makes, updates and removes the connectors as the plan says, in its order.
    void applyConnectors(const ConnectorClaim* claims, int count, std::uint64_t keep);
    std::int32_t numConnectors() const override { return connectors.size(); }
    bool staysApartAhead(std::uint8_t ahead, SkippedSteps& skipped) const override;
    bool restsApart() const override {
        return apart && feature[0] == -1 && feature[1] == -1 && connectors.empty() && getLastTouchStep() == -1;
    }
    ContactConnector* getConnector(std::int32_t i) const override { return connectors[i]; }

    // The features the last test chose: per box a face (0 to 5), an edge
    // index + 6 (6 to 17), or -1.
    std::int32_t getFeature(int box) const { return feature[box]; }
    bool isFaceFeature() const { return faceFeature; }
    std::int32_t getCachedBox() const { return cachedBox; }
    std::int32_t getCachedAxis() const { return cachedAxis; }
    // 1e9 when the last test found the shapes apart (and before any), else -1.
    float getSeparation() const { return apart ? 1e9f : -1.0f; }

    // What shape tests count toward featureHitRatio: endings on a face axis
    // and passes through every face axis.
    struct Tally {
        std::int64_t faceAxisEndings = 0;
        std::int64_t fullFacePasses = 0;
    };

    // "contactPairHitRatio": connectors reused / (reused + created);
    // "contactFeatureHitRatio": tests ended on a face axis / (those + tests
    // that passed every face axis). -1 when nothing was counted; reading does
    // not reset them.
    static float pairHitRatio();
    static float featureHitRatio();

    // The edge (0 to 11) along axis a whose other two coordinates lie on the
    // sides of direction d (box frame).
    static std::int32_t edgeToward(int axis, const V3D::Vector3& d);
    // The signed axis index of an edge's direction (a, or a + 3 in the odd
    // quadrants).
    static std::int32_t edgeDirection(std::int32_t edge);
    // The vertex-table corner at an edge's positive end.
    static int edgeCorner(std::int32_t edge);

private:
    bool overlaps(float margin, Tally& tally);
    bool separatingAxisTest(float margin, Tally& tally);
    void updateConnectors();
    // The claims of a face feature, in matching order; answers their count.
    int faceClaims(ConnectorClaim* claims) const;
    // The existing connector the claim (with its bodies and first point)
    // takes, not among `taken`, or -1.
    int match(const ConnectorClaim& c, Body* a, Body* b, const V3D::Vector3* pointA, std::uint64_t taken,
              bool& reversed) const;
    // Whether every connector's bodies are fresh.
    bool connectorsFresh() const;
    void removeConnectorAt(int i);

    // Every broadphase pair of blocks holds one of these, touching or not, so
    // it adds no member: the feature indices (-1 to 17), the box (0, 1), the
    // axis (0 to 2) and two flags sit in Contact's small state, the
    // connectors in Contact's list.
};

}  // namespace VNT
