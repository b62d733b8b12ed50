// What the world asks of a game's players service (networking): the local
// player and character, the regions a step should simulate, and user
// activity. Found by its class name "Players" in the game's services.
#pragma once

namespace VNT {

class Instance;
class ModelInstance;
struct StepRegions;

class IPlayers {
public:
    // The local player, or null (a studio or a server has none).
    virtual Instance* getLocalPlayer() = 0;
    // The local player's character model, or null.
    virtual ModelInstance* getLocalCharacter() = 0;
    // The local player's backpack, or null.
    virtual Instance* getLocalBackpack() = 0;
    // On a server: the regions of every player.
    virtual void fillStepRegions(StepRegions& regions) = 0;
    // On a client: the regions of the local player.
    virtual void fillLocalStepRegions(StepRegions& regions) = 0;
    // The user gave input: the local player's idle time restarts.
    virtual void noteUserInput() = 0;

    // The players service of the first service provider above the instance;
    // null when there is none.
    static IPlayers* find(const Instance* context);
    static Instance* findLocalPlayer(const Instance* context);
    static ModelInstance* findLocalCharacter(const Instance* context);

protected:
    ~IPlayers() = default;
};

}  // namespace VNT
