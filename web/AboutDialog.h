// The about box: a web dialog on the program's about page (resource 118),
// filled once the page has loaded with the program's version, a
// description of the system and the OpenGL driver's texts. Before any
// OpenGL context exists the page's "glInfo" block is hidden. Its OK button
// ends the dialog with OK.
#pragma once

#include "web/DHtmlDialog.h"

#include <functional>
#include <string>

namespace VNT {

constexpr win::UINT kAboutDialogTemplate = 117;
constexpr int kAboutPage = 118;

// What the about page shows; the shell gathers it (the layers below know
// the version block, the system and the drawing layer).
struct AboutFacts {
    std::string version;
    std::string systemInfo;
    // False before any OpenGL context: the GL lines are hidden.
    bool hasGl = false;
    std::string glVersion;
    std::string driverVersion;
    std::string vendor;
    std::string renderer;
};

// The script that writes the facts into the page's elements "Version",
// "systemInfo", "glVersion", "driverVersion", "vendor" and "renderer" (as
// text, never markup), hides "glInfo" without GL, and makes "ButtonOK"
// answer 1 and close the page. Missing elements are skipped.
std::string aboutPageScript(const AboutFacts& facts);

class CAboutVantorDialog : public CVantorDHtmlDialog {
public:
    // `facts` is asked each time the page has loaded.
    CAboutVantorDialog(std::function<AboutFacts()> facts, win::CWnd* parent);

protected:
    void OnDocumentComplete(const std::string& url) override;

private:
    std::function<AboutFacts()> facts_;
};

}  // namespace VNT
