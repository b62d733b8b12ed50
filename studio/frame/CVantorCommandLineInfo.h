// The program's command line: the framework's standard switches (a file to
// open, /Embedding, /Automation, /Regserver, /Unregserver, printing) plus
// No3D, Browser, BaseUrl URL and Script TEXT (repeatable), each written
// with a leading minus or slash in any capitalisation. The value after
// BaseUrl or Script is taken as it comes, even when it starts with a minus
// or a slash (which the framework has already removed), and never becomes
// the file name. An absolute path (a slash, then a name with more slashes)
// is a file name, not a switch.
#pragma once

#include "platform/mfc/window/CCommandLineInfo.h"

#include <string>
#include <vector>

namespace VNT {

class CVantorCommandLineInfo : public win::CCommandLineInfo {
public:
    // Writes the whole command line (the program name first, single blanks
    // between the arguments) to the log as an info line, when there is one.
    CVantorCommandLineInfo();

    void ParseParam(const char* param, win::BOOL flag, win::BOOL last) override;

    bool browser() const { return m_bBrowser; }
    bool no3D() const { return m_bNo3D; }
    void setNo3D() { m_bNo3D = true; }
    const std::vector<std::string>& scripts() const { return m_scripts; }

private:
    bool m_bBaseUrlPending = false;
    bool m_bScriptPending = false;
    bool m_bBrowser = false;
    bool m_bNo3D = false;
    std::vector<std::string> m_scripts;
    // The next argument's place in the process's command line (the program
    // name is 0).
    std::size_t m_nextArgument = 1;
};

}  // namespace VNT
