// The texture cache of the drawing path: one shared texture per load request
// (file name, format, wrap, interpolation, dimension, brightness), loaded on
// first request, kept under a byte budget by evicting, in random order,
// textures nobody but the cache holds.
#pragma once

#include "GLV3D/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace V3D {

class TextureManager {
public:
    struct TextureArgs {
        std::string filename;
        const TextureFormat* format = nullptr;
        int wrap = 0;
        int interpolate = 0;
        int dimension = 0;
        double brightness = 1.0;
        std::uint32_t hashCode() const;
        bool operator==(const TextureArgs& o) const;
    };

    explicit TextureManager(int maxSize);

    TextureRef loadTexture(const std::string& filename, const TextureFormat* format, int wrap, int interpolate,
                           int dimension, double brightness = 1.0);
    TextureRef findTexture(const std::string& filename, const TextureFormat* format, int wrap, int interpolate,
                           int dimension, double brightness = 1.0) const;
    // Stores a texture the caller made; false, with nothing changed, when
    // the key is cached already.
    bool cacheTexture(const TextureRef& texture, const std::string& filename, const TextureFormat* format, int wrap,
                      int interpolate, int dimension, double brightness = 1.0);

    int size() const { return size_; }
    int maxSize() const { return maxSize_; }
    int count() const { return count_; }

    // CRC-32 (reflected IEEE table, initial all ones, no final inversion).
    static std::uint32_t crc32(const std::string& bytes);

private:
    struct Entry {
        std::uint32_t hash;
        TextureArgs key;
        TextureRef texture;
    };
    const Entry* find(const TextureArgs& key) const;
    void insert(const TextureArgs& key, const TextureRef& texture);
    void remove(const TextureArgs& key);
    void checkCacheSize();

    std::vector<std::vector<Entry>> buckets_;
    int count_ = 0;
    int size_ = 0;
    int maxSize_;
};

}  // namespace V3D
