// Feeds arbitrary text to the readers of what a page sends back about its
// hooked input elements: the change messages and the hook script's answer.
// Whatever parses must name a positive hook.
#include "platform/web/BridgeMessage.h"
#include "platform/web/ElementHooks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 2 * web::kBridgeMessageMax)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    int hook = 0;
    std::string value;
    if (web::parseElementChange(text, &hook, &value)) {
        if (hook <= 0 || value.size() >= text.size())
            std::abort();
        web::setInputValueScript(hook, value);
    }
    const web::HookAnswer answer = web::parseHookAnswer(text);
    if (answer.kind == web::HookAnswer::Kind::Hooked && answer.hook <= 0)
        std::abort();
    return 0;
}
