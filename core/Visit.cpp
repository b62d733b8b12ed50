#include "core/Visit.h"

#include "core/http/Http.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/worker_thread.h"

#include <chrono>
#include <exception>
#include <thread>

namespace VNT {

const char sVisit[] = "Visit";

void Visit::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    // The start scripts of the test games run as document scripts
    // (identity 1) and set the address; a place's own scripts may not.
    function<Visit, void(std::string)>([](Visit* v, std::string url) { v->setUploadUrl(url); }, "SetUploadUrl",
                                       {{"url"}}, 1);
    function<Visit, std::string()>([](Visit* v) { return v->getUploadUrl(); }, "GetUploadUrl", {}, 4);
    function<Visit, void(std::string, int)>([](Visit* v, std::string url, int interval) { v->setPing(url, interval); },
                                            "SetPing", {{"pingUrl"}, {"interval"}}, 4);
}

Visit::Visit() : uploadUrl("NoVisit") { setName("Visit"); }

Visit::~Visit() { pinger.reset(); }

void Visit::setPing(const std::string& pingUrl, int interval) {
    std::unique_ptr<worker_thread> next;
    if (!pingUrl.empty())
        next.reset(new worker_thread(
            [pingUrl, interval] { return static_cast<worker_thread::work_result>(pingOnce(pingUrl, interval)); },
            "vnt_visit"));
    // The pinger before is asked to stop and ends on its own.
    pinger = std::move(next);
}

int Visit::pingOnce(const std::string& pingUrl, int interval) {
    try {
        std::string response;
        Http(pingUrl).get(response);
    } catch (const std::exception&) {
        // A failed ping is not worth a message; the next one follows.
    }
    if (interval > 0)
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::seconds(interval));
    return worker_thread::more;
}

}  // namespace VNT
