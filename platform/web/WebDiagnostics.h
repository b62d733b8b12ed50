// The diagnostics channel's web topics: "web" lists every web view as
// `web ID uri="URI" title="TITLE" busy=0|1 state=STATE`; "web-eval\nID\nSCRIPT"
// evaluates the script in that view after the view's earlier scripts and
// answers its value as JSON text once it has run (the UI thread goes on
// meanwhile).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace web {

// "web": false for a topic of another kind (*handled false then).
bool describeWebTopic(const std::string& topic, std::vector<std::string>* lines, std::string* error, bool* handled);

// "web-eval": false for a topic of another kind. Otherwise `answer` is
// called once, with the value or the error: at once for a bad topic or a
// missing view, else when the page has run the script. A view closed first
// drops its waiting scripts without an answer.
bool evaluateWebTopic(const std::string& topic, std::function<void(bool ok, const std::string& text)> answer);

// A text quoted for one line: '"' and '\' escaped, control characters as \xHH.
std::string quoteWebText(const std::string& text);

}  // namespace web
