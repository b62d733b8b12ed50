// Security identities: every thread that touches the object model carries
// an identity, set by scope objects; privileged operations name a
// permission level that the identity must allow.
#pragma once

namespace VNT {
namespace Security {

// Whether an identity may act at a permission level. Levels are not
// ordered: 0 and 2 allow level 0; 1 and 3 levels 0 and 1; 4 and 5 every
// level; 6 levels 0 and 3; any other identity nothing.
bool identityAllows(int identity, int level);

class Context {
public:
    explicit Context(int identity) : identity(identity) {}

    int getIdentity() const { return identity; }

    // The calling thread's context; null when the thread never entered a
    // scope.
    static Context* current();

    // Returns when the calling thread's identity allows the level; otherwise
    // throws std::runtime_error "The current security context cannot %s"
    // with the action, or "... cannot perform the requested operation"
    // without one. A thread without a context is refused.
    static void requirePermission(int level, const char* action = nullptr);

private:
    friend class Impersonator;
    static void install(Context* context);

    int identity;
};

// Runs the rest of a scope under another identity; the identity the thread
// had before returns when the scope ends. Scopes nest.
class Impersonator {
public:
    explicit Impersonator(int identity);
    ~Impersonator();

    Impersonator(const Impersonator&) = delete;
    Impersonator& operator=(const Impersonator&) = delete;

private:
    Context* own;
    Context* kept;
};

}  // namespace Security
}  // namespace VNT
