/*
 * Loads the version block of an ELF file and answers string queries against it. open chains
 * readElfSection and VersionBlock::decode, then remembers the first translation, which getString
 * later turns into a query path.
 */
#include "version/FileVersionReader.h"

#include "platform/win/Module.h"

#include <cstdio>
#include <fstream>

namespace VNT {

void FileVersionReader::reset() {
    block.reset();
    lang = 0;
    page = 1252;
    translations = 0;
}

bool FileVersionReader::open(const std::string& path) {
    // Runs before the file is touched, so a failed open leaves no earlier block behind.
    reset();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::optional<std::string> bytes =
        readElfSection(file, VersionBlock::kSectionName, VersionBlock::kLargestBlock);
    if (!bytes)
        return false;
    std::optional<VersionBlock> decoded = VersionBlock::decode(*bytes);
    if (!decoded)
        return false;
    block = std::make_unique<VersionBlock>(std::move(*decoded));
    // With an empty list, language 0 and code page 1252 from reset stay in force.
    if (!block->translations.empty()) {
        translations = static_cast<int>(block->translations.size());
        lang = block->translations.front().language;
        page = block->translations.front().codePage;
    }
    return true;
}

bool FileVersionReader::openModule() {
    std::string path;
    if (!win::GetModuleFileName(path)) {
        reset();
        return false;
    }
    return open(path);
}

std::string FileVersionReader::getString(const std::string& name) const {
    if (!block)
        return {};
    char prefix[48];
    // Language 0 and code page 1252 give "\StringFileInfo\000004e4\" in front of the name.
    std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\", unsigned(lang), unsigned(page));
    std::string value;
    return block->queryString(prefix + name, value) ? value : std::string();
}

}  // namespace VNT
