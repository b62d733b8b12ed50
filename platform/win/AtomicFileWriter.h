// Replacing a file whole when its contents arrive in pieces too large to
// hold at once: the pieces go to a temporary file beside the target, which
// is flushed and renamed over the target on commit. Until then the old file
// stays as it was; a writer dropped without commit removes its temporary.
// Links and temporaries are treated as WriteFileAtomically says.
#pragma once

#include <cstddef>
#include <string>

namespace win {

class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Appends to the temporary file, creating it on the first call. False
    // (with the reason in `error`) when the bytes could not be written.
    bool append(const void* data, std::size_t size, std::string* error = nullptr);

    // Flushes the temporary file and renames it over the target. After a
    // commit, successful or not, the writer holds no temporary file.
    bool commit(std::string* error = nullptr);

    bool started() const { return fd >= 0; }

private:
    bool open(std::string* error);
    void discard();

    std::string path;
    std::string temporary;
    int fd = -1;
};

}  // namespace win
