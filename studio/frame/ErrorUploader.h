// Sends the error files of earlier runs to the web service, one file per
// request from a worker thread ("vnt_erroruploader"): each file's bytes
// gzip-compressed, or the text "Empty!!!" for an empty or unreadable file,
// POSTed to the target URL with "?filename=" and the file's full local path
// (percent-encoded where a URL needs it).
// The files stay in "archive/".
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace VNT {

class worker_thread;

class ErrorUploader {
public:
    // At most this many files are sent per upload: the last ones collected.
    static constexpr std::size_t kMostFiles = 12;

    ErrorUploader();
    // Stops the worker; a request in progress ends first.
    ~ErrorUploader();
    ErrorUploader(const ErrorUploader&) = delete;
    ErrorUploader& operator=(const ErrorUploader&) = delete;

    // Collects the error files of the logs folder into its archive and
    // queues the last kMostFiles of them for the URL; returns at once.
    void uploadErrorFiles(const std::string& logsFolder, const std::string& url);
    // Whether files are still waiting or being sent.
    bool isUploading() const;

private:
    struct Data {
        std::deque<std::string> queue;
        mutable std::recursive_mutex mutex;
        std::string url;
    };
    // Sends the first queued file; false when none was queued.
    static bool uploadNextFile(Data& data);

    std::shared_ptr<Data> data;
    std::unique_ptr<worker_thread> worker;
};

}  // namespace VNT
