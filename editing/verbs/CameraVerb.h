// The base of the camera commands: entered in the workspace's container;
// by default a click sound and the game marked as changed.
#pragma once

#include "world/model/Verb.h"

#include <string>

namespace VNT {

class Workspace;

class CameraVerb : public Verb {
public:
    CameraVerb(const std::string& name, Workspace* workspace);

    void doIt(IDataState* dataState) override;

protected:
    // Plays the camera's click (stock sound 11).
    void playClick() const;

    Workspace* workspace;
};

}  // namespace VNT
