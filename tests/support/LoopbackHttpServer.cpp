/*
 * Packs and unpacks whole gzip strings in memory, and writes the registry value that turns the
 * trust check off for the test process. trustLoopback must run before anything else makes a trust
 * check, or it can throw.
 */
#include "support/LoopbackHttpServer.h"

#include "core/http/Http.h"
#include "platform/win/Registry.h"
#include "support/Gunzip.h"
#include "support/TempFolder.h"

#include <zlib.h>

#include <mutex>
#include <optional>
#include <stdexcept>

namespace testing_support {

std::string gzipText(const std::string& text) {
    z_stream z{};
    // Adding 16 to the 15 window bits asks zlib for a gzip wrapper instead of its own.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // Sized for the worst case, so the single Z_FINISH call below can finish the stream.
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string gunzipText(const std::string& data) {
    std::optional<std::string> out = gunzip(data);
    if (!out)
        throw std::runtime_error("not a gzip stream");
    return *out;
}

void trustLoopback() {
    static std::once_flag once;
    std::call_once(once, [] {
        static TempFolder folder;
        ScopedEnv config("XDG_CONFIG_HOME", folder.path);
        win::HKEY key = nullptr;
        win::RegCreateKeyEx(win::HKEY_CURRENT_USER, "Software\\VANTOR Corporation\\Vantor", 0, nullptr, 0,
                            win::KEY_ALL_ACCESS, nullptr, &key, nullptr);
        const win::DWORD skip = 1;
        win::RegSetValueEx(key, "SkipTrustCheck", 0, win::REG_DWORD, reinterpret_cast<const win::BYTE*>(&skip),
                           sizeof skip);
        win::RegCloseKey(key);
        // Makes the first trust check happen here, while `config` is in scope.
        if (!VNT::Http::isTrusted("http://127.0.0.1/"))
            throw std::runtime_error("the trust check was read before the tests could switch it off");
    });
    // Outside the call_once, so each call selects the back end again.
    VNT::Http::setBackend(0);
}

}  // namespace testing_support
