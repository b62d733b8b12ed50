// The modified state of a data model: set by every change of its tree and by
// the verbs, cleared when a place has been loaded or saved.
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
