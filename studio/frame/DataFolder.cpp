/*
 * Picks the folder of a data file by probing the disk, beside the executable first and then in the
 * installed folder. Nothing is remembered between calls, so two names can resolve to different
 * folders.
 */
#include "studio/frame/DataFolder.h"

#include "studio/frame/SettingsLoad.h"

#include "platform/win/FileInfo.h"

namespace VNT {

namespace {

bool dataFileExists(const std::string& path) {
    const std::uint32_t attributes = win::GetFileAttributes(path);
    return attributes != win::INVALID_FILE_ATTRIBUTES && !(attributes & win::FILE_ATTRIBUTE_DIRECTORY);
}

std::string dataFolderJoined(const std::string& folder, const std::string& name) {
    // An empty folder gives the bare name, which is a relative path. "/opt/bin" and "/opt/bin/"
    // both join with "x" to "/opt/bin/x".
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string installedDataFolder(const std::string& executableFolder) {
    return dataFolderJoined(executableFolder, "../share/vantor");
}

std::string dataFolderOf(const std::string& executableFolder, const std::string& name) {
    if (dataFileExists(dataFolderJoined(executableFolder, name)))
        return executableFolder;
    const std::string installed = installedDataFolder(executableFolder);
    if (dataFileExists(dataFolderJoined(installed, name)))
        return installed;
    return executableFolder;
}

std::string dataFilePath(const std::string& name) {
    return dataFolderJoined(dataFolderOf(executableFolder(), name), name);
}

}  // namespace VNT
