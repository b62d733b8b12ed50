/*
 * Checks which identity may do what, and that the current identity belongs to a thread and a
 * scope. An Impersonator makes a context current for its lifetime and puts the former one back
 * when it ends; requirePermission then judges the calling thread's current context and throws if
 * the level is not allowed.
 */
#include "core/Security.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

using VNT::Security::Context;
using VNT::Security::Impersonator;

TEST(Security, ThePermissionTable) {
    // Levels 0 to 4 for each identity.
    struct Case {
        int identity;
        bool allows[5];
    };
    // Levels are not a ladder: identity 6 has level 3 but neither 1 nor 2. The values -1 and 7 lie
    // outside the identities that are granted anything and are refused even level 0.
    const Case cases[] = {
        {0, {true, false, false, false, false}},   {1, {true, true, false, false, false}},
        {2, {true, false, false, false, false}},   {3, {true, true, false, false, false}},
        {4, {true, true, true, true, true}},       {5, {true, true, true, true, true}},
        {6, {true, false, false, true, false}},    {7, {false, false, false, false, false}},
        {-1, {false, false, false, false, false}},
    };
    for (const Case& c : cases)
        for (int level = 0; level < 5; ++level)
            EXPECT_EQ(VNT::Security::identityAllows(c.identity, level), c.allows[level])
                << "identity " << c.identity << " level " << level;
    EXPECT_TRUE(VNT::Security::identityAllows(4, 1000));
}

namespace {

// Turns the outcome into a text, so that one comparison checks both the refusal and its wording.
std::string refusal(int level, const char* action) {
    try {
        Context::requirePermission(level, action);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "allowed";
}

}  // namespace

TEST(Security, RequirePermissionRefusesWithTheActionText) {
    Impersonator scope(1);
    EXPECT_EQ(refusal(1, "loadfile"), "allowed");
    EXPECT_EQ(refusal(3, "create a Player"), "The current security context cannot create a Player");
    EXPECT_EQ(refusal(3, nullptr), "The current security context cannot perform the requested operation");
    {
        Impersonator replication(6);
        EXPECT_EQ(refusal(3, "create a Player"), "allowed");
        // The inner scope replaces the outer identity and adds nothing to it: level 1, allowed to
        // identity 1 above, is refused to 6.
        EXPECT_EQ(refusal(1, "Stats"), "The current security context cannot Stats");
    }
}

TEST(Security, AThreadWithoutAContextIsRefused) {
    std::string result;
    std::thread([&] {
        EXPECT_EQ(Context::current(), nullptr);
        result = refusal(0, "set a Player's name");
    }).join();
    EXPECT_EQ(result, "The current security context cannot set a Player's name");
}

TEST(Security, ScopesNestAndRestoreWhatTheyFound) {
    Context* before = Context::current();
    {
        Impersonator outer(2);
        Context* outerContext = Context::current();
        ASSERT_NE(outerContext, nullptr);
        EXPECT_EQ(outerContext->getIdentity(), 2);
        {
            Impersonator inner(6);
            EXPECT_EQ(Context::current()->getIdentity(), 6);
        }
        // Comparing addresses shows that the very same context is back, not merely one with an
        // equal identity.
        EXPECT_EQ(Context::current(), outerContext);
        EXPECT_EQ(Context::current()->getIdentity(), 2);
    }
    EXPECT_EQ(Context::current(), before);
}

TEST(Security, IdentitiesStayOnTheirThread) {
    Impersonator scope(4);
    // No identity here is -100, so a 6 afterwards must come from the thread.
    int seen = -100;
    std::thread([&] {
        Impersonator mine(6);
        seen = Context::current()->getIdentity();
    }).join();
    EXPECT_EQ(seen, 6);
    EXPECT_EQ(Context::current()->getIdentity(), 4);
}
