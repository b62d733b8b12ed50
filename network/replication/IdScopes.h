// The id scopes that peers bring and the process does not know: one name per
// text, shared by every connection that reads it, kept outside the name
// dictionary so that its memory comes back. A scope lives while a connection
// holds it or an instance carries an identity of it.
#pragma once

#include <cstddef>
#include <string>

namespace VNT {

class Name;

namespace Network {

class IdScopes {
public:
    // The name of a scope text for a connection that does not hold it yet;
    // the caller releases it once when the connection closes.
    static const Name* acquire(const std::string& text);
    // The connection no longer holds the scope; it is freed unless another
    // connection holds it or an instance carries it (then a later release
    // frees it).
    static void release(const Name* scope);
    // Scopes alive now (for tests and statistics).
    static std::size_t count();
};

}  // namespace Network
}  // namespace VNT
