#include "studio/frame/CVantorCommandLineInfo.h"

#include "studio/frame/BaseUrl.h"
#include "core/StandardOut.h"
#include "platform/win/CommandLine.h"

#include <cstring>
#include <strings.h>

namespace VNT {

CVantorCommandLineInfo::CVantorCommandLineInfo() {
    const std::vector<std::string>& arguments = win::GetCommandLineArguments();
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

namespace {

// A switch name never holds a slash: an argument that came with a leading
// slash and holds another is an absolute path (the system's form of a file
// name), not a switch.
bool isAbsolutePath(const char* param, win::BOOL flag, const std::string& original) {
    return flag && std::strchr(param, '/') && !original.empty() && original[0] == '/' &&
           original.compare(1, std::string::npos, param) == 0;
}

}  // namespace

void CVantorCommandLineInfo::ParseParam(const char* param, win::BOOL flag, win::BOOL last) {
    const std::vector<std::string>& arguments = win::GetCommandLineArguments();
    const std::string original = m_nextArgument < arguments.size() ? arguments[m_nextArgument] : std::string();
    ++m_nextArgument;
    if (!m_bBaseUrlPending && !m_bScriptPending && isAbsolutePath(param, flag, original)) {
        CCommandLineInfo::ParseParam(original.c_str(), win::FALSE, last);
        return;
    }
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
