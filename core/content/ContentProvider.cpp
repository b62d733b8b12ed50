#include "core/content/ContentProvider.h"

#include "core/StandardOut.h"
#include "core/content/ContentPath.h"
#include "platform/win/KnownFolders.h"

#include <filesystem>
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

}  // namespace VNT
