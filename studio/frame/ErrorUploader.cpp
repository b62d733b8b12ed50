#include "studio/frame/ErrorUploader.h"

#include "studio/frame/ErrorFiles.h"
#include "core/StandardOut.h"
#include "core/http/Http.h"
#include "core/worker_thread.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace VNT {

namespace {

// A file name as a query value: letters, digits, "-._~/" as they are, every
// other byte (the blank in a dump's name among them) as %XX, so that the
// request line stays well-formed.
std::string queryValue(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.' ||
            u == '_' || u == '~' || u == '/') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 0xf]);
        }
    }
    return out;
}

}  // namespace

ErrorUploader::ErrorUploader() : data(std::make_shared<Data>()) {
    std::shared_ptr<Data> shared = data;
    worker = std::make_unique<worker_thread>(
        [shared] { return uploadNextFile(*shared) ? worker_thread::more : worker_thread::done; }, "vnt_erroruploader");
}

ErrorUploader::~ErrorUploader() { worker->join(); }

void ErrorUploader::uploadErrorFiles(const std::string& logsFolder, const std::string& url) {
    const std::vector<std::string> files = collectCrashFiles(logsFolder);
    {
        std::lock_guard<std::recursive_mutex> lock(data->mutex);
        data->url = url;
        const std::size_t first = files.size() > kMostFiles ? files.size() - kMostFiles : 0;
        data->queue.insert(data->queue.end(), files.begin() + static_cast<std::ptrdiff_t>(first), files.end());
    }
    worker->wake();
}

bool ErrorUploader::isUploading() const {
    std::lock_guard<std::recursive_mutex> lock(data->mutex);
    return !data->queue.empty();
}

bool ErrorUploader::uploadNextFile(Data& data) {
    std::string path, url;
    {
        std::lock_guard<std::recursive_mutex> lock(data.mutex);
        if (data.queue.empty())
            return false;
        path = data.queue.front();
        url = data.url;
    }
    try {
        // The file's name only: where this machine keeps it (the user's
        // home folder among it) is nobody else's business.
        const std::size_t slash = path.rfind('/');
        Http request(url + "?filename=" + queryValue(slash == std::string::npos ? path : path.substr(slash + 1)));
        std::string response;
        std::ifstream file(path, std::ios::binary);
        const bool empty = !file || file.peek() == std::ifstream::traits_type::eof();
        if (empty) {
            std::istringstream placeholder("Empty!!!");
            request.post(placeholder, true, response);
        } else {
            file.clear();
            request.post(file, true, response);
        }
    } catch (const std::exception& e) {
        StandardOut::singleton()->print(MessageType::Error, "%s", e.what());
    }
    // Sent or failed, the file leaves the queue: it is not retried.
    std::lock_guard<std::recursive_mutex> lock(data.mutex);
    data.queue.pop_front();
    return true;
}

}  // namespace VNT
