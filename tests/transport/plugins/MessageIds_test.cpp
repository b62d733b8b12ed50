/*
 * Spot-checks the message id table: sampled ids must map to exact names, ids just outside 0 to 74
 * must give null, and each id inside must have a name starting with ID_.
 */
#include "transport/plugins/MessageIds.h"

#include <gtest/gtest.h>

#include <string>

// The names are texts the packet log prints, and the numbers are the wire's.
TEST(MessageIds, NamesAndNumbersAreFixed) {
    struct Case {
        int id;
        const char* name;
    };
    const Case cases[] = {
        {0, "ID_INTERNAL_PING"},
        {9, "ID_OPEN_CONNECTION_REQUEST"},
        {13, "ID_CONNECTION_REQUEST_ACCEPTED"},
        {18, "ID_DISCONNECTION_NOTIFICATION"},
        {24, "ID_TIMESTAMP"},
        {26, "ID_ADVERTISE_SYSTEM"},
        {30, "ID_DOWNLOAD_PROGRESS"},
        {45, "ID_CONNECTION_GRAPH_DISCONNECTION_NOTIFICATION"},
        {50, "ID_RAKVOICE_DATA"},
        {59, "ID_AUTOPATCHER_RESTART_APPLICATION"},
        {64, "ID_NAT_SEND_OFFLINE_MESSAGE_AT_TIME"},
        {70, "ID_DATABASE_INCORRECT_PASSWORD"},
        {74, "ID_READY_EVENT_QUERY"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(VNT::MessageIdName(c.id), c.name) << c.id;
    EXPECT_EQ(VNT::ID_DOWNLOAD_PROGRESS, 30);
    EXPECT_EQ(VNT::MessageIdName(75), nullptr);
    EXPECT_EQ(VNT::MessageIdName(-1), nullptr);
    // With start position 0, rfind can match only at the beginning, so a result of 0 means the
    // prefix is there. std::string needs a non-null pointer, so the table must have no gaps.
    for (int id = 0; id < 75; ++id)
        EXPECT_EQ(std::string(VNT::MessageIdName(id)).rfind("ID_", 0), 0u) << id;
}
