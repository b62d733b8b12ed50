// A service reference resolved on first use: from a context instance up to
// the first service provider, which makes the service when it has none.
// Once found, the service is kept alive for the holder's life.
#pragma once

#include "core/Instance.h"
#include "core/ServiceProvider.h"

#include <memory>

namespace VNT {

template <class T>
class LazyService {
public:
    explicit LazyService(Instance* context) : context(context) {}

    // Null while there is no provider above the context; asks again on the
    // next call then.
    T* get() {
        if (service)
            return service.get();
        T* found = ServiceProvider::create<T>(context);
        if (found)
            service = std::static_pointer_cast<T>(shared_from(found));
        return found;
    }

private:
    Instance* context;
    std::shared_ptr<T> service;
};

}  // namespace VNT
