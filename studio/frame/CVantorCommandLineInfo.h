// The studio's part of the program's switches (ProgramSwitches.h) in the
// framework's form: the document to open, the registration switches and
// the embedding and automation flags, with the studio's own No3D, Browser
// and Script texts.
#pragma once

#include "platform/mfc/window/CCommandLineInfo.h"

#include <string>
#include <vector>

namespace VNT {

struct ProgramSwitches;

class CVantorCommandLineInfo : public win::CCommandLineInfo {
public:
    // Also writes the whole command line (the program name first, single
    // blanks between the arguments) to the log as an info line, when there
    // is one.
    explicit CVantorCommandLineInfo(const ProgramSwitches& switches);

    bool browser() const { return m_bBrowser; }
    bool no3D() const { return m_bNo3D; }
    void setNo3D() { m_bNo3D = true; }
    const std::vector<std::string>& scripts() const { return m_scripts; }

private:
    bool m_bBrowser = false;
    bool m_bNo3D = false;
    std::vector<std::string> m_scripts;
};

}  // namespace VNT
