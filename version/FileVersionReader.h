// Reads the version block of an executable file (see VersionBlock.h): the
// studio's own "FileVersion" for its version string, the crash reports'
// label and `vantor --version`. Every failure is a false answer from open
// and empty strings afterwards; nothing is thrown or printed.
#pragma once

#include "version/VersionBlock.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VNT {

class FileVersionReader {
public:
    FileVersionReader() = default;

    // Reads the block of the file at the path.
    bool open(const std::string& path);
    // The block of the running program.
    bool openModule();
    // A string of the block's first translation (language 0 and code page
    // 1252 when the block has no translation table); empty when absent.
    std::string getString(const std::string& name) const;
    std::string getFileVersion() const { return getString("FileVersion"); }
    // Drops the block and returns to the initial values.
    void reset();

    std::uint16_t language() const { return lang; }
    std::uint16_t codePage() const { return page; }
    int translationCount() const { return translations; }
    // The block's version numbers; null without a block.
    const std::uint16_t* fixedFileVersion() const { return block ? block->fileVersion : nullptr; }

private:
    std::uint16_t lang = 0;
    std::uint16_t page = 1252;
    std::unique_ptr<VersionBlock> block;
    int translations = 0;
};

}  // namespace VNT
