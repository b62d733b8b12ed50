// Turns a statistics key into display text.
#pragma once

#include <string>

namespace VNT {

class Evaluator {
public:
    virtual std::string evaluate(const std::string& key) = 0;

protected:
    ~Evaluator() = default;
};

}  // namespace VNT
