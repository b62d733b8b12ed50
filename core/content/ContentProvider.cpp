/*
 * Finds the bytes or the local file of a content id, looking in the memory cache, then the asset
 * folder or the hashed cache folder, and last on the web. The public calls go through request and
 * differ in what a miss does: download now, queue for the worker thread, or give up. The worker
 * takes queued downloads from the front, fills the memory cache and then answers the callbacks.
 * cacheMutex guards the cache entries and requestMutex the queue and the list of failures; no
 * function here holds both at once.
 */
#include "core/content/ContentProvider.h"

#include "core/content/ContentCacheFolder.h"
#include "core/content/ContentId.h"
#include "core/content/ContentPath.h"
#include "core/content/MD5Hasher.h"
#include "core/http/Http.h"
#include "core/Name.h"
#include "core/StandardOut.h"
#include "core/worker_thread.h"
#include "core/xml/SerializerV2.h"
#include "platform/win/KnownFolders.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace VNT {

const char sContentProvider[] = "ContentProvider";

namespace {

// Start-up sets the folder before content is requested; the lock only keeps
// a late change from tearing a concurrent read.
std::mutex assetFolderMutex;
// Either empty or ending with "/", so that a relative name can be appended directly.
std::string assetFolderPath;
std::once_flag defaultOnce;

void setDefaultAssetFolder() {
    std::string common;
    // A failure leaves the path empty, which resolveContentPath takes as the current directory.
    // call_once counts this as done, so the lookup is not repeated.
    if (!win::SHGetKnownFolderPath(win::KnownFolder::CommonAppData, false, common)) {
        StandardOut::singleton()->print(MessageType::Warning, "Failed to get asset folder from registry");
        return;
    }
    if (common.back() != '/')
        common += '/';
    std::lock_guard<std::mutex> lock(assetFolderMutex);
    assetFolderPath = common + "Vantor/content/";
}

// Threads that arrive during the first call wait in call_once until the default is in place.
void ensureDefault() { std::call_once(defaultOnce, setDefaultAssetFolder); }

}  // namespace

std::string ContentProvider::assetFolder() {
    ensureDefault();
    std::lock_guard<std::mutex> lock(assetFolderMutex);
    return assetFolderPath;
}

std::string ContentProvider::assetFile(const std::string& name) { return resolveContentPath(assetFolder(), name); }

void ContentProvider::setAssetFolder(const std::string& path) {
    // The default must never overwrite a folder set here.
    ensureDefault();
    StandardOut::singleton()->print(MessageType::Info, "setAssetFolder %s", path.c_str());
    // The folder must be absolute and must exist. Both checks come before the assignment, so a
    // refused path leaves the folder in force unchanged.
    if (path.empty() || path[0] != '/')
        throw std::runtime_error("The path '" + path + "' is a relative path");
    std::error_code error;
    if (!std::filesystem::is_directory(path, error))
        throw std::runtime_error("The path '" + path + "' does not exist");
    std::lock_guard<std::mutex> lock(assetFolderMutex);
    assetFolderPath = path.back() == '/' ? path : path + '/';
}

namespace {

bool fileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The stream from its first byte, up to one byte past the content cache's
// bound: what is longer is not stored, and never held whole.
std::string boundedBytes(std::istream& stream) {
    // The extra byte lets the store see that the content is too large: with a bound of 100, a
    // stream of 250 bytes yields 101, and 101 is refused.
    const std::uint64_t most = ContentCacheFolder::bound() + 1;
    // A read that ran into the end leaves the fail bit set, and seekg does nothing while it is.
    stream.clear();
    stream.seekg(0);
    std::string bytes;
    char block[65536];
    while (bytes.size() < most) {
        stream.read(block, static_cast<std::streamsize>(std::min<std::uint64_t>(sizeof block, most - bytes.size())));
        // The last block usually falls short and sets the fail bit, yet gcount still tells its
        // bytes. The read after it yields 0 and ends the loop.
        const std::streamsize n = stream.gcount();
        if (n <= 0)
            break;
        bytes.append(block, static_cast<std::size_t>(n));
    }
    return bytes;
}

}  // namespace

// The id is returned even when nothing could be stored, so a caller that needs the file has to
// look it up afterwards, as ensureLocalFile does.
ContentId ContentProvider::storeHashedContent(std::istream& stream, const Name& mimeType) {
    std::unique_ptr<MD5Hasher> hasher(MD5Hasher::create());
    hasher->addStream(stream);
    const ContentId id(hasher->digest(), mimeType);
    // The same content is one file, whichever place or download brings it.
    if (ContentCacheFolder::find(id.toString()).empty())
        ContentCacheFolder::store(id.toString(), boundedBytes(stream));
    return id;
}

// Accepts only relative paths without a ".." part. Whole parts are compared, so "a/../b" is
// refused while "a..b/c" passes; both kinds of slash separate parts.
bool ContentProvider::isSafeAssetPath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path[0] == '\\')
        return false;
    if (path.size() >= 2 && path[1] == ':')
        return false;  // a drive letter
    std::size_t start = 0;
    // start may equal the size, as after the slash of "a/", where the last part is empty. The step
    // past that part makes start larger than the size and ends the loop.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool ContentProvider::isCacheId(const std::string& id) { return ContentCacheFolder::isCacheName(id); }

// A hit also marks the file as used, which puts off its removal when the folder is trimmed.
std::string ContentProvider::findHashedFile(const std::string& id) { return ContentCacheFolder::find(id); }

// Empties the folder on disk only; the entries a provider holds in memory are not touched.
void ContentProvider::clearFileCache() { ContentCacheFolder::clear(); }

// The service.

ContentProvider::ContentProvider() {
    setName("ContentProvider");
    // The thread works on a bare this, so it must have ended before the members go; the destructor
    // joins it for that reason.
    worker.reset(
        new worker_thread([this] { return static_cast<worker_thread::work_result>(processRequest()); }, "vnt_content"));
}

ContentProvider::~ContentProvider() {
    // A download under way finishes before the provider goes.
    worker->join();
    worker.reset();
}

std::shared_ptr<ContentProvider::CacheEntry> ContentProvider::storeFile(const std::string& id,
                                                                        const std::string& path) {
    std::lock_guard<std::mutex> lock(cacheMutex);
    // Another thread may have filled this slot since the caller looked. Its entry is kept and only
    // gains the path, so pointers already handed out stay current.
    std::shared_ptr<CacheEntry>& entry = cache[id];
    if (!entry)
        entry = std::make_shared<CacheEntry>();
    entry->file = std::make_shared<const std::string>(path);
    return entry;
}

// A returned entry has its data or its file set. Null means that the content is not at hand now:
// in Async mode it may be on its way, and only Sync lets a download error out as an exception.
std::shared_ptr<ContentProvider::CacheEntry> ContentProvider::request(const ContentId& id, RequestMode mode,
                                                                      const Callback* callback) {
    const std::string& text = id.toString();
    if (text.empty())
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        auto it = cache.find(text);
        if (it != cache.end())
            return it->second;
    }
    if (id.isAsset()) {
        const std::string relative = text.substr(11);
        if (!isSafeAssetPath(relative))
            return nullptr;
        const std::string path = assetFile(relative);
        // A file that is not there leaves no entry behind, so one added later is found by the next
        // request.
        return fileExists(path) ? storeFile(text, path) : nullptr;
    }
    // A text that is not 32 hexadecimal digits is turned down before the disk is touched, so web
    // addresses pass through here cheaply.
    const std::string hashed = findHashedFile(text);
    if (!hashed.empty())
        return storeFile(text, hashed);
    if (!id.isHttp() || mode == CacheOnly)
        return nullptr;
    if (mode == Async) {
        std::lock_guard<std::recursive_mutex> lock(requestMutex);
        // Takes requestMutex a second time on this thread, which is why the mutex is recursive.
        if (!hasRecentlyFailed(text)) {
            // One download serves all who ask for the same id: a later caller only adds its
            // callback to the waiting request.
            auto pending = std::find_if(pendingRequests.begin(), pendingRequests.end(),
                                        [&text](const Request& r) { return r.id.toString() == text; });
            if (pending == pendingRequests.end())
                pending = pendingRequests.insert(pendingRequests.end(), Request{id, {}});
            if (callback && *callback)
                pending->callbacks.push_back(*callback);
        }
        worker->wake();
        return nullptr;
    }
    auto data = std::make_shared<std::string>();
    try {
        // No lock is held during the download, so other threads can go on using the cache.
        Http(text).get(*data);
    } catch (const std::exception&) {
        // Makes Async requests for this id hold off for a while. A Sync request does not consult
        // the list and tries again.
        addFailure(text);
        throw;
    }
    std::lock_guard<std::mutex> lock(cacheMutex);
    std::shared_ptr<CacheEntry>& entry = cache[text];
    if (!entry)
        entry = std::make_shared<CacheEntry>();
    entry->data = std::move(data);
    return entry;
}

void ContentProvider::addFailure(const std::string& id) {
    std::lock_guard<std::recursive_mutex> lock(requestMutex);
    // New failures go to the front with the same span added, so expiry times fall from front to
    // back as long as the clock runs forward. hasRecentlyFailed relies on this order.
    failedRequests.push_front(
        FailedRequest{id, std::chrono::system_clock::now() + std::chrono::seconds(failureSeconds)});
}

bool ContentProvider::hasRecentlyFailed(const std::string& id) {
    std::lock_guard<std::recursive_mutex> lock(requestMutex);
    const auto now = std::chrono::system_clock::now();
    for (auto it = failedRequests.begin(); it != failedRequests.end(); ++it) {
        if (it->expiry <= now) {
            // Everything behind an expired entry is older still. At time 100, with expiries 130,
            // 110, 95 and 90, the first two are compared and the last two erased.
            failedRequests.erase(it, failedRequests.end());
            return false;
        }
        if (it->id == id)
            return true;
    }
    return false;
}

int ContentProvider::processRequest() {
    Request current;
    {
        std::lock_guard<std::recursive_mutex> lock(requestMutex);
        if (pendingRequests.empty())
            return worker_thread::done;
        // Copied, not removed: while the download runs, the request stays in the queue so that
        // others asking for the same id can join it.
        current = pendingRequests.front();
    }
    const std::string& text = current.id.toString();
    auto data = std::make_shared<std::string>();
    RequestResult result = Succeeded;
    try {
        Http(text).get(*data);
    } catch (const std::exception& e) {
        result = Failed;
        // Drops whatever part of the answer arrived before the failure, so the callbacks get an
        // empty stream.
        data = std::make_shared<std::string>();
        // Recorded before the request leaves the queue; otherwise a caller asking in between would
        // queue the same download again.
        addFailure(text);
        StandardOut::singleton()->print(MessageType::Error, "Content failed for %s because %s", text.c_str(), e.what());
    }
    if (result == Succeeded) {
        std::lock_guard<std::mutex> lock(cacheMutex);
        std::shared_ptr<CacheEntry>& entry = cache[text];
        if (!entry)
            entry = std::make_shared<CacheEntry>();
        entry->data = data;
    }
    {
        // Requests that joined while the download ran are answered too; a
        // request arriving from now on finds the content in the cache or
        // queues a request of its own.
        std::lock_guard<std::recursive_mutex> lock(requestMutex);
        if (!pendingRequests.empty() && pendingRequests.front().id.toString() == text) {
            // Replaces the copy taken at the start, which lacks the callbacks added since.
            current.callbacks = std::move(pendingRequests.front().callbacks);
            pendingRequests.pop_front();
        }
    }
    // Runs on the worker thread with no lock held, so a callback may itself request content. A
    // slow one delays the downloads behind it.
    for (const Callback& callback : current.callbacks)
        dispatchCallback(callback, result, data);
    return worker_thread::more;
}

void ContentProvider::dispatchCallback(const Callback& callback, RequestResult result,
                                       const std::shared_ptr<const std::string>& data) {
    // Each callback reads a stream of its own from the start; it is gone once the callback
    // returns.
    std::istringstream stream(data ? *data : std::string());
    try {
        callback(result, &stream);
    } catch (const std::exception& e) {
        StandardOut::singleton()->print(MessageType::Error, "ContentProvider callback exception: %s", e.what());
    }
}

// Gives an entry that holds only bytes a file in the cache folder. False when those bytes could
// not be kept there, for instance because they exceed the bound.
bool ContentProvider::ensureLocalFile(const std::shared_ptr<CacheEntry>& entry) {
    CacheEntry copy;
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        // Copies just the shared pointers, so that hashing and writing below need no lock.
        copy = *entry;
    }
    if (copy.file)
        return true;
    if (!copy.data)
        return false;
    std::istringstream stream(*copy.data);
    const ContentId stored = storeHashedContent(stream, Name::getNullName());
    const std::string path = findHashedFile(stored.toString());
    if (path.empty())
        return false;
    std::lock_guard<std::mutex> lock(cacheMutex);
    entry->file = std::make_shared<const std::string>(path);
    return true;
}

std::unique_ptr<std::istream> ContentProvider::getContent(const ContentId& id) {
    std::shared_ptr<CacheEntry> entry = request(id, Sync);
    if (!entry)
        throw std::runtime_error("Unable to load " + id.toString());
    CacheEntry copy;
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        copy = *entry;
    }
    if (copy.data)
        return std::unique_ptr<std::istream>(new std::istringstream(*copy.data));
    // Without data the entry has a file, as request promises. That file may have been trimmed from
    // the cache folder since, hence the check after opening.
    std::unique_ptr<std::ifstream> file(new std::ifstream(*copy.file, std::ios::binary));
    if (!*file)
        throw std::runtime_error("Unable to load " + id.toString());
    return file;
}

std::string ContentProvider::getFile(const ContentId& id) {
    std::shared_ptr<CacheEntry> entry = request(id, Sync);
    if (!entry || !ensureLocalFile(entry))
        throw std::runtime_error("Unable to load " + id.toString());
    std::lock_guard<std::mutex> lock(cacheMutex);
    return *entry->file;
}

// Null both while the download is queued and when the content cannot be had. A file is read once,
// under cacheMutex, and its bytes stay in the entry for later calls.
std::shared_ptr<const std::string> ContentProvider::getContentString(const ContentId& id) {
    std::shared_ptr<CacheEntry> entry = request(id, Async);
    if (!entry)
        return nullptr;
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (!entry->data && entry->file) {
        std::ifstream file(*entry->file, std::ios::binary);
        auto data = std::make_shared<std::string>();
        char block[4096];
        while (file) {
            file.read(block, sizeof block);
            data->append(block, static_cast<std::size_t>(file.gcount()));
        }
        entry->data = std::move(data);
    }
    return entry->data;
}

// Starts no download, but a file found on disk does enter the memory cache.
bool ContentProvider::hasContent(const ContentId& id) { return request(id, CacheOnly) != nullptr; }

ContentProvider::RequestResult ContentProvider::requestFile(const ContentId& id, std::string& filePath) {
    std::shared_ptr<CacheEntry> entry = request(id, Async);
    if (entry) {
        if (!ensureLocalFile(entry))
            return Failed;
        std::lock_guard<std::mutex> lock(cacheMutex);
        filePath = *entry->file;
        return Succeeded;
    }
    // Nothing at hand, yet no recent failure either: the request above has queued the download,
    // and the caller is to ask again.
    if (id.isHttp() && !hasRecentlyFailed(id.toString()))
        return Waiting;
    return Failed;
}

// Content at hand is answered on the calling thread before this returns; a queued download is
// answered later on the worker thread.
void ContentProvider::requestStream(const ContentId& id, const Callback& callback) {
    std::shared_ptr<CacheEntry> entry = request(id, Async, &callback);
    if (entry) {
        CacheEntry copy;
        {
            std::lock_guard<std::mutex> lock(cacheMutex);
            copy = *entry;
        }
        if (copy.data) {
            std::istringstream stream(*copy.data);
            callback(Succeeded, &stream);
        } else {
            std::ifstream stream(*copy.file, std::ios::binary);
            // A file that no longer opens is reported as Failed, still with a stream that is not
            // null.
            callback(stream ? Succeeded : Failed, &stream);
        }
        return;
    }
    // Nothing was queued: answer the caller now instead of never.
    if (!id.isHttp() || hasRecentlyFailed(id.toString())) {
        std::istringstream empty;
        callback(Failed, &empty);
    }
}

void ContentProvider::loadInstances(const ContentId& id, Instances& instances) {
    std::unique_ptr<std::istream> stream = getContent(id);
    SerializerV2::loadInstances(*stream, instances);
}

void ContentProvider::loadInstances(const ContentId& id, const InstancesCallback& completion) {
    // completion is captured by value because the callback may run long after this function has
    // returned.
    requestStream(id, [completion](RequestResult result, std::istream* stream) {
        auto instances = std::make_shared<Instances>();
        if (result == Succeeded) {
            try {
                SerializerV2::loadInstances(*stream, *instances);
            } catch (const std::exception& e) {
                StandardOut::singleton()->print(MessageType::Error, "ContentProvider callback exception: %s", e.what());
                result = Failed;
                // Drops the instances read before the error, so a failure hands over an empty
                // list, never a partial or null one.
                instances = std::make_shared<Instances>();
            }
        }
        completion(result, std::shared_ptr<const Instances>(std::move(instances)));
    });
}

ContentId ContentProvider::storeEmbeddedContent(const std::string& text, std::istream& stream, std::uint32_t size) {
    const ContentId id(text);
    // Known content, a name that may not become a file, or more than the
    // cache may hold: skipped.
    if (hasContent(id) || !isCacheId(text) || !ContentCacheFolder::fits(text, size)) {
        stream.clear();
        // Moves past the embedded bytes, so the caller's next read starts where it would after a
        // full read.
        stream.seekg(size, std::ios::cur);
        return id;
    }
    std::string bytes(size, '\0');
    stream.read(&bytes[0], static_cast<std::streamsize>(size));
    // A stream that ends early leaves fewer bytes than size, and the comparison of sizes below
    // then refuses them.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(stream.gcount(), 0)));
    // The name is the digest of the bytes, or the file would answer for
    // other content under a name that is not its own.
    std::unique_ptr<MD5Hasher> hasher(MD5Hasher::create());
    hasher->addData(bytes);
    const std::string digest = hasher->digest();
    // isCacheId has made sure of 32 characters in text, enough for the digest to be compared
    // against. Only text is lowered, so a name beginning "AB" matches a digest beginning "ab".
    const bool named = bytes.size() == size &&
                       std::equal(digest.begin(), digest.end(), text.begin(),
                                  [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    if (!named) {
        StandardOut::singleton()->print(MessageType::Warning,
                                        "Embedded content %s is not what its name says: not stored", text.c_str());
        return id;
    }
    ContentCacheFolder::store(text, bytes);
    return id;
}

}  // namespace VNT
