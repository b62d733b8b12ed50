// One thread's temporary wrappers of one kind of handle: made on the first
// request for a handle, then answered again for it, and deleted together
// (at idle) without freeing the handles they wrap.
#pragma once

#include <map>
#include <utility>

namespace win {

template <class Key, class Wrapper>
class TempHandleMap {
public:
    // `release` makes a wrapper let go of its handle before it is deleted.
    explicit TempHandleMap(void (*release)(Wrapper*)) : release_(release) {}
    TempHandleMap(const TempHandleMap&) = delete;
    TempHandleMap& operator=(const TempHandleMap&) = delete;
    ~TempHandleMap() { clear(); }

    // The wrapper of the key; `make` builds one when there is none.
    template <class Make>
    Wrapper* get(const Key& key, Make make) {
        auto it = map_.find(key);
        if (it != map_.end())
            return it->second;
        Wrapper* wrapper = make();
        map_.emplace(key, wrapper);
        return wrapper;
    }

    // Removes the key's wrapper and hands it over (null when there is none).
    Wrapper* take(const Key& key) {
        auto it = map_.find(key);
        if (it == map_.end())
            return nullptr;
        Wrapper* wrapper = it->second;
        map_.erase(it);
        return wrapper;
    }

    void clear() {
        auto map = std::move(map_);
        map_.clear();
        for (auto& entry : map) {
            release_(entry.second);
            delete entry.second;
        }
    }

private:
    void (*release_)(Wrapper*);
    std::map<Key, Wrapper*> map_;
};

}  // namespace win
