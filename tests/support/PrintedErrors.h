// Records the text of every error printed to the standard output while it
// lives.
#pragma once

#include "core/StandardOut.h"

#include <string>
#include <vector>

namespace testing_support {

struct PrintedErrors : VNT::Listener<VNT::StandardOut, VNT::StandardOutMessage> {
    std::vector<std::string> lines;
    PrintedErrors() { VNT::StandardOut::singleton()->addListener(this); }
    ~PrintedErrors() { VNT::StandardOut::singleton()->removeListener(this); }
    void onEvent(VNT::StandardOut*, const VNT::StandardOutMessage& m) override {
        if (m.type == VNT::MessageType::Error)
            lines.push_back(m.message);
    }
};

}  // namespace testing_support
