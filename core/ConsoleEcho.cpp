/*
 * Writes a message to the console by type: Output goes unprefixed to stdout, the other three go
 * prefixed to stderr, and endl flushes each line.
 */
#include "core/ConsoleEcho.h"

#include <iostream>

namespace VNT {

void ConsoleEcho::onEvent(StandardOut*, const StandardOutMessage& m) {
    switch (m.type) {
    case MessageType::Output: std::cout << m.message << std::endl; break;
    case MessageType::Info: std::cerr << "info: " << m.message << std::endl; break;
    case MessageType::Warning: std::cerr << "warning: " << m.message << std::endl; break;
    case MessageType::Error: std::cerr << "error: " << m.message << std::endl; break;
    }
}

}  // namespace VNT
