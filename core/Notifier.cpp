/*
 * Turns an exception caught from a listener into a warning on standard output.
 */
#include "core/Notifier.h"

#include "core/StandardOut.h"

namespace VNT {

void reportListenerException(const std::exception& e) {
    StandardOut::singleton()->print(MessageType::Warning, "Exception caught in onEvent. %s", e.what());
}

}  // namespace VNT
