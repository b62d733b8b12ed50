#include "core/content/ContentProvider.h"

#include "core/content/ContentId.h"
#include "core/content/ContentPath.h"
#include "core/content/MD5Hasher.h"
#include "core/FileSystem.h"
#include "core/StandardOut.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/KnownFolders.h"

#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace VNT {

namespace {

// Start-up sets the folder before content is requested; the lock only keeps
// a late change from tearing a concurrent read.
std::mutex assetFolderMutex;
std::string assetFolderPath;
std::once_flag defaultOnce;

void setDefaultAssetFolder() {
    std::string common;
    if (!win::SHGetKnownFolderPath(win::KnownFolder::CommonAppData, false, common)) {
        StandardOut::singleton()->print(MessageType::Warning, "Failed to get asset folder from registry");
        return;
    }
    if (common.back() != '/')
        common += '/';
    std::lock_guard<std::mutex> lock(assetFolderMutex);
    assetFolderPath = common + "Vantor/content/";
}

void ensureDefault() { std::call_once(defaultOnce, setDefaultAssetFolder); }

}  // namespace

std::string ContentProvider::assetFolder() {
    ensureDefault();
    std::lock_guard<std::mutex> lock(assetFolderMutex);
    return assetFolderPath;
}

std::string ContentProvider::assetFile(const std::string& name) {
    return resolveContentPath(assetFolder(), name);
}

void ContentProvider::setAssetFolder(const std::string& path) {
    // The default must never overwrite a folder set here.
    ensureDefault();
    StandardOut::singleton()->print(MessageType::Info, "setAssetFolder %s", path.c_str());
    if (path.empty() || path[0] != '/')
        throw std::runtime_error("The path '" + path + "' is a relative path");
    std::error_code error;
    if (!std::filesystem::is_directory(path, error))
        throw std::runtime_error("The path '" + path + "' does not exist");
    std::lock_guard<std::mutex> lock(assetFolderMutex);
    assetFolderPath = path.back() == '/' ? path : path + '/';
}

ContentId ContentProvider::storeHashedContent(std::istream& stream, const Name& mimeType) {
    std::unique_ptr<MD5Hasher> hasher(MD5Hasher::create());
    hasher->addStream(stream);
    const ContentId id(hasher->digest(), mimeType);

    const std::string folder = FileSystem::getCacheDirectory(true);
    if (folder.empty()) {
        StandardOut::singleton()->print(MessageType::Error, "Unable to store content %s: no content cache folder",
                                        id.c_str());
        return id;
    }
    const std::string path = folder + (folder.back() == '/' ? "" : "/") + id.toString();
    std::error_code error;
    if (std::filesystem::exists(path, error))
        return id;

    stream.clear();
    stream.seekg(0);
    const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (!stream.bad() && win::WriteFileAtomically(path, bytes))
        return id;
    StandardOut::singleton()->print(MessageType::Error, "Unable to store content %s in %s", id.c_str(),
                                    folder.c_str());
    return id;
}

}  // namespace VNT
