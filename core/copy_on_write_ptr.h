// A shared value that readers take shared read-only copies of, and that a
// writer clones first when any reader still holds it, so that a reader
// iterating its copy never sees it change.
#pragma once

#include <memory>

namespace VNT {

template <class T>
class copy_on_write_ptr {
public:
    std::shared_ptr<const T> read() const { return value; }

    // The value, made unique for writing: allocated when there is none,
    // cloned when another holder shares it.
    T& write() {
        if (!value)
            value = std::make_shared<T>();
        else if (value.use_count() > 1)
            value = std::make_shared<T>(*value);
        return *value;
    }

    void reset() { value.reset(); }
    const T* get() const { return value.get(); }
    explicit operator bool() const { return static_cast<bool>(value); }

private:
    std::shared_ptr<T> value;
};

}  // namespace VNT
