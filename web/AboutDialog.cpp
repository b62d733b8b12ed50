#include "web/AboutDialog.h"

#include "platform/web/BridgeMessage.h"

#include <utility>

namespace VNT {

std::string aboutPageScript(const AboutFacts& facts) {
    // Every text goes in as a JSON string literal and lands as text, so
    // nothing a driver answers can become markup or script.
    std::string script =
        "(function () {"
        " function put(id, text) { var e = document.getElementById(id); if (!e) return;"
        " if (e.tagName === 'TEXTAREA' || e.tagName === 'INPUT') e.value = text; else e.textContent = text; }";
    auto put = [&script](const char* id, const std::string& text) {
        script += " put('";
        script += id;
        script += "', " + web::jsonString(text) + ");";
    };
    put("Version", facts.version);
    put("systemInfo", facts.systemInfo);
    if (facts.hasGl) {
        put("glVersion", facts.glVersion);
        put("driverVersion", facts.driverVersion);
        put("vendor", facts.vendor);
        put("renderer", facts.renderer);
    } else {
        script += " var gl = document.getElementById('glInfo'); if (gl) gl.style.display = 'none';";
    }
    // OK answers 1 through the page's result element and closes the page.
    script += " var ok = document.getElementById('ButtonOK');"
              " if (ok) ok.onclick = function () { var r = document.getElementById('DialogResult');"
              " if (!r) { r = document.createElement('input'); r.type = 'hidden'; r.id = 'DialogResult';"
              " document.body.appendChild(r); } r.value = '1'; window.close(); };"
              " return true; })()";
    return script;
}

CAboutVantorDialog::CAboutVantorDialog(std::function<AboutFacts()> facts, win::CWnd* parent)
    : CVantorDHtmlDialog(kAboutDialogTemplate, kAboutPage, parent), facts_(std::move(facts)) {}

void CAboutVantorDialog::OnDocumentComplete(const std::string& url) {
    CVantorDHtmlDialog::OnDocumentComplete(url);
    if (webView())
        webView()->evaluate(aboutPageScript(facts_ ? facts_() : AboutFacts{}), nullptr);
}

}  // namespace VNT
