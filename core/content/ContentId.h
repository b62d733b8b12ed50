// Content addresses: the names of meshes, textures, sounds, models and
// scripts. An address is a file below the local asset folder
// ("vntasset://" followed by a relative path), a web address ("http://",
// "https://"), or the MD5 digest text of content kept in the content cache.
#pragma once

#include <string>

namespace VNT {

class Name;

class ContentId {
public:
    // No content: empty text, null mime type.
    ContentId();
    // An address text with the null mime type.
    ContentId(const char* id);
    ContentId(const std::string& id);
    ContentId(const std::string& id, const Name& mimeType);

    // "vntasset://" followed by the relative path, null mime type.
    static ContentId fromAssets(const char* relativePath);
    static ContentId fromAssets(const std::string& relativePath);

    // The forms of the address. All tests are case-sensitive and look only
    // at the beginning of the text.
    // Begins with "vntasset://".
    bool isAsset() const;
    // Begins with "http": the wide test of downloadable addresses.
    bool isHttp() const;
    // Begins with "http://" or "https://".
    bool isHttpUrl() const;
    static bool isHttpUrl(const std::string& text);

    const std::string& toString() const { return id; }
    const char* c_str() const { return id.c_str(); }
    bool isNull() const { return id.empty(); }
    const Name& getMimeType() const { return *mimeType; }

private:
    std::string id;
    const Name* mimeType;
};

// The addresses of meshes, textures and sounds: content addresses under a
// type of their own, so that properties holding them are told apart. Their
// reflected type is "Content" all the same.
class MeshId : public ContentId {
public:
    using ContentId::ContentId;
    MeshId() = default;
    MeshId(const ContentId& id) : ContentId(id) {}
};

class TextureId : public ContentId {
public:
    using ContentId::ContentId;
    TextureId() = default;
    TextureId(const ContentId& id) : ContentId(id) {}
};

namespace Soundscape {
class SoundId : public ContentId {
public:
    using ContentId::ContentId;
    SoundId() = default;
    SoundId(const ContentId& id) : ContentId(id) {}
};
}  // namespace Soundscape

// Addresses are equal when their texts and mime types are.
inline bool operator==(const ContentId& a, const ContentId& b) {
    return a.toString() == b.toString() && &a.getMimeType() == &b.getMimeType();
}
inline bool operator!=(const ContentId& a, const ContentId& b) { return !(a == b); }

}  // namespace VNT
