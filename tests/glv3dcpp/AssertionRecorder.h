// Collects the checks the drawing layer reports through the assertion hook
// (the hook lets the program go on) while it lives.
#pragma once

#include "V3D/Assertions.h"

#include <string>
#include <vector>

namespace testing_gl {

class AssertionRecorder {
public:
    AssertionRecorder() : previous_(V3D::assertionHook()) {
        messages().clear();
        V3D::setAssertionHook(&hook);
    }
    ~AssertionRecorder() { V3D::setAssertionHook(previous_); }
    AssertionRecorder(const AssertionRecorder&) = delete;
    AssertionRecorder& operator=(const AssertionRecorder&) = delete;

    // "source: message" per report.
    static std::vector<std::string>& messages() {
        static std::vector<std::string> m;
        return m;
    }

private:
    static bool hook(const char*, const std::string& message, const char* filename, int, bool&, bool) {
        messages().push_back(std::string(filename) + ": " + message);
        return false;
    }
    V3D::AssertionHook previous_;
};

}  // namespace testing_gl
