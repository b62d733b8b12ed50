// Records the OpenGL calls that go through the GLFunctions table, so tests
// can check which calls reach OpenGL. Headless, the calls go nowhere (core
// functions answer zeros, names are counted up, glGetIntegerv answers what
// the test set) and the extension entry points exist where GLCaps loaded
// them; passing through, every call also reaches the driver's table. One
// recorder at a time; the table it replaced comes back when it ends.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace V3D {

class GLRecorder {
public:
    enum Mode { HEADLESS, PASS_THROUGH };

    // One call: its name and its arguments as numbers (pointers to values
    // read by the call add those values; other pointers add nothing).
    struct Call {
        std::string name;
        std::vector<double> args;
        std::string text() const;
    };

    explicit GLRecorder(Mode mode = HEADLESS);
    ~GLRecorder();
    GLRecorder(const GLRecorder&) = delete;
    GLRecorder& operator=(const GLRecorder&) = delete;

    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // Calls of the name; with args, only those whose first arguments equal
    // them.
    int count(const std::string& name) const;
    int count(const std::string& name, const std::vector<double>& args) const;
    // The names of the calls in order.
    std::vector<std::string> names() const;
    // One call per line.
    std::string text() const;

    // Headless: what glGetIntegerv answers for a name (0 otherwise).
    void setInteger(unsigned int pname, int value) { integers_[pname] = value; }
    int integer(unsigned int pname) const;

    Mode mode() const { return mode_; }
    static GLRecorder* active();
    // Rebuilds the installed table over the entry points loaded now.
    void rebuild();
    void record(Call&& call) { calls_.push_back(std::move(call)); }

private:
    Mode mode_;
    std::vector<Call> calls_;
    std::map<unsigned int, int> integers_;
};

}  // namespace V3D
