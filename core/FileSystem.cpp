#include "core/FileSystem.h"

#include "platform/win/KnownFolders.h"

namespace VNT {

namespace {

// Appends "/" and a folder name to path, making the folder when asked.
bool appendFolder(std::string& path, const char* folder, bool create) {
    path += "/";
    path += folder;
    return !create || win::CreateDirectory(path);
}

}  // namespace

FileSystem::IntegrityLevel FileSystem::getIntegrityLevel() {
    const unsigned rid = win::GetProcessIntegrityRid();
    if (rid == 0)
        return Undetermined;
    if (rid < win::SECURITY_MANDATORY_MEDIUM_RID)
        return Low;
    if (rid < win::SECURITY_MANDATORY_HIGH_RID)
        return Medium;
    return High;
}

std::string FileSystem::getUserDirectory(bool create, const char* subfolder) {
    const IntegrityLevel level = getIntegrityLevel();
    std::string path;
    if (level != Undetermined &&
        win::SHGetKnownFolderPath(level == Low ? win::KnownFolder::LocalAppDataLow : win::KnownFolder::LocalAppData,
                                  create, path)) {
        path += "/Vantor/";
        if (create && !win::CreateDirectory(path))
            return std::string();
        if (subfolder && *subfolder) {
            path += subfolder;
            if (create && !win::CreateDirectory(path))
                return std::string();
        }
        if (path.back() != '/')
            path += '/';
        return path;
    }
    // Without the per-user local folder: the roaming folder, else the
    // all-users one.
    for (win::KnownFolder folder : {win::KnownFolder::RoamingAppData, win::KnownFolder::CommonAppData}) {
        if (win::SHGetKnownFolderPath(folder, create, path) && appendFolder(path, "Vantor", create) &&
            (!subfolder || !*subfolder || appendFolder(path, subfolder, create)))
            return path + "/";
    }
    return std::string();
}

std::string FileSystem::getCacheDirectory(bool create) {
    std::string path;
    if (getIntegrityLevel() == Low && win::SHGetKnownFolderPath(win::KnownFolder::InternetCache, true, path)) {
        path += "/Vantor/";
        if (create && !win::CreateDirectory(path))
            return std::string();
        return path;
    }
    // Otherwise the product's folder in the per-user cache home: downloaded
    // content may be thrown away at any time.
    if (win::SHGetKnownFolderPath(win::KnownFolder::InternetCache, create, path) &&
        appendFolder(path, "Vantor", create) && appendFolder(path, "Cache", create))
        return path;
    return std::string();
}

}  // namespace VNT
