// The content provider: turns content addresses into bytes. This header
// holds its process-wide asset folder, the local folder that "vntasset://"
// addresses point into.
#pragma once

#include <iosfwd>
#include <string>

namespace VNT {

class ContentId;
class Name;

class ContentProvider {
public:
    // A copy of the asset folder: empty, or an absolute folder path ending
    // with "/". The first call of this or of setAssetFolder in the process
    // sets the default: the common application-data folder followed by
    // "Vantor/content/" (a warning and an empty folder when that folder is
    // unknown).
    static std::string assetFolder();

    // The path of a content name below the asset folder. The name may use
    // "\" as separator and any letter case, as content names made on
    // Windows do: separators become "/", and each part that does not exist
    // as written is matched to an existing entry that differs only in case.
    static std::string assetFile(const std::string& name);

    // Replaces the asset folder with an absolute path of an existing folder,
    // stored with a final "/". Throws std::runtime_error "The path '%s' is a
    // relative path" or "The path '%s' does not exist"; the previous folder
    // then stays in force.
    static void setAssetFolder(const std::string& path);

    // Keeps the whole stream, hashed and copied from its first byte, in the
    // content cache folder as a file named by its MD5 digest text, and
    // returns the address: that digest text with the mime type. An existing
    // file of that name is left untouched. The file is written under a
    // temporary name and renamed when complete, so a failed write never
    // leaves a truncated file under the digest; a failure is printed as an
    // error and the address is returned all the same.
    static ContentId storeHashedContent(std::istream& stream, const Name& mimeType);
};

}  // namespace VNT
