// What the world asks of the studio's selection, found by its class name
// "Selection".
#pragma once

#include <vector>

namespace VNT {

class Instance;

class ISelection {
public:
    // The selected instances, in selection order.
    virtual std::vector<Instance*> getSelected() = 0;
    // The selection becomes this one instance.
    virtual void setSelection(Instance* instance) = 0;
    virtual void clearSelection() = 0;
    virtual void addToSelection(Instance* instance) = 0;

    static ISelection* find(const Instance* context);

protected:
    ~ISelection() = default;
};

}  // namespace VNT
