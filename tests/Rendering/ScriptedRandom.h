// Installs a mesh random source that answers a fixed sequence (repeated
// when it runs out) for the life of the object, and counts the draws.
#pragma once

#include "Rendering/builders/MeshRandom.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace meshtest {

class ScriptedRandom {
public:
    explicit ScriptedRandom(std::vector<int> values) : state_(std::make_shared<State>()) {
        state_->values = std::move(values);
        auto state = state_;
        VNT::ViewNew::setMeshRandomSource([state] {
            const int v = state->values[state->draws % state->values.size()];
            ++state->draws;
            return v;
        });
    }
    ~ScriptedRandom() { VNT::ViewNew::setMeshRandomSource(nullptr); }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    std::size_t draws() const { return state_->draws; }

private:
    struct State {
        std::vector<int> values;
        std::size_t draws = 0;
    };
    std::shared_ptr<State> state_;
};

}  // namespace meshtest
