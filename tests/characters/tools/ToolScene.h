// A character that belongs to a player, for the tool and mouse tests.
#pragma once

#include "characters/backpack/Backpack.h"
#include "characters/CharacterScene.h"
#include "characters/StandInPlayers.h"
#include "characters/tools/Tool.h"
#include "core/reflection/SignalDescriptor.h"

#include <initializer_list>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace VNT {
namespace test {

// A new tool with a 1 x 1 x 4 handle at the point, placed under the parent
// when one is given.
inline std::shared_ptr<Tool> toolAt(const V3D::Vector3& at, Instance* parent, const char* name = "Tool") {
    auto tool = make<Tool>();
    tool->setName(name);
    brick("Handle", V3D::Vector3(1, 1, 4), at, tool.get());
    if (parent)
        tool->setParent(parent);
    return tool;
}

// The standard character of a player with a backpack, in a solo game (or,
// with the client flag, a client); the player is the local one unless told
// otherwise. The character stands at the origin facing -z.
class ToolScene : public CharacterScene {
public:
    explicit ToolScene(bool local = true, bool client = false) {
        registerStandIns();
        if (client)
            make<StandInNetworkClient>()->setParent(dataModel.get());
        players = make<StandInPlayers>();
        players->setParent(dataModel.get());
        player = make<StandInPlayer>();
        player->character = character;
        player->setParent(players.get());
        backpack = make<Backpack>();
        backpack->setParent(player.get());
        if (local) {
            players->localPlayer = player.get();
            players->localCharacter = character.get();
        }
    }
    PartInstance* rightArm() const { return static_cast<PartInstance*>(character->findFirstChildByName("Right Arm")); }
    PartInstance* leftLeg() const { return static_cast<PartInstance*>(character->findFirstChildByName("Left Leg")); }

    std::shared_ptr<StandInPlayers> players;
    std::shared_ptr<StandInPlayer> player;
    std::shared_ptr<Backpack> backpack;
};

// Records reflected signals of instances by name, in the order they fire,
// in one log. A signal with an instance argument keeps the last one; one
// with a text argument is recorded as "Name text".
class SignalLog {
public:
    SignalLog() = default;
    SignalLog(const SignalLog&) = delete;
    SignalLog& operator=(const SignalLog&) = delete;
    ~SignalLog() {
        for (const auto& c : connections)
            c.disconnect();
    }

    void watch(Instance* source, std::initializer_list<const char*> names) {
        for (const char* name : names)
            connections.push_back(
                descriptor<>(source, name)->connect(source, [this, name] { fired.push_back(name); }));
    }
    void watchInstance(Instance* source, const char* name) {
        connections.push_back(descriptor<std::shared_ptr<Instance>>(source, name)
                                  ->connect(source, [this, name](std::shared_ptr<Instance> value) {
                                      fired.push_back(name);
                                      argument = value;
                                  }));
    }
    void watchText(Instance* source, const char* name) {
        connections.push_back(descriptor<std::string>(source, name)->connect(
            source, [this, name](std::string text) { fired.push_back(std::string(name) + " " + text); }));
    }

    // The names fired since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(fired);
        return out;
    }
    bool anyConnected() const {
        for (const auto& c : connections)
            if (c.connected())
                return true;
        return false;
    }

    std::vector<std::string> fired;
    std::shared_ptr<Instance> argument;

private:
    // The log follows the signals as scripts name them; a name the class
    // lacks, or a signal of other arguments, is an error of the test.
    template <class... Args>
    static const Reflection::TSignalDesc<Args...>* descriptor(Instance* source, const char* name) {
        const auto& signals = source->getDescriptor().signals;
        auto it = signals.findDescriptor(name);
        const auto* signal =
            it == signals.end() ? nullptr : dynamic_cast<const Reflection::TSignalDesc<Args...>*>(*it);
        if (!signal)
            throw std::logic_error(std::string("no signal ") + name + " of these arguments");
        return signal;
    }

    std::vector<Reflection::Connection> connections;
};

// The signals of a tool; Equipped keeps its mouse.
struct ToolSignals : SignalLog {
    explicit ToolSignals(Tool* tool) {
        watchInstance(tool, "Equipped");
        watch(tool, {"Unequipped", "Activated", "Deactivated"});
    }
    const std::shared_ptr<Instance>& mouse() const { return argument; }
};

}  // namespace test
}  // namespace VNT
