#include "script/ConnectionRecords.h"

#include "script/MemoryCharge.h"
#include "script/ScriptContext.h"

#include "LuaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace VNT;
using VNT::Lua::ConnectionRecords;
using VNT::Lua::MemoryCharge;

namespace {

class ConnectionRecordsTest : public ScriptTest::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        context->openState();
    }

    std::int64_t charged() const { return *context->getAllocCounters()->engineBytes; }

    // Takes a link as a connection does: the charge first, then the record.
    ConnectionRecords::Record* connect(ConnectionRecords& records) {
        records.reserve(context->getState(), context.get());
        return records.take().record;
    }
};

const std::int64_t BLOCK = ConnectionRecords::CHARGE_BLOCK * MemoryCharge::kConnectionBytes;

}  // namespace

// Every link held is charged, a block at a time; when the links go, at
// most two blocks stay spare, and links made and dropped at once charge
// nothing more.
TEST_F(ConnectionRecordsTest, EveryLinkHeldIsChargedInBlocks) {
    const struct {
        std::size_t links;
        std::int64_t blocks;
    } cases[] = {{1, 1}, {8, 1}, {9, 2}, {17, 3}, {40, 5}};
    for (const auto& c : cases) {
        const std::int64_t before = charged();
        {
            ConnectionRecords records;
            std::vector<ConnectionRecords::Record*> held;
            for (std::size_t i = 0; i < c.links; ++i)
                held.push_back(connect(records));
            EXPECT_EQ(charged() - before, c.blocks * BLOCK) << c.links << " links";
            for (ConnectionRecords::Record* record : held)
                records.retire(record);
            const std::int64_t spare = charged() - before;
            EXPECT_LE(spare, 2 * BLOCK) << c.links << " links";
            for (int i = 0; i < 100; ++i)
                records.retire(connect(records));
            EXPECT_EQ(charged() - before, spare) << c.links << " links";
        }
        EXPECT_EQ(charged(), before) << c.links << " links";
    }
}
