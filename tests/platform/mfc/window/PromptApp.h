// An application for document tests whose message boxes are answered by
// the test and recorded, prompt by prompt.
#pragma once

#include "platform/mfc/window/CWinApp.h"

#include <string>
#include <vector>

namespace mfctest {

class PromptApp : public win::CWinApp {
public:
    explicit PromptApp(const char* name) : CWinApp(name) {}
    std::vector<std::string> prompts;
    int answer = win::IDNO;
    int DoMessageBox(const char* prompt, win::UINT, win::UINT) override {
        prompts.push_back(prompt);
        return answer;
    }
};

}  // namespace mfctest
