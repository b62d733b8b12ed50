// The dirty flag of a game: set by every change of its tree.
#pragma once

namespace VNT {

class IDataState {
public:
    virtual void setDirty(bool dirty) = 0;
    virtual bool isDirty() const = 0;

protected:
    ~IDataState() = default;
};

}  // namespace VNT
