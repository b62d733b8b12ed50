// What the gameplay classes ask of characters and players, which belong to
// the layers above the world: a character is a model with a child of class
// "Humanoid"; a player is a child of the game's "Players" service whose
// reflected "Character" is that model. Team membership is read and written
// through the player's reflected "TeamColor" and "Neutral".
#pragma once

#include "core/BrickColor.h"

#include <memory>

namespace VNT {

class Instance;
class ModelInstance;
class PartInstance;

namespace Reflection {
template <class... Args>
class TSignalDesc;
}

class CharacterLookup {
public:
    // True inside a data model that has no network client: on a server or
    // in a solo game. False outside any data model.
    static bool backendProcessing(const Instance* context);

    // The humanoid of the model when the instance is a model with a child
    // of class "Humanoid"; null otherwise.
    static Instance* humanoidOfCharacter(Instance* instance);
    // The player whose "Character" is the model, in the data model of the
    // model; null when there is none.
    static Instance* getPlayerFromCharacter(Instance* character);
    // The character model of a player; null when it has none.
    static std::shared_ptr<Instance> characterOfPlayer(Instance* player);

    // A player without a "Neutral" member counts as neutral.
    static bool isNeutral(Instance* player);
    static BrickColor teamColorOf(Instance* player);
    static void setTeamColor(Instance* player, BrickColor color);
    static void setNeutral(Instance* player, bool neutral);

    // Whether some player's character has a "Head" part within distance of
    // the closest point of a part at or below the target.
    static bool anyPlayerHeadWithin(Instance* target, float distance);

    // The humanoid's "Seated" (false when it leaves its seat), typed; the
    // humanoid's registration hands it over. Null before that.
    static const Reflection::TSignalDesc<bool>* humanoidSeatedSignal;
};

}  // namespace VNT
