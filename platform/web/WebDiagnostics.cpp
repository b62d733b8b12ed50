/*
 * Answers two text topics about the open web views: one lists them line by line, the other runs a
 * script in one of them. Each function first tests whether the topic is its own and returns false
 * if not, so a caller can offer the topic elsewhere.
 */
#include "platform/web/WebDiagnostics.h"

#include "platform/web/WebView.h"

#include <cstdio>
#include <cstdlib>

namespace web {

// Bytes of 0x80 and up pass unchanged, and a tab becomes \x09.
std::string quoteWebText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool describeWebTopic(const std::string& topic, std::vector<std::string>* lines, std::string*, bool* handled) {
    *handled = topic == "web";
    if (!*handled)
        return false;
    for (WebView* v : liveWebViews())
        lines->push_back("web " + std::to_string(v->id()) + " uri=" + quoteWebText(v->uri()) +
                         " title=" + quoteWebText(v->title()) + " busy=" + (v->busy() ? "1" : "0") +
                         " state=" + quoteWebText(v->state()));
    return true;
}

bool evaluateWebTopic(const std::string& topic, std::function<void(bool ok, const std::string& text)> answer) {
    const std::string prefix = "web-eval\n";
    if (topic.compare(0, prefix.size(), prefix) != 0)
        return false;
    // The search starts past the prefix, which ends in a newline itself. Only this next newline
    // divides, so the script may span several lines.
    const std::size_t cut = topic.find('\n', prefix.size());
    if (cut == std::string::npos) {
        answer(false, "web-eval takes a view and a script");
        return true;
    }
    const std::string id = topic.substr(prefix.size(), cut - prefix.size());
    char* end = nullptr;
    const long number = std::strtol(id.c_str(), &end, 10);
    // An empty id needs its own test, because strtol would read it as 0 with nothing left over.
    WebView* view = end && *end == '\0' && !id.empty() ? findWebView(static_cast<int>(number)) : nullptr;
    if (!view) {
        answer(false, "no web view " + id);
        return true;
    }
    view->evaluate(topic.substr(cut + 1), std::move(answer));
    return true;
}

}  // namespace web
