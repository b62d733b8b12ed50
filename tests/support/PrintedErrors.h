// Records the text of every error printed to the standard output while it
// lives.
#pragma once

#include "core/StandardOut.h"

#include <string>
#include <vector>

namespace testing_support {

struct PrintedErrors : VNT::Listener<VNT::StandardOut, VNT::StandardOutMessage> {
    std::vector<std::string> lines;
    // Records the messages of another type (warnings, say) instead.
    explicit PrintedErrors(VNT::MessageType type = VNT::MessageType::Error) : type(type) {
        VNT::StandardOut::singleton()->addListener(this);
    }
    ~PrintedErrors() { VNT::StandardOut::singleton()->removeListener(this); }
    void onEvent(VNT::StandardOut*, const VNT::StandardOutMessage& m) override {
        if (m.type == type)
            lines.push_back(m.message);
    }
    const VNT::MessageType type;
};

}  // namespace testing_support
