/*
 * Saves a whole buffer through a short-lived AtomicFileWriter, whose destructor removes the
 * temporary if append fails.
 */
#include "platform/win/AtomicFile.h"

#include "platform/win/AtomicFileWriter.h"

namespace win {

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size, std::string* error) {
    AtomicFileWriter writer(path);
    return writer.append(data, size, error) && writer.commit(error);
}

}  // namespace win
