// Feeds arbitrary text to the parser of the calls a page's window.external
// sends; whatever parses must encode back into answer scripts.
#include "platform/web/BridgeMessage.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 2 * web::kBridgeMessageMax)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::uint32_t number = 0;
    if (web::bridgeCallNumber(text, &number))
        web::bridgeRejectScript(number, text.substr(0, 16));
    if (auto call = web::parseBridgeCall(text, &error)) {
        for (const web::BridgeValue& v : call->args)
            web::bridgeResolveScript(call->call, v);
        web::bridgeRejectScript(call->call, call->member);
    }
    return 0;
}
