// The content provider: a service of a data model that turns content
// addresses into bytes. It finds local content in the asset folder and in
// the content cache folder, downloads web content either at once on the
// caller's thread or queued to its own thread "vnt_content", keeps what it
// found or fetched in memory, and writes downloaded bytes into the content
// cache folder under their MD5 digest when a caller needs a file. Failed
// downloads are remembered for 300 seconds and not retried by queued
// requests in that time.
//
// Addresses come from place files, scripts and peers, so they are judged
// before any file is touched: a "vntasset://" path must be relative and may
// not contain a ".." part, and only a text of exactly 32 hexadecimal digits
// names a file of the content cache folder.
#pragma once

#include "core/content/ContentId.h"
#include "core/content/IContentProvider.h"
#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/reflection/Type.h"
#include "core/Service.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace VNT {

class Name;
class worker_thread;

extern const char sContentProvider[];

class ContentProvider : public DescribedNonCreatable<ContentProvider, Instance, sContentProvider>,
                        public Service,
                        public IContentProvider {
public:
    enum RequestResult { Waiting = 0, Succeeded = 1, Failed = 2 };
    enum RequestMode { CacheOnly = 0, Async = 1, Sync = 2 };

    typedef std::function<void(RequestResult, std::istream*)> Callback;
    typedef std::function<void(RequestResult, std::shared_ptr<const Instances>)> InstancesCallback;

    struct Request {
        ContentId id;
        std::list<Callback> callbacks;
    };
    struct FailedRequest {
        std::string id;
        std::chrono::system_clock::time_point expiry;
    };
    struct CacheEntry {
        std::shared_ptr<const std::string> data;
        std::shared_ptr<const std::string> file;
    };

    ContentProvider();
    ~ContentProvider() override;

    // The content as a stream, downloaded now when needed. Throws
    // std::runtime_error "Unable to load %s" when it is not available; a
    // download failure throws its own error.
    std::unique_ptr<std::istream> getContent(const ContentId& id) override;
    // A local file holding the content; throws as getContent.
    std::string getFile(const ContentId& id);
    // The bytes when they are here; otherwise null, and a download has been
    // queued for a web address.
    std::shared_ptr<const std::string> getContentString(const ContentId& id);
    // Whether the content is available without a download.
    bool hasContent(const ContentId& id);
    // Succeeded with the file path, Waiting while a download is queued, or
    // Failed.
    RequestResult requestFile(const ContentId& id, std::string& filePath);
    // Calls back at once with Succeeded when the content is here; otherwise
    // queues the callback with a download, called later on the content
    // thread. An address that cannot be downloaded, or failed in the last
    // 300 seconds, is answered at once with Failed and an empty stream.
    void requestStream(const ContentId& id, const Callback& callback);

    // Reads the content as an instance document and appends the instances
    // of its root to the list.
    void loadInstances(const ContentId& id, Instances& instances);
    // The same without waiting: the completion gets the result and a new
    // list, empty after a failure, also when the document does not parse.
    void loadInstances(const ContentId& id, const InstancesCallback& completion);

    // Stores content of an instance file under its name, when that name is
    // the MD5 digest of its bytes (any other is printed and not stored).
    ContentId storeEmbeddedContent(const std::string& id, std::istream& stream, std::uint32_t size) override;

    // Deletes every file (not the subfolders) of the content cache folder.
    static void clearFileCache();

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
    // leaves a truncated file under the digest; the folder is held to its
    // bound (ContentCacheFolder). A failure, or content larger than the
    // bound, is printed and the address is returned all the same.
    static ContentId storeHashedContent(std::istream& stream, const Name& mimeType);

    // Whether a "vntasset://" path stays below the asset folder: relative,
    // and without a ".." part.
    static bool isSafeAssetPath(const std::string& path);
    // Whether a text can name a file of the content cache folder: exactly
    // 32 hexadecimal digits.
    static bool isCacheId(const std::string& id);

    // How long a failed download is remembered.
    static constexpr int failureSeconds = 300;

    // The core lookup: the address's entry, or null when the content is not
    // here now (a download has then been queued, or made, as the mode says).
    std::shared_ptr<CacheEntry> request(const ContentId& id, RequestMode mode, const Callback* callback = nullptr);

private:
    bool ensureLocalFile(const std::shared_ptr<CacheEntry>& entry);
    bool hasRecentlyFailed(const std::string& id);
    void addFailure(const std::string& id);
    int processRequest();
    static void dispatchCallback(const Callback& callback, RequestResult result,
                                 const std::shared_ptr<const std::string>& data);
    static std::string findHashedFile(const std::string& id);
    std::shared_ptr<CacheEntry> storeFile(const std::string& id, const std::string& path);

    std::recursive_mutex requestMutex;
    std::list<Request> pendingRequests;
    std::list<FailedRequest> failedRequests;
    std::mutex cacheMutex;
    std::map<std::string, std::shared_ptr<CacheEntry>> cache;
    std::unique_ptr<worker_thread> worker;
};

}  // namespace VNT
