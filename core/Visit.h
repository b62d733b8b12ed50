// The visit service "Visit" of a data model: a script that sets up a visit
// to a place names the url the place is uploaded to when the studio
// document closes, and a url pinged at a fixed interval for as long as the
// visit lasts, from a thread "vnt_visit" of its own.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Service.h"

#include <memory>
#include <string>

namespace VNT {

class worker_thread;

extern const char sVisit[];

class Visit : public DescribedCreatable<Visit, Instance, sVisit>, public Service {
public:
    // Declares the class, its reflected functions and its creator.
    static void registerClass();

    Visit();
    ~Visit() override;

    // "NoVisit" means there is no visit; an empty url lets the document
    // close without asking to save.
    void setUploadUrl(const std::string& url) { uploadUrl = url; }
    const std::string& getUploadUrl() const { return uploadUrl; }

    // Starts pinging the url every interval seconds (back to back for 0 or
    // less), replacing the pinger before; an empty url stops pinging.
    void setPing(const std::string& pingUrl, int interval);

    // The pinger's work: one GET of the url, its answer and any failure
    // dropped, then the interval's sleep.
    static int pingOnce(const std::string& pingUrl, int interval);

private:
    std::string uploadUrl;
    std::unique_ptr<worker_thread> pinger;
};

}  // namespace VNT
