#include "script/ConnectionRecords.h"

namespace VNT {
namespace Lua {

ConnectionRecords::Name ConnectionRecords::take(const Reflection::Connection& link) {
    Record* record = firstFree;
    if (record) {
        firstFree = record->nextFree;
        record->nextFree = nullptr;
    } else {
        // A deque keeps the addresses of its elements as it grows.
        records.emplace_back();
        record = &records.back();
    }
    record->link = link;
    return Name{record, record->generation};
}

void ConnectionRecords::retire(Record* record) {
    ++record->generation;
    record->link = Reflection::Connection();
    record->nextFree = firstFree;
    firstFree = record;
}

}  // namespace Lua
}  // namespace VNT
