// Content kept in memory under its address text, for tests of documents that
// carry content.
#pragma once

#include "core/content/ContentId.h"
#include "core/content/IContentProvider.h"

#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

class MemoryContent : public VNT::IContentProvider {
public:
    std::map<std::string, std::string> contents;
    int fetches = 0;

    std::unique_ptr<std::istream> getContent(const VNT::ContentId& id) override {
        // Counted before the lookup, so a fetch that throws for an unknown address counts too.
        ++fetches;
        auto it = contents.find(id.toString());
        if (it == contents.end())
            throw std::runtime_error("Unable to load " + id.toString());
        return std::make_unique<std::istringstream>(it->second);
    }
    VNT::ContentId storeEmbeddedContent(const std::string& id, std::istream& stream, std::uint32_t size) override {
        // Sized up front and filled with zeros, so a stream shorter than size leaves zero bytes at
        // the end.
        std::string bytes(size, '\0');
        if (size)
            stream.read(&bytes[0], size);
        // emplace keeps the bytes already under an id, so storing the same id twice changes
        // nothing.
        contents.emplace(id, bytes);
        return VNT::ContentId(id);
    }
};
