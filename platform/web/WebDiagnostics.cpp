#include "platform/web/WebDiagnostics.h"

#include "platform/web/WebView.h"

#include <glib.h>

#include <cstdio>
#include <memory>
#include <cstdlib>

namespace web {

std::string quoteWebText(const std::string& text)
{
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

bool describeWebTopic(const std::string& topic, std::vector<std::string>* lines, std::string* error, bool* handled)
{
    *handled = false;
    if (topic == "web") {
        *handled = true;
        for (WebView* v : liveWebViews())
            lines->push_back("web " + std::to_string(v->id()) + " uri=" + quoteWebText(v->uri()) +
                             " title=" + quoteWebText(v->title()) + " busy=" + (v->busy() ? "1" : "0") +
                             " state=" + quoteWebText(v->state()));
        return true;
    }
    const std::string prefix = "web-eval\n";
    if (topic.compare(0, prefix.size(), prefix) != 0)
        return false;
    *handled = true;
    const std::size_t cut = topic.find('\n', prefix.size());
    if (cut == std::string::npos) {
        *error = "web-eval takes a view and a script";
        return false;
    }
    const std::string id = topic.substr(prefix.size(), cut - prefix.size());
    char* end = nullptr;
    const long number = std::strtol(id.c_str(), &end, 10);
    WebView* view = end && *end == '\0' && !id.empty() ? findWebView(static_cast<int>(number)) : nullptr;
    if (!view) {
        *error = "no web view " + id;
        return false;
    }
    // One evaluation at a time: the wait below runs the UI thread's loop,
    // which may deliver another request.
    static bool evaluating = false;
    if (evaluating) {
        *error = "another web-eval is running";
        return false;
    }
    struct Answer {
        bool done = false;
        bool ok = false;
        std::string text;
    };
    auto answer = std::make_shared<Answer>();
    view->evaluate(topic.substr(cut + 1), [answer](bool ok, const std::string& text) {
        answer->done = true;
        answer->ok = ok;
        answer->text = text;
    });
    // The page answers through the UI thread's main context.
    evaluating = true;
    const gint64 until = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!answer->done && g_get_monotonic_time() < until)
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(1000);
    evaluating = false;
    if (!answer->done) {
        *error = "the page did not answer";
        return false;
    }
    if (!answer->ok) {
        *error = answer->text;
        return false;
    }
    lines->push_back(answer->text);
    return true;
}

}  // namespace web
