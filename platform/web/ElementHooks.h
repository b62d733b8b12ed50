// The page scripts behind the program's DOM calls on its web views: hook
// the change event of an input element (by name or id), unhook it, set its
// value, replace the body's markup. A hooked element reports each change
// on the view's element channel as "HOOK:VALUE"; the view hands it on as
// WebViewEvents::elementChange. Every text goes into a script as a JSON
// literal, so nothing a caller passes can end the literal early.
#pragma once

#include <string>

namespace web {

// What the hook script answered.
struct HookAnswer {
    enum class Kind { Hooked, Missing, NotInput, NoChannel, Unreadable };
    Kind kind = Kind::Unreadable;
    int hook = 0;  // for Hooked: the element's hook number
};

// Hooks the input element whose name or id is `id` under the number
// `fresh`; an element hooked before keeps its number. Several elements
// with the name are a collection, not an input element.
std::string hookInputScript(const std::string& id, int fresh);
HookAnswer parseHookAnswer(const std::string& json);
// Removes hook `hook` (its listener and its mark on the element).
std::string unhookInputScript(int hook);
// Sets the value of the element hooked as `hook`; nothing when none is.
std::string setInputValueScript(int hook, const std::string& text);
// Replaces the body's markup: answers "ok", or "nobody" without a body.
std::string setBodyScript(const std::string& html);

// The channel's message "HOOK:VALUE"; false for anything else.
bool parseElementChange(const std::string& message, int* hook, std::string* value);

}  // namespace web
