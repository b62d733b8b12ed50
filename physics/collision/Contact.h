// The edge between two primitives whose broadphase cells touch. It travels
// the stage chain like a joint; in the kernel stage, while its shapes
// overlap, it owns the contact connectors that push the bodies apart.
#pragma once

#include "physics/collision/ConnectorList.h"
#include "physics/stages/Edge.h"

#include <cstdint>
#include <memory>

namespace VNT {

class Body;
class ContactConnector;
struct ConnectorClaim;
struct ConnectorPlan;
struct ConnectorPlanChunk;

class Contact : public Edge {
public:
    // The first primitive has the smaller geometry type (ball before block).
    Contact(Primitive* primitive0, Primitive* primitive1)
        : Edge(primitive0, primitive1), cachedBox(0), cachedAxis(0), faceFeature(false), apart(true), bounceClass(0) {}

    // Entering a stage refreshes the contact parameters.
    void putInStage(IStage* s) override;
    // Leaving a stage deletes every connector first.
    void removeFromStage() override;
    bool isContact() const override { return true; }
    void setPrimitive(std::int32_t i, Primitive* p) override;

    virtual void deleteConnectors() = 0;
    // Whether the shapes touch; creates or deletes connectors in the kernel stage.
    virtual bool computeContact() = 0;
    virtual bool overlaps(float margin) = 0;
    virtual std::int32_t numConnectors() const = 0;
    // Whether a step that finds the two fuzzy boxes apart would change
    // nothing here: the contact last found its shapes apart and keeps no
    // connector, feature or touch. Only kinds whose touch test starts with
    // the boxes answer true; the sleep stage then skips such steps.
    virtual bool restsApart() const { return false; }
    virtual ContactConnector* getConnector(std::int32_t i) const = 0;

    // Stiffness and elastic stiffness from the two primitives (friction is
    // read from them when a connector is made: every change of a primitive's
    // friction refreshes its contacts, so the two agree). Connectors that
    // exist keep the values they were made with.
    void updateParams();
    // A connector with this contact's parameters between the two bodies,
    // inserted into the kernel.
    std::unique_ptr<ContactConnector> createConnector(Body* bodyA, Body* bodyB);
    // The part of the next touch test that reads only the two primitives and
    // writes only this contact, so that many contacts may run it on several
    // threads at once: answers what the test found for finishContact, or 0
    // when it did nothing (a kind without such a part, or a primitive whose
    // frame or extents would have to be brought up to date first). Nothing
    // may move a primitive before the step that takes the answer. With
    // plans, a kind that matches connectors to its features may also file
    // the matching there as the contact at `index` of the pass.
    virtual std::uint8_t testAhead(ConnectorPlanChunk* plans = nullptr, std::int32_t index = -1) {
        (void)plans;
        (void)index;
        return 0;
    }
    // The rest of a touch test that testAhead answered ahead (not 0), with
    // the plan it filed, if any.
    virtual bool finishContact(std::uint8_t ahead, const ConnectorPlan* plan = nullptr,
                               const ConnectorClaim* claims = nullptr) {
        (void)ahead;
        (void)plan;
        (void)claims;
        return computeContact();
    }
    // The shape tests of the steps a pass left out (see staysApartAhead).
    struct SkippedSteps {
        std::int64_t faceAxisEndings = 0;
        std::int64_t fullFacePasses = 0;
    };
    // Whether the step with testAhead's answer `ahead` would find this
    // contact apart and leave it resting apart exactly as it is, changing
    // nothing but the process's count of shape tests: then a pass may leave
    // the step out, adding the test to `skipped` (for countSkippedSteps).
    // Only reads the contact, so helpers may ask.
    virtual bool staysApartAhead(std::uint8_t ahead, SkippedSteps& skipped) const {
        (void)ahead;
        (void)skipped;
        return false;
    }
    // Counts the shape tests of the steps a pass left out.
    static void countSkippedSteps(const SkippedSteps& skipped);
    // The contact step of one world step: the touch test, reporting a touch
    // when one starts. ahead is testAhead's answer, or 0 for the whole test;
    // plan and claims what it filed.
    bool step(std::int32_t stepId, std::uint8_t ahead = 0, const ConnectorPlan* plan = nullptr,
              const ConnectorClaim* claims = nullptr);
    bool overlapsEitherWay(float margin) { return overlaps(margin) || overlaps(-margin); }

    float getStiffness() const { return stiffness; }
    float getElasticStiffness() const;
    float getFriction() const;
    std::int32_t getLastTouchStep() const { return connectors.touchStep(); }
    // Whether the contact sits in the kernel stage.
    bool inKernel() const;

protected:
    // Removes a connector from the kernel and deletes it.
    void destroyConnector(std::unique_ptr<ContactConnector> c);

    // The members below are declared in the order they lie in (a contact is
    // nine words, see ContactManager).
    // Small state of a contact kind, in the bytes between the edge's last
    // member and the word-sized ones below (members of the kind's own would
    // take a word more): a block pair keeps here the features its last test
    // chose (-1: none), the box and axis that last separated the shapes and
    // whether they were apart.
    std::int8_t feature[2] = {-1, -1};
    std::uint8_t cachedBox : 1;
    std::uint8_t cachedAxis : 2;
    bool faceFeature : 1;
    bool apart : 1;

private:
    static std::uint8_t bounceClassOf(float elasticity);

    std::uint8_t bounceClass : 3;

public:
    // Position in the sleep stage's stepping or touching list; -1 in neither.
    std::int32_t listIndex = -1;

private:
    float stiffness = 0.0f;

protected:
    // Every broadphase pair holds a contact, touching or not: what only a
    // touch needs (the connectors and the step of the last touch) lies in
    // the list's block, which exists only while there is a touch to keep.
    ConnectorList connectors;
};

}  // namespace VNT
