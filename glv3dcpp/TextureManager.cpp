/*
 * Caches textures under the full set of arguments they were loaded with, so that repeated requests
 * share one object. The store is a hash table of chains: lookups go through find, and both ways of
 * adding an entry insert it, add its byte size to the running total and then trim the cache.
 * Trimming drops only textures that nobody outside the cache holds, so the total can stay above
 * the limit while textures are in use.
 */
#include "GLV3D/TextureManager.h"

#include "V3D/Random.h"

#include <cstring>
#include <utility>

namespace V3D {

// Table-driven CRC with the reflected polynomial. The usual final inversion is left out, so
// results are the bitwise complement of standard CRC-32 values.
std::uint32_t TextureManager::crc32(const std::string& bytes) {
    static const auto table = [] {
        std::vector<std::uint32_t> t(256);
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc;
}

std::uint32_t TextureManager::TextureArgs::hashCode() const {
    // The format is hashed by its address, as the key compares it; only the
    // low 32 bits take part.
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(format));
    // Unsigned sums wrap harmlessly. Brightness is truncated to an integer, so 1.2 and 1.7 hash
    // alike and operator== has to tell them apart.
    return crc32(filename) + address + static_cast<std::uint32_t>(wrap) +
           static_cast<std::uint32_t>(interpolate) * 1027u + static_cast<std::uint32_t>(dimension) +
           static_cast<std::uint32_t>(static_cast<std::int64_t>(brightness));
}

bool TextureManager::TextureArgs::operator==(const TextureArgs& o) const {
    return format == o.format && wrap == o.wrap && interpolate == o.interpolate && filename == o.filename &&
           dimension == o.dimension && brightness == o.brightness;
}

TextureManager::TextureManager(int maxSize) : buckets_(10), maxSize_(maxSize) {}

// The returned pointer refers into a chain, so it must not be used after an insert or remove.
const TextureManager::Entry* TextureManager::find(const TextureArgs& key) const {
    const std::uint32_t hash = key.hashCode();
    for (const Entry& e : buckets_[hash % buckets_.size()])
        if (e.hash == hash && e.key == key)
            return &e;
    return nullptr;
}

void TextureManager::insert(const TextureArgs& key, const TextureRef& texture) {
    // Growth happens before the new entry is added: with 10 buckets, the 31st insertion first
    // doubles the table to 20.
    if (static_cast<std::size_t>(count_) >= buckets_.size() * 3) {
        std::vector<std::vector<Entry>> grown(buckets_.size() * 2);
        // Walking backwards while inserting at the front keeps the relative order: A, B, C is
        // moved as C, B, A and ends as A, B, C.
        for (auto& chain : buckets_)
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                auto& target = grown[it->hash % grown.size()];
                target.insert(target.begin(), std::move(*it));
            }
        buckets_ = std::move(grown);
    }
    const std::uint32_t hash = key.hashCode();
    // The bucket is chosen after any growth, because the modulus may have changed.
    auto& chain = buckets_[hash % buckets_.size()];
    chain.insert(chain.begin(), Entry{hash, key, texture});
    ++count_;
}

// Leaves size_ alone, so the caller must subtract the texture's bytes while the entry still
// exists. An absent key is ignored.
void TextureManager::remove(const TextureArgs& key) {
    const std::uint32_t hash = key.hashCode();
    auto& chain = buckets_[hash % buckets_.size()];
    for (auto it = chain.begin(); it != chain.end(); ++it)
        if (it->hash == hash && it->key == key) {
            chain.erase(it);
            --count_;
            return;
        }
}

TextureRef TextureManager::loadTexture(const std::string& filename, const TextureFormat* format, int wrap,
                                       int interpolate, int dimension, double brightness) {
    const TextureArgs key{filename, format, wrap, interpolate, dimension, brightness};
    if (const Entry* e = find(key))
        return e->texture;
    // A loader failure passes to the caller with nothing cached.
    const TextureRef texture = Texture::loadFromFile(filename, format, wrap, interpolate, dimension, brightness,
                                                     Texture::DepthNormal, 2.0f, 1.0f);
    insert(key, texture);
    size_ += texture->byteSize();
    // The local reference makes the use count at least 2, so the new texture cannot be evicted by
    // its own insertion.
    checkCacheSize();
    return texture;
}

TextureRef TextureManager::findTexture(const std::string& filename, const TextureFormat* format, int wrap,
                                       int interpolate, int dimension, double brightness) const {
    const Entry* e = find(TextureArgs{filename, format, wrap, interpolate, dimension, brightness});
    // Null means either a miss or an entry that was cached with a null texture.
    return e ? e->texture : nullptr;
}

bool TextureManager::cacheTexture(const TextureRef& texture, const std::string& filename, const TextureFormat* format,
                                  int wrap, int interpolate, int dimension, double brightness) {
    const TextureArgs key{filename, format, wrap, interpolate, dimension, brightness};
    if (find(key))
        return false;
    insert(key, texture);
    // A null texture is accepted as an entry of zero bytes.
    size_ += texture ? texture->byteSize() : 0;
    checkCacheSize();
    return true;
}

void TextureManager::checkCacheSize() {
    if (size_ <= maxSize_)
        return;
    // Keys are collected rather than entry pointers, since each removal shifts entries within a
    // chain. A use count of 1 means only the cache holds the texture; null entries count 0 and are
    // passed over.
    std::vector<TextureArgs> candidates;
    for (const auto& chain : buckets_)
        for (const Entry& e : chain)
            if (e.texture.use_count() == 1)
                candidates.push_back(e.key);
    // Shuffling keeps the eviction order from following bucket order.
    for (int i = static_cast<int>(candidates.size()) - 1; i >= 0; --i)
        std::swap(candidates[static_cast<std::size_t>(i)], candidates[static_cast<std::size_t>(iRandom(0, i))]);
    // With a limit of 100, a total of 130 and candidates of 20 bytes each, two are dropped (110,
    // then 90) and the rest stay.
    while (size_ > maxSize_ && !candidates.empty()) {
        const TextureArgs key = candidates.back();
        candidates.pop_back();
        if (const Entry* e = find(key))
            size_ -= e->texture->byteSize();
        remove(key);
    }
}

}  // namespace V3D
