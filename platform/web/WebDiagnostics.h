// The diagnostics channel's web topics: "web" lists every web view as
// `web ID uri="URI" title="TITLE" busy=0|1 state=STATE`; "web-eval\nID\nSCRIPT"
// evaluates the script in that view and answers its value as JSON text
// (waiting on the UI thread, at most ten seconds).
#pragma once

#include <string>
#include <vector>

namespace web {

// False (with the reason) for a topic of another kind or a failed script;
// *handled tells whether the topic was one of these.
bool describeWebTopic(const std::string& topic, std::vector<std::string>* lines, std::string* error, bool* handled);

// A text quoted for one line: '"' and '\' escaped, control characters as \xHH.
std::string quoteWebText(const std::string& text);

}  // namespace web
