// The transport's message ids, one byte at the start of every message.
// Engine messages start at FirstEngineMessageId.
#pragma once

#include <cstdint>

namespace VNT {

// The transport's ids in order, each named once: the enum and the name
// table are both made from this list.
#define VNT_TRANSPORT_MESSAGE_IDS(X)                  \
    X(ID_INTERNAL_PING)                               \
    X(ID_PING)                                        \
    X(ID_PING_OPEN_CONNECTIONS)                       \
    X(ID_CONNECTED_PONG)                              \
    X(ID_CONNECTION_REQUEST)                          \
    X(ID_SECURED_CONNECTION_RESPONSE)                 \
    X(ID_SECURED_CONNECTION_CONFIRMATION)             \
    X(ID_RPC_MAPPING)                                 \
    X(ID_DETECT_LOST_CONNECTIONS)                     \
    X(ID_OPEN_CONNECTION_REQUEST)                     \
    X(ID_OPEN_CONNECTION_REPLY)                       \
    X(ID_RPC)                                         \
    X(ID_RPC_REPLY)                                   \
    X(ID_CONNECTION_REQUEST_ACCEPTED)                 \
    X(ID_CONNECTION_ATTEMPT_FAILED)                   \
    X(ID_ALREADY_CONNECTED)                           \
    X(ID_NEW_INCOMING_CONNECTION)                     \
    X(ID_NO_FREE_INCOMING_CONNECTIONS)                \
    X(ID_DISCONNECTION_NOTIFICATION)                  \
    X(ID_CONNECTION_LOST)                             \
    X(ID_RSA_PUBLIC_KEY_MISMATCH)                     \
    X(ID_CONNECTION_BANNED)                           \
    X(ID_INVALID_PASSWORD)                            \
    X(ID_MODIFIED_PACKET)                             \
    X(ID_TIMESTAMP)                                   \
    X(ID_PONG)                                        \
    X(ID_ADVERTISE_SYSTEM)                            \
    X(ID_REMOTE_DISCONNECTION_NOTIFICATION)           \
    X(ID_REMOTE_CONNECTION_LOST)                      \
    X(ID_REMOTE_NEW_INCOMING_CONNECTION)              \
    X(ID_DOWNLOAD_PROGRESS)                           \
    X(ID_FILE_LIST_TRANSFER_HEADER)                   \
    X(ID_FILE_LIST_TRANSFER_FILE)                     \
    X(ID_DDT_DOWNLOAD_REQUEST)                        \
    X(ID_TRANSPORT_STRING)                            \
    X(ID_REPLICA_MANAGER_CONSTRUCTION)                \
    X(ID_REPLICA_MANAGER_DESTRUCTION)                 \
    X(ID_REPLICA_MANAGER_SCOPE_CHANGE)                \
    X(ID_REPLICA_MANAGER_SERIALIZE)                   \
    X(ID_REPLICA_MANAGER_DOWNLOAD_COMPLETE)           \
    X(ID_CONNECTION_GRAPH_REQUEST)                    \
    X(ID_CONNECTION_GRAPH_REPLY)                      \
    X(ID_CONNECTION_GRAPH_UPDATE)                     \
    X(ID_CONNECTION_GRAPH_NEW_CONNECTION)             \
    X(ID_CONNECTION_GRAPH_CONNECTION_LOST)            \
    X(ID_CONNECTION_GRAPH_DISCONNECTION_NOTIFICATION) \
    X(ID_ROUTE_AND_MULTICAST)                         \
    X(ID_RAKVOICE_OPEN_CHANNEL_REQUEST)               \
    X(ID_RAKVOICE_OPEN_CHANNEL_REPLY)                 \
    X(ID_RAKVOICE_CLOSE_CHANNEL)                      \
    X(ID_RAKVOICE_DATA)                               \
    X(ID_AUTOPATCHER_GET_CHANGELIST_SINCE_DATE)       \
    X(ID_AUTOPATCHER_CREATION_LIST)                   \
    X(ID_AUTOPATCHER_DELETION_LIST)                   \
    X(ID_AUTOPATCHER_GET_PATCH)                       \
    X(ID_AUTOPATCHER_PATCH_LIST)                      \
    X(ID_AUTOPATCHER_REPOSITORY_FATAL_ERROR)          \
    X(ID_AUTOPATCHER_FINISHED_INTERNAL)               \
    X(ID_AUTOPATCHER_FINISHED)                        \
    X(ID_AUTOPATCHER_RESTART_APPLICATION)             \
    X(ID_NAT_PUNCHTHROUGH_REQUEST)                    \
    X(ID_NAT_TARGET_NOT_CONNECTED)                    \
    X(ID_NAT_TARGET_CONNECTION_LOST)                  \
    X(ID_NAT_CONNECT_AT_TIME)                         \
    X(ID_NAT_SEND_OFFLINE_MESSAGE_AT_TIME)            \
    X(ID_DATABASE_QUERY_REQUEST)                      \
    X(ID_DATABASE_UPDATE_ROW)                         \
    X(ID_DATABASE_REMOVE_ROW)                         \
    X(ID_DATABASE_QUERY_REPLY)                        \
    X(ID_DATABASE_UNKNOWN_TABLE)                      \
    X(ID_DATABASE_INCORRECT_PASSWORD)                 \
    X(ID_READY_EVENT_SET)                             \
    X(ID_READY_EVENT_UNSET)                           \
    X(ID_READY_EVENT_ALL_SET)                         \
    X(ID_READY_EVENT_QUERY)

// Enumerators count up from 0 in list order: ID_INTERNAL_PING is 0, ID_PING 1, ID_TIMESTAMP 24 and
// ID_READY_EVENT_QUERY 74. The value itself travels as the first byte of a message, so inserting,
// removing or moving an entry renumbers the ids behind it, and two programs built from different
// lists would read each other's messages wrongly. The one-byte underlying type keeps every id
// within what that first byte can hold.
enum MessageId : std::uint8_t {
// Turns one list entry into one enumerator with its comma. It is undefined again right after use,
// so files that include this header do not inherit the helper macro.
#define VNT_MESSAGE_ID_ENUMERATOR(name) name,
    // The expansion ends in a comma, so FirstEngineMessageId simply follows as one more enumerator
    // and its value equals the number of list entries: 75 entries numbered 0 to 74 make it 75. The
    // name table takes its size from this value and MessageIdName its upper bound, so both follow
    // the list without being edited.
    VNT_TRANSPORT_MESSAGE_IDS(VNT_MESSAGE_ID_ENUMERATOR)
#undef VNT_MESSAGE_ID_ENUMERATOR
        FirstEngineMessageId
};

// Stops the build when the list grows or shrinks, because that would shift the first engine id and
// every engine message after it. It compares the count only: two entries that change places still
// give 75 and pass, although their numbers on the wire have changed. Keep the order by hand, and
// change the number here only together with the other end of the connection.
static_assert(FirstEngineMessageId == 75, "engine messages start at 75");

// The name of a transport message id ("ID_PING" for 1); null for an id of
// 75 or more, which the engine's wire format names. The packet log prints
// these names.
const char* MessageIdName(int id);

}  // namespace VNT
