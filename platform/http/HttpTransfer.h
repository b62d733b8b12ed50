// Internal: what the HTTP library's module (CurlTransfer.cpp, built as
// libvantor_http.so and loaded the first time a request is made) gives
// InternetRequest. A program that never speaks HTTP maps none of the
// library's many dependencies (TLS, Kerberos, LDAP, SSH, ...).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace win {

// One request's input. The callbacks take the bytes of one header line or
// of a piece of the body; they answer the count taken, and any other count
// ends the transfer with an error.
struct HttpTransferRequest {
    const std::string* agent = nullptr;
    const std::string* verb = nullptr;
    const std::string* url = nullptr;
    const std::vector<std::string>* headers = nullptr;  // lines without "\r\n"
    const std::string* body = nullptr;                  // sent for a POST
    long connectSeconds = 0;
    long transferSeconds = 0;
    std::size_t (*onHeader)(const char* data, std::size_t size, void* user) = nullptr;
    std::size_t (*onBody)(const char* data, std::size_t size, void* user) = nullptr;
    void* user = nullptr;
};

struct HttpTransferModule {
    // A transfer handle, kept for every send of one request; null when
    // none can be made.
    void* (*open)();
    void (*close)(void* handle);
    // Sends the request and reads the response through the callbacks;
    // true with the final status code, or false with the reason in *error.
    bool (*perform)(void* handle, const HttpTransferRequest& request, int* status, std::string* error);
};

// The module's entry point, by this name.
using HttpTransferModuleEntry = const HttpTransferModule* (*)();
constexpr const char* kHttpTransferModuleEntry = "vantorHttpModule";

// The transfer of the program's module `name` (libvantor_NAME.so, found as
// programModuleEntry finds it), loaded now; null when it cannot be loaded,
// with "the HTTP library could not be loaded: REASON" in *error, which a
// request then fails with. InternetRequest loads module "http" once.
const HttpTransferModule* loadHttpTransferModule(const std::string& name, std::string* error);

}  // namespace win
