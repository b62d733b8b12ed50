#pragma once

#include "core/StandardOut.h"

namespace VNT {

// Echoes the output window's messages to the process's console: plain output
// to standard output, info, warnings and errors to standard error with their
// kind in front. The command-line programs listen with one of these.
class ConsoleEcho : public Listener<StandardOut, StandardOutMessage> {
public:
    void onEvent(StandardOut*, const StandardOutMessage& message) override;
};

}  // namespace VNT
