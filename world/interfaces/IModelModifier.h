// Marks the children of a model that change how its character looks or
// behaves (body colours, clothing, humanoid); the model keeps a list of them.
#pragma once

namespace VNT {

class IModelModifier {
public:
    virtual ~IModelModifier() = default;
};

}  // namespace VNT
