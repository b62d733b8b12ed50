/*
 * Prints exceptions to the output and holds a single pending error as text, so the original
 * exception type is lost and a newer error replaces an older one.
 */
#include "studio/frame/DocumentErrors.h"

#include "core/StandardOut.h"

#include <memory>
#include <stdexcept>

namespace VNT {

namespace {

std::unique_ptr<std::runtime_error>& pending() {
    static std::unique_ptr<std::runtime_error> error;
    return error;
}

}  // namespace

void reportException(const std::exception& e) { StandardOut::singleton()->print(MessageType::Error, "%s", e.what()); }

void storeDocumentError(const std::exception& e) { pending() = std::make_unique<std::runtime_error>(e.what()); }

void rethrowDocumentError() {
    if (!pending())
        return;
    // Copied first, since the reset destroys the stored object. The slot is empty before the
    // throw, so a second call does nothing.
    const std::runtime_error error = *pending();
    pending().reset();
    throw error;
}

void clearDocumentError() { pending().reset(); }

}  // namespace VNT
