/*
 * Builds the scripts that hook, set and unhook input elements, and reads back what the page
 * answers. The scripts share one table in the page, window.__vntHooks, made by whichever script
 * first needs it. A number goes in with hookInputScript, parseHookAnswer tells which number is in
 * force, and that number then serves the other scripts and marks each report parseElementChange
 * reads.
 */
#include "platform/web/ElementHooks.h"

#include "platform/web/BridgeMessage.h"

#include <cstdlib>

namespace web {

namespace {

// The page's table of hooked elements: number -> {element, listener}.
constexpr const char* kHooks =
    "(window.__vntHooks || (Object.defineProperty(window, '__vntHooks', { value: new Map() }), window.__vntHooks))";

}  // namespace

// The caller must pass a positive number that is not in use: the table would overwrite an entry
// under the same number, and both parsers refuse 0. The channel is tested before the listener is
// added, so "nochannel" leaves the element unmarked. The mark is configurable because unhooking
// deletes it.
std::string hookInputScript(const std::string& id, int fresh) {
    return std::string("(function (id, fresh) {"
                       "  var hooks = ") +
           kHooks +
           ";"
           // document.all reads as false in a condition, yet it is there.
           "  var item = document.all.namedItem(id);"
           "  if (!item) return 'missing';"
           "  if (!(item instanceof HTMLInputElement)) return 'notinput';"
           "  if (typeof item.__vntHook === 'number' && hooks.has(item.__vntHook)) return item.__vntHook;"
           "  var port = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vntElement;"
           "  if (!port) return 'nochannel';"
           "  var listener = function () { port.postMessage(fresh + ':' + item.value); };"
           "  item.addEventListener('change', listener);"
           "  Object.defineProperty(item, '__vntHook', { value: fresh, configurable: true });"
           "  hooks.set(fresh, { element: item, listener: listener });"
           "  return fresh;"
           "})(" +
           jsonString(id) + "," + std::to_string(fresh) + ")";
}

// The answer is JSON text, so the words are compared with their quotes on. Ten digits is the
// length of 2147483647, the largest number taken; 0, an empty answer or anything else stays
// Unreadable.
HookAnswer parseHookAnswer(const std::string& json) {
    HookAnswer answer;
    if (json == "\"missing\"")
        answer.kind = HookAnswer::Kind::Missing;
    else if (json == "\"notinput\"")
        answer.kind = HookAnswer::Kind::NotInput;
    else if (json == "\"nochannel\"")
        answer.kind = HookAnswer::Kind::NoChannel;
    else if (!json.empty() && json.size() <= 10 && json.find_first_not_of("0123456789") == std::string::npos) {
        const long n = std::strtol(json.c_str(), nullptr, 10);
        if (n > 0 && n <= 0x7fffffff) {
            answer.kind = HookAnswer::Kind::Hooked;
            answer.hook = static_cast<int>(n);
        }
    }
    return answer;
}

// The listener comes from the table because removeEventListener needs the same function object
// that was added. With the mark gone, the element can be hooked again under a new number.
std::string unhookInputScript(int hook) {
    return std::string("(function (n) {"
                       "  var hooks = ") +
           kHooks +
           ";"
           "  var h = hooks.get(n);"
           "  if (!h) return 0;"
           "  h.element.removeEventListener('change', h.listener);"
           "  delete h.element.__vntHook;"
           "  hooks.delete(n);"
           "  return 1;"
           "})(" +
           std::to_string(hook) + ")";
}

// Setting value from a script fires no change event, so this does not come back as a report.
std::string setInputValueScript(int hook, const std::string& text) {
    return std::string("(function (n, text) {"
                       "  var h = ") +
           kHooks +
           ".get(n);"
           "  if (h) h.element.value = text;"
           "  return 0;"
           "})(" +
           std::to_string(hook) + "," + jsonString(text) + ")";
}

// The hook table is not touched: inputs of the old body keep their entries until they are
// unhooked.
std::string setBodyScript(const std::string& html) {
    return "(function (html) {"
           "  if (!document.body) return 'nobody';"
           "  document.body.innerHTML = html;"
           "  return 'ok';"
           "})(" +
           jsonString(html) + ")";
}

// Everything before the first colon must be digits, while the value may hold colons itself:
// "12:a:b" gives 12 and "a:b", and "12:" gives an empty value. Either pointer may be null, and
// neither is written on failure.
bool parseElementChange(const std::string& message, int* hook, std::string* value) {
    const std::size_t colon = message.find(':');
    if (colon == 0 || colon == std::string::npos || colon > 10 || message.find_first_not_of("0123456789") != colon)
        return false;
    const long n = std::strtol(message.c_str(), nullptr, 10);
    if (n <= 0 || n > 0x7fffffff)
        return false;
    if (hook)
        *hook = static_cast<int>(n);
    if (value)
        *value = message.substr(colon + 1);
    return true;
}

}  // namespace web
