/*
 * Turns the studio's command line into fields, one parameter at a time. BaseUrl and Script take
 * their value from the parameter after them, so a pending flag carries over from one ParseParam
 * call to the next. What is not known here goes to the base class.
 */
#include "app/studio/CVantorCommandLineInfo.h"

#include "app/studio/BaseUrl.h"
#include "core/StandardOut.h"
#include "platform/win/CommandLine.h"

#include <strings.h>

namespace VNT {

CVantorCommandLineInfo::CVantorCommandLineInfo() {
    const std::vector<std::string>& arguments = win::GetCommandLineArguments();
    // The first argument is the program itself, so a bare start prints nothing.
    if (arguments.size() < 2)
        return;
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty())
            line += ' ';
        line += argument;
    }
    StandardOut::singleton()->print(MessageType::Info, "%s", line.c_str());
}

void CVantorCommandLineInfo::ParseParam(const char* param, win::BOOL flag, win::BOOL last) {
    // Pending values come before the flag test: for "-Script a.lua -No3D", the first call sets
    // m_bScriptPending, the second stores "a.lua" and the third sets m_bNo3D.
    if (m_bBaseUrlPending) {
        setBaseUrl(param);
        m_bBaseUrlPending = false;
    } else if (m_bScriptPending) {
        m_scripts.emplace_back(param);
        m_bScriptPending = false;
    } else if (!flag) {
        CCommandLineInfo::ParseParam(param, flag, last);
        return;
    } else if (strcasecmp(param, "No3D") == 0) {
        m_bNo3D = true;
    } else if (strcasecmp(param, "Browser") == 0) {
        m_bBrowser = true;
    } else if (strcasecmp(param, "BaseUrl") == 0) {
        m_bBaseUrlPending = true;
    } else if (strcasecmp(param, "Script") == 0) {
        m_bScriptPending = true;
    } else {
        CCommandLineInfo::ParseParam(param, flag, last);
        return;
    }
    ParseLast(last);
}

}  // namespace VNT
