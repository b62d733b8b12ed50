// A script context with a way to run game-script text and read what it
// printed or the error it raised.
#pragma once

#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace VNT {
namespace ScriptTest {

class LuaTest : public ::testing::Test {
protected:
    void SetUp() override { context = newContext(); }
    void TearDown() override { context->closeState(); }

    // Runs the text under the identity (the default one for -1); answers
    // the printed lines.
    std::vector<std::string> run(const std::string& source, int identity = -1) {
        Capture capture;
        context->execute(identity < 0 ? defaultIdentity : identity, source, "test");
        return capture.texts(MessageType::Output);
    }
    // The one printed line of the text.
    std::string line(const std::string& source, int identity = -1) {
        std::vector<std::string> lines = run(source, identity);
        return lines.size() == 1 ? lines[0] : "(" + std::to_string(lines.size()) + " lines)";
    }
    // The error the text raised, without the chunk and line prefix.
    std::string error(const std::string& source, int identity = -1) {
        Capture capture;
        try {
            context->execute(identity < 0 ? defaultIdentity : identity, source, "test");
        } catch (const std::runtime_error& e) {
            std::string text = e.what();
            const std::string prefix = "test:";
            if (text.compare(0, prefix.size(), prefix) == 0) {
                const std::size_t colon = text.find(": ", prefix.size());
                if (colon != std::string::npos)
                    text = text.substr(colon + 2);
            }
            return text;
        }
        return "(no error)";
    }

    std::shared_ptr<ScriptContext> context;
    // Identity 3 runs in one sandbox whose globals persist between runs.
    int defaultIdentity = 2;
};

}  // namespace ScriptTest
}  // namespace VNT
