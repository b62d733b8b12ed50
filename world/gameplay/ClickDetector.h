// Makes a part or a model clickable in a running game. Placed under a part
// or a model, it raises "MouseClick" on the game-hosting side when a part
// at or below it is clicked from close enough. A click on a network client
// flips the replicated "FrontendMouseClick"; the server reacts to the change
// by raising "MouseClick" there.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/reflection/SignalDescriptor.h"
#include "world/interfaces/IRenderable.h"

namespace VNT {

class PartInstance;

extern const char sClickDetector[];

class ClickDetector : public DescribedCreatable<ClickDetector, Instance, sClickDetector>, public IRenderable {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();
    // "MouseClick", for native code to connect to with its type.
    static const Reflection::SignalDesc<ClickDetector, void()>& mouseClickSignal();

    ClickDetector();

    // Whether a detector at or above the part (below the workspace) takes a
    // click from that distance; with fire, the taking detector clicks.
    static bool tryClick(PartInstance* part, float distance, bool fire);
    // One click from that distance; ignored from maxActivationDistance or
    // farther.
    void click(float distance);

    float getMaxActivationDistance() const { return maxActivationDistance; }
    void setMaxActivationDistance(float value);
    bool getFrontendMouseClick() const { return clickToggle; }
    // The server's reaction to a click replicated from a client: raises
    // "MouseClick" on the hosting side, whatever the value. A click that
    // arrives from a peer is taken only when some player's head is within
    // "MaxActivationDistance" of the clicked object, as the hosting side
    // checks the distance itself rather than trusting the peer.
    void setFrontendMouseClick(bool value);

    bool askAddChild(const Instance* child) const override { return true; }
    // Only under a part or a model.
    bool askSetParent(const Instance* parent) const override;

private:
    void raiseMouseClick();

    float maxActivationDistance = 32.0f;
    bool clickToggle = false;
};

}  // namespace VNT
