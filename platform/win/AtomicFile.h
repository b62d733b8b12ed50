// Replacing a file whole: the new contents go to a temporary file in the
// same folder, which is flushed to disk and then renamed over the target,
// so a reader, a full disk or a crash never leaves half a file behind.
#pragma once

#include <cstddef>
#include <string>

namespace win {

// Replaces (or creates) `path` with `size` bytes of `data`. A path that is
// a symbolic link is followed: the file it points at gets the contents and
// the link stays. A target (or the file a link points at) that exists and
// is not a regular file, such as a pipe, a device or a folder, is refused
// and left alone. The temporary file is created exclusively beside the real
// target, named after it and this process, and a save removes the
// temporaries of the same target that dead processes left; an existing
// target's permission bits are kept, a new file gets 0666 less the umask.
// On any failure the old file stays as it was, the temporary is removed,
// the function answers false and `error` (when given) says why.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size, std::string* error = nullptr);

inline bool WriteFileAtomically(const std::string& path, const std::string& contents, std::string* error = nullptr) {
    return WriteFileAtomically(path, contents.data(), contents.size(), error);
}

}  // namespace win
