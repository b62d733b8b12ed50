/*
 * Exercises the statistics items end to end: numbers and texts drawn from typed sources,
 * stopwatches and profilers, then the same values read through reflected functions, and finally
 * the tree the items form under a service and its provider. Most tests build objects with make,
 * and those that read as a script would go through call, which enters an identity and runs the
 * function by name. Profiler tests depend on order: ProfilerSettings comes before the profiler,
 * because a profiler copies the bucket span when it is made, and fill then completes buckets at
 * chosen times. Exact comparisons work because fill keeps its times free of rounding.
 */
#include "core/stats/StatsItem.h"

#include "core/ObjectValue.h"
#include "core/profiling/Profiler.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/Security.h"
#include "core/ServiceProvider.h"
#include "core/stats/ProfilingItem.h"
#include "core/stats/StatsService.h"
#include "core/stats/TypedStatsItem.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlElement.h"

#include "V3D/System.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <sstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace stats_item_test {

using namespace VNT;
using namespace VNT::Reflection;
using namespace VNT::Stats;

namespace {

template <class C, class... Args>
std::shared_ptr<C> make(Args&&... args) {
    return Creatable<Instance>::createInstance<C>(std::forward<Args>(args)...);
}

// Arguments from a fixed list; missing ones keep their defaults.
class ListArguments : public FunctionDescriptor::Arguments {
public:
    // The values are taken by value and moved in, so a caller can pass a temporary list or reuse
    // its own afterwards.
    explicit ListArguments(std::vector<Value> values = {}) : values(std::move(values)) {}
    bool getArgument(int index, Value& value) override {
        // Indices count from 1, so with two values indices 1 and 2 succeed and 3 returns false,
        // leaving value untouched. An index below 1 must not be passed, since the subtraction
        // below would go out of range.
        if (index > static_cast<int>(values.size()))
            return false;
        value = values[static_cast<std::size_t>(index - 1)];
        return true;
    }
    std::vector<Value> values;
};

// Looks the function up in the given class and throws when the name is absent, so a misspelt name
// stops the test with a clear message instead of dereferencing the end iterator. The reference
// points at the descriptor the class holds, not at a copy.
const FunctionDescriptor& function(const ClassDescriptor& cls, const char* name) {
    auto it = cls.functions.findDescriptor(name);
    if (it == cls.functions.end())
        throw std::logic_error(std::string("no function ") + name);
    return **it;
}

// Calls a reflected function of the object under an identity.
Value call(Instance* object, const char* name, std::vector<Value> arguments = {}, int identity = 1) {
    // The identity must be in force while the function runs, so the scope is opened first and
    // lasts until the result has been returned.
    Security::Impersonator scope(identity);
    ListArguments list(std::move(arguments));
    // The lookup uses the object's own descriptor rather than Instance's, which is how GetTimes is
    // found on a ProfilingItem passed as a plain Instance pointer.
    function(object->getDescriptor(), name).call(object, list);
    return list.result;
}

// Sets the bucket time span that new profilers copy and the window that
// profiling items read, for one test.
struct ProfilerSettings {
    // Must be constructed before the profilers of the test; a later change of the span would not
    // reach a profiler that has already copied it. The window has no such limit, because items
    // read it at update.
    ProfilerSettings(double span, double window) {
        Profiling::enable(true);
        Profiling::setBucketTimeSpan(span);
        Profiling::setProfilerWindow(window);
    }
    // Puts back fixed values, not the ones found on entry, so nesting two of these would not
    // restore the outer one's settings. Profiling stays enabled.
    ~ProfilerSettings() {
        Profiling::setBucketTimeSpan(0.01);
        Profiling::setProfilerWindow(3.0);
    }
};

// What one bucket receives: the amount is seconds of work for a code profiler or a count for a
// counter, and entries is how often the code was entered.
struct Sample {
    double amount;
    int entries;
};

// With a bucket time span of 0.5 s: completes one bucket per sample, each
// covering exactly 1 s, and opens a current bucket after them. Times lie in
// the future and have few significant bits, so that the sums are exact.
void fill(Profiling::Profiler& profiler, const std::vector<Sample>& samples) {
    // Rounds the current tick up to a multiple of 1/1024 and adds a second. Such a value and the
    // whole seconds added to it are exact in binary, so differences between the times come out as
    // exactly 1.
    const double t0 = std::ceil(V3D::System::getTick() * 1024) / 1024 + 1;
    // This empty add marks the start of the first full second. For two samples the adds fall at
    // t0, t0+1, t0+2 and t0+3, the first and last of them carrying nothing.
    profiler.add(0, 0, t0);
    double t = t0;
    for (const Sample& s : samples)
        profiler.add(s.amount, s.entries, t += 1);
    profiler.add(0, 0, t + 1);
}

TEST(StatsItem, TypedItemsShowTheirSource) {
    const struct {
        const char* name;
        // A factory rather than a finished item, so that the loop creates each item itself and can
        // check its state before the first update. The expected double for the float case is
        // double(0.1f), since 0.1f widened is not equal to 0.1.
        std::function<std::shared_ptr<Item>()> make;
        double value;
        const char* text;
    } cases[] = {
        {"double", [] { return make<TypedStatsItem<double>>([] { return 1234.5678; }); }, 1234.5678, "1.23e+03"},
        {"small double", [] { return make<TypedStatsItem<double>>([] { return 0.000123456; }); }, 0.000123456,
         "0.000123"},
        {"float", [] { return make<TypedStatsItem<float>>([] { return 0.1f; }); }, double(0.1f), "0.1"},
        {"int", [] { return make<TypedStatsItem<int>>([] { return -42; }); }, -42, "-42"},
        {"unsigned above 2^31", [] { return make<TypedStatsItem<unsigned>>([] { return 4000000000u; }); }, 4e9,
         "4000000000"},
        {"true", [] { return make<TypedStatsItem<bool>>([] { return true; }); }, 1, "true"},
        {"false", [] { return make<TypedStatsItem<bool>>([] { return false; }); }, 0, "false"},
        {"999 bytes", [] { return make<TypedMemItem>([] { return 999u; }); }, 999, "999B"},
        {"1023 bytes", [] { return make<TypedMemItem>([] { return 1023u; }); }, 1023, "1KB"},
        {"999999 bytes", [] { return make<TypedMemItem>([] { return 999999u; }); }, 999999, "999KB"},
        {"1000000 bytes", [] { return make<TypedMemItem>([] { return 1000000u; }); }, 1000000, "1MB"},
        {"1999999999 bytes", [] { return make<TypedMemItem>([] { return 1999999999u; }); }, 1999999999, "1GB"},
        {"most bytes", [] { return make<TypedMemItem>([] { return 4294967295u; }); }, 4294967295.0, "4GB"},
    };
    for (const auto& c : cases) {
        std::shared_ptr<Item> item = c.make();
        // Construction does not read the source: number and text stay empty until update is
        // called.
        EXPECT_EQ(0, item->getValue()) << c.name;
        EXPECT_EQ("", item->getValueString()) << c.name;
        item->update();
        EXPECT_EQ(c.value, item->getValue()) << c.name;
        // Doubles show three significant digits. Memory uses decimal units and cuts off the
        // remainder instead of rounding, so 999999 gives 999KB and 1999999999 gives 1GB.
        EXPECT_EQ(c.text, item->getValueString()) << c.name;
        // The instantiations of the template have no reflected class of their own; they all report
        // the one of the base item.
        EXPECT_EQ(std::string("StatsItem"), item->getDescriptor().name.toString()) << c.name;
    }
}

TEST(StatsItem, StopwatchTextShowsTheRateOnlyForAPositiveDuration) {
    // The rate is the reciprocal of the duration, for example 1 / 0.05 = 20fps and 1 / 2.5 =
    // 0.4fps. Zero and negative durations get no rate, which avoids dividing by zero. The cases
    // also place the switch from milliseconds to seconds: 0.05 prints as 50ms, 0.1 already as
    // 0.1s.
    const struct {
        double duration;
        const char* text;
    } cases[] = {
        {0, "0s"},
        {-1, "-1s"},
        {0.05, "50ms (20fps)"},
        {1.0 / 60, "16.7ms (60fps)"},
        {0.1, "0.1s (10fps)"},
        {2.5, "2.5s (0.4fps)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, _internal::stopwatchText(c.duration)) << c.duration;
}

TEST(StatsItem, StopwatchItemShowsACopyOfTheStopwatchAtEachUpdate) {
    V3D::Stopwatch stopwatch;
    // The lambda holds the stopwatch by reference but returns it by value, so every update gets a
    // fresh snapshot of the current state.
    auto item = make<TypedStatsItem<V3D::Stopwatch>>([&] { return stopwatch; });
    // Two laps of different length, so an item that kept its first copy would fail in the second
    // round.
    for (int ms : {20, 150}) {
        stopwatch.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        stopwatch.tock();
        item->update();
        // Asserted first because the rate checked below appears only for a positive duration.
        ASSERT_GT(stopwatch.smoothDuration(), 0) << ms;
        EXPECT_EQ(stopwatch.smoothDuration(), item->getValue()) << ms;
        EXPECT_EQ(_internal::stopwatchText(stopwatch.smoothDuration()), item->getValueString()) << ms;
        EXPECT_NE(std::string::npos, item->getValueString().find("fps)")) << ms;
    }
}

TEST(StatsItem, ProfilingItemTexts) {
    // The value is the summed amount divided by the covered time. For {0.5, 2} and {0.25, 3} with
    // a window of 2 that is 0.75 / 2 = 37.5%; the time per entry is 0.75 / 5 = 0.15s and the rate
    // 5 / 0.75 = 6.67fps. With a window of 1 only the last bucket counts: 25%, 0.25 / 3 = 83.3ms,
    // 12fps. Counters show the amount per second, so 4000 over 2 s gives 2e+03/s.
    const struct {
        const char* name;
        bool count;
        std::vector<Sample> buckets;  // completed buckets of 1 s each
        double window;
        double value;
        const char* text;
    } cases[] = {
        {"no completed bucket", false, {}, 3, 0, "?"},
        {"counter without buckets", true, {}, 3, 0, "?"},
        {"code with entries", false, {{0.25, 4}}, 1, 0.25, "62.5ms, 16fps (25%)"},
        {"code without entries", false, {{0.25, 0}}, 1, 0.25, "25%"},
        {"code share rounded", false, {{0.123456, 0}}, 1, 0.123456, "12.3%"},
        {"code idle", false, {{0, 0}}, 1, 0, "0%"},
        {"counter", true, {{50, 0}}, 1, 50, "50/s"},
        {"counter idle", true, {{0, 0}}, 1, 0, "0/s"},
        {"window of two buckets", false, {{0.5, 2}, {0.25, 3}}, 2, 0.375, "0.15s, 6.67fps (37.5%)"},
        {"window of the last bucket", false, {{0.5, 2}, {0.25, 3}}, 1, 0.25, "83.3ms, 12fps (25%)"},
        {"counter over two buckets", true, {{1000, 0}, {3000, 0}}, 2, 2000, "2e+03/s"},
    };
    for (const auto& c : cases) {
        ProfilerSettings settings(0.5, c.window);
        Profiling::CodeProfiler code("World Step");
        Profiling::CountProfiler counter("Bits Sent");
        // Both profilers exist in each round and the case picks one. The cast gives the two
        // branches a common type, so the result binds to the chosen object.
        Profiling::Profiler& profiler = c.count ? static_cast<Profiling::Profiler&>(counter) : code;
        auto item = make<ProfilingItem>(profiler);
        EXPECT_EQ(profiler.getName(), item->getName()) << c.name;
        // Even for an empty list fill adds at two times a second apart, so the cases that expect
        // no completed bucket must not call it.
        if (!c.buckets.empty())
            fill(profiler, c.buckets);
        item->update();
        EXPECT_EQ(c.value, item->getValue()) << c.name;
        EXPECT_EQ(c.text, item->getValueString()) << c.name;
    }
}

TEST(StatsItem, ScopesWithoutEntriesShowThePercentageOnly) {
    ProfilerSettings settings(0.01, 3);
    for (bool entry : {false, true}) {
        Profiling::CodeProfiler profiler("Heartbeat");
        auto item = make<ProfilingItem>(profiler);
        EXPECT_EQ("?", call(item.get(), "GetValueString").read<std::string>()) << entry;
        // Each scope sleeps 15 ms, longer than the 10 ms bucket span, so by the end of the loop at
        // least one bucket has been completed and the text is no longer "?".
        for (int i = 0; i < 4; ++i) {
            Profiling::CodeProfilerScope scope(profiler, entry);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        const std::string text = call(item.get(), "GetValueString").read<std::string>();
        // Reads the number stored by the update inside the call above, so number and text belong
        // to the same reading.
        EXPECT_GT(item->getValue(), 0) << entry;
        EXPECT_LE(item->getValue(), 1) << entry;
        // With entries the percentage stands in brackets at the end, as in "62.5ms, 16fps (25%)";
        // without them the text is the percentage alone.
        EXPECT_EQ(entry ? ')' : '%', text.back()) << text;
        EXPECT_EQ(entry, text.find("fps (") != std::string::npos) << text;
    }
}

TEST(StatsItem, ProfilingItemReadsTheWindowAtEachUpdate) {
    ProfilerSettings settings(0.5, 1);
    Profiling::CodeProfiler profiler("Render");
    auto item = make<ProfilingItem>(profiler);
    fill(profiler, {{0.5, 0}, {0.25, 0}});
    EXPECT_EQ("25%", call(item.get(), "GetValueString").read<std::string>());
    // The item already exists and gets no new samples, so only the window can change the result:
    // from the last bucket's 0.25 / 1 to (0.5 + 0.25) / 2 = 37.5%.
    Profiling::setProfilerWindow(2);
    EXPECT_EQ("37.5%", call(item.get(), "GetValueString").read<std::string>());
}

TEST(StatsItem, ProfilerWindowKeepsAMinimum) {
    // Values below 0.001 are raised to it. NaN has a case of its own because it compares false
    // with every number, so a simple "less than the minimum" check would let it through.
    const struct {
        double set;
        double stored;
    } cases[] = {
        {5, 5}, {0.001, 0.001}, {0, 0.001}, {-2, 0.001}, {std::numeric_limits<double>::quiet_NaN(), 0.001},
    };
    for (const auto& c : cases) {
        Profiling::setProfilerWindow(c.set);
        EXPECT_EQ(c.stored, Profiling::getProfilerWindow()) << c.set;
    }
    // No ProfilerSettings is used here, so the window is put back by hand for the tests that
    // follow.
    Profiling::setProfilerWindow(3.0);
}

TEST(StatsItem, GetTimesSumsTheGivenWindow) {
    ProfilerSettings settings(0.5, 3);
    Profiling::CodeProfiler profiler("Physics");
    auto item = make<ProfilingItem>(profiler);
    fill(profiler, {{0.5, 2}, {0.25, 3}});

    // Taken from the class rather than the item, since the declared signature is checked before
    // any call: one double named window, defaulting to 0.
    const FunctionDescriptor& getTimes = function(ProfilingItem::classDescriptor(), "GetTimes");
    ASSERT_EQ(1u, getTimes.signature.arguments.size());
    EXPECT_EQ(std::string("window"), getTimes.signature.arguments[0].name->toString());
    EXPECT_EQ(std::string("double"), getTimes.signature.arguments[0].type->name.toString());
    EXPECT_EQ(0.0, getTimes.signature.arguments[0].defaultValue.read<double>());

    // Amounts and entries are plain sums over the buckets in the window: two seconds give 0.5 +
    // 0.25 = 0.75 and 2 + 3 = 5. The int case shows that an argument of another number type is
    // converted to the declared double.
    const struct {
        const char* name;
        std::vector<Value> arguments;
        double amount, time;
        int entries;
    } cases[] = {
        // The default window 0 still reads one bucket.
        {"default", {}, 0.25, 1, 3},
        {"one second", {Value(1.0)}, 0.25, 1, 3},
        {"two seconds", {Value(2.0)}, 0.75, 2, 5},
        {"an int argument", {Value(2)}, 0.75, 2, 5},
    };
    for (const auto& c : cases) {
        // For the empty list getArgument returns false, so the call runs with the default value of
        // the signature.
        const Value result = call(item.get(), "GetTimes", c.arguments);
        ASSERT_EQ(std::string("Tuple"), result.getType().name.toString()) << c.name;
        // The tuple's order is fixed: amount, covered time, entries. The first two are doubles and
        // the last an int.
        const std::vector<Value>& values = result.read<Tuple>().values;
        ASSERT_EQ(3u, values.size()) << c.name;
        const char* types[] = {"double", "double", "int"};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::string(types[i]), values[i].getType().name.toString()) << c.name << " " << i;
        EXPECT_EQ(c.amount, values[0].read<double>()) << c.name;
        EXPECT_EQ(c.time, values[1].read<double>()) << c.name;
        EXPECT_EQ(c.entries, values[2].read<int>()) << c.name;
    }
}

TEST(StatsItem, GetValueAndGetValueStringUpdateFirst) {
    // A plain item that nobody formatted.
    auto plain = make<Item>();
    EXPECT_EQ(0.0, call(plain.get(), "GetValue").read<double>());
    EXPECT_EQ("", call(plain.get(), "GetValueString").read<std::string>());
    // A plain item has no source, so the update made by GetValue leaves the number and text set
    // here in place.
    plain->formatValue(7, "%d items", 7);
    EXPECT_EQ(7.0, call(plain.get(), "GetValue").read<double>());
    EXPECT_EQ("7 items", call(plain.get(), "GetValueString").read<std::string>());

    // Each call reads the source again.
    int reads = 0;
    // The source counts its own reads, which makes each update visible: GetValue sees 1 and
    // GetValueString then sees 2. It yields an int, yet GetValue still returns a double.
    auto counted = make<TypedStatsItem<int>>([&] { return ++reads; });
    const Value value = call(counted.get(), "GetValue");
    EXPECT_EQ(std::string("double"), value.getType().name.toString());
    EXPECT_EQ(1.0, value.read<double>());
    const Value text = call(counted.get(), "GetValueString");
    EXPECT_EQ(std::string("string"), text.getType().name.toString());
    EXPECT_EQ("2", text.read<std::string>());
}

TEST(StatsItem, ReadingNeedsLevelOne) {
    Profiling::CodeProfiler profiler("Render");
    auto item = make<ProfilingItem>(profiler);
    // Permission does not grow with the identity's number: 1, 3, 4 and 5 may read, while 0, 2, 6
    // and 7 may not. Each identity therefore has its own row.
    const struct {
        int identity;
        bool allowed;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, true}, {5, true}, {6, false}, {7, false}};
    for (const char* name : {"GetValue", "GetValueString", "GetTimes"}) {
        EXPECT_EQ(1, function(ProfilingItem::classDescriptor(), name).security) << name;
        for (const auto& c : cases) {
            if (c.allowed) {
                EXPECT_NO_THROW(call(item.get(), name, {}, c.identity)) << name << " " << c.identity;
            } else {
                // Caught by hand instead of with EXPECT_THROW so that the message can be compared
                // too; reaching ADD_FAILURE means the call was let through.
                try {
                    call(item.get(), name, {}, c.identity);
                    ADD_FAILURE() << name << " " << c.identity;
                } catch (const std::runtime_error& e) {
                    EXPECT_EQ(std::string("The current security context cannot perform the requested operation"),
                              e.what())
                        << name << " " << c.identity;
                }
            }
        }
    }
    // A thread that never entered a scope is refused too.
    std::thread([&] {
        ListArguments arguments;
        // The descriptor is called directly because the call helper would enter an identity scope
        // first.
        EXPECT_THROW(function(Item::classDescriptor(), "GetValue").call(item.get(), arguments), std::runtime_error);
    }).join();
}

TEST(StatsItem, FormatValueSetsNumberAndText) {
    auto item = make<Item>();
    // The number and the text are independent: the first argument becomes the value, and the rest
    // is formatted in printf style.
    item->formatValue(1.5, "%s=%.3g", "x", 1.5);
    EXPECT_EQ(1.5, item->getValue());
    EXPECT_EQ("x=1.5", item->getValueString());

    // A text longer than any fixed buffer stays whole.
    const std::string longText(1000, 'a');
    item->formatValue(-3, "%s|%d", longText.c_str(), -3);
    EXPECT_EQ(-3, item->getValue());
    EXPECT_EQ(longText + "|-3", item->getValueString());

    item->formatInt(-12);
    EXPECT_EQ(-12, item->getValue());
    EXPECT_EQ("-12", item->getValueString());

    // The number keeps the exact byte count while the text is cut to whole units, so 2500000 reads
    // as 2MB.
    item->formatMemory(2500000);
    EXPECT_EQ(2500000, item->getValue());
    EXPECT_EQ("2MB", item->getValueString());
}

TEST(StatsItem, CreatorsNameAndParentChildren) {
    ProfilerSettings settings(0.5, 1);
    Profiling::CountProfiler profiler("Bits Sent");
    std::uint32_t bytes = 1500;

    auto root = make<Item>();
    auto network = root->createChildItem("Network");
    // The source refers to the local variable, so the change of bytes further down shows at the
    // next read. The variable must outlive reads of this item.
    auto memory = network->createMemItem("Current", [&] { return bytes; });
    auto bits = network->createProfilingItem(profiler);

    EXPECT_EQ("Network", network->getName());
    EXPECT_EQ(root.get(), network->getParent());
    EXPECT_EQ("Current", memory->getName());
    // A profiling item gets no name from the caller; it takes the profiler's.
    EXPECT_EQ("Bits Sent", bits->getName());
    const auto children = network->getChildren();
    ASSERT_TRUE(children);
    ASSERT_EQ(2u, children->size());
    // Children keep the order in which they were created.
    EXPECT_EQ(memory.get(), (*children)[0].get());
    EXPECT_EQ(bits.get(), (*children)[1].get());

    EXPECT_EQ(std::string("StatsItem"), network->getClassName().toString());
    EXPECT_EQ(std::string("StatsItem"), memory->getClassName().toString());
    // Compares addresses, so the memory item shares the very descriptor of Item and not just its
    // name. ProfilingItem, by contrast, has a descriptor of its own.
    EXPECT_EQ(&Item::classDescriptor(), &memory->getDescriptor());
    EXPECT_EQ(std::string("ProfilingItem"), bits->getClassName().toString());
    EXPECT_EQ(&ProfilingItem::classDescriptor(), &bits->getDescriptor());

    EXPECT_EQ("1KB", call(memory.get(), "GetValueString").read<std::string>());
    bytes = 2000000;
    EXPECT_EQ(2000000.0, call(memory.get(), "GetValue").read<double>());
    // One bucket of 4000 over one second, read with the window of 1, gives 4000 per second.
    fill(profiler, {{4000, 0}});
    EXPECT_EQ("4e+03/s", call(bits.get(), "GetValueString").read<std::string>());
}

TEST(StatsItem, OnlyStatisticsItemsGoUnderItemsAndTheService) {
    Profiling::CodeProfiler profiler("Render");
    auto service = make<StatsService>();
    auto item = make<Item>();
    auto profiling = make<ProfilingItem>(profiler);
    // askAddChild reports the parent's own answer, while canAddChild also succeeds if the child
    // agrees. The object value is the row that separates them: the parent declines it, but it may
    // still be placed.
    const struct {
        const char* name;
        std::shared_ptr<Instance> child;
        bool accepted;  // by the parent
        bool placed;    // by the parent or by the child, which may go anywhere
    } children[] = {
        {"item", make<Item>(), true, true},
        {"typed item", make<TypedStatsItem<bool>>([] { return true; }), true, true},
        {"memory item", make<TypedMemItem>([] { return 0u; }), true, true},
        {"profiling item", make<ProfilingItem>(profiler), true, true},
        {"instance", make<Instance>(), false, false},
        {"object value", make<ObjectValue>(), false, true},
        {"service", make<StatsService>(), false, false},
    };
    // The casts give the three parents one element type, which the braced list needs. The same
    // table holds for the service, a plain item and a profiling item.
    for (Instance* parent : {static_cast<Instance*>(service.get()), static_cast<Instance*>(item.get()),
                             static_cast<Instance*>(profiling.get())}) {
        for (const auto& c : children) {
            EXPECT_EQ(c.accepted, parent->askAddChild(c.child.get())) << parent->getName() << " " << c.name;
            EXPECT_EQ(c.placed, parent->canAddChild(c.child.get())) << parent->getName() << " " << c.name;
        }
    }
}

TEST(StatsService, IsTheProvidersServiceStatsAndNotMadeByName) {
    for (const char* className : {"Stats", "StatsItem", "ProfilingItem"}) {
        EXPECT_FALSE(Creatable<Instance>::create(&Name::declare(className))) << className;
    }

    auto provider = make<ServiceProvider>();
    // Before the first typed request there is no service, and the name alone
    // makes none.
    EXPECT_EQ(nullptr, provider->find<StatsService>());
    // Run before the first create, since afterwards the same lookup by name returns the service.
    EXPECT_FALSE(provider->getService("Stats"));
    EXPECT_EQ(0u, provider->numChildren());

    StatsService* stats = provider->create<StatsService>();
    ASSERT_NE(nullptr, stats);
    // Asking again returns the existing service, and the child count of 1 below confirms that no
    // second one was added.
    EXPECT_EQ(stats, provider->create<StatsService>());
    EXPECT_EQ(stats, provider->find<StatsService>());
    EXPECT_EQ(stats, provider->getService("Stats").get());
    // The static form starts from an object inside the tree, here the service itself, and arrives
    // at the same instance.
    EXPECT_EQ(stats, ServiceProvider::create<StatsService>(stats));
    EXPECT_EQ(provider.get(), stats->getParent());
    EXPECT_EQ(1u, provider->numChildren());
    EXPECT_EQ("Stats", stats->getName());
    EXPECT_EQ(std::string("Stats"), stats->getClassName().toString());
    EXPECT_EQ(&StatsService::classDescriptor(), &stats->getDescriptor());

    // Items hang under the service and are found there by name.
    auto lua = make<Item>();
    lua->setName("Lua");
    lua->setParent(stats);
    lua->createChildItem("threads");
    EXPECT_EQ(lua, stats->findFirstChild("Lua"));
    // "threads" is a child of "Lua" and not of the service, so it is found only with the recursive
    // flag.
    EXPECT_TRUE(stats->findFirstChild("threads", true));
}

TEST(StatsService, IsNeverWrittenWithItsProvider) {
    auto provider = make<ServiceProvider>();
    StatsService* stats = provider->create<StatsService>();
    std::shared_ptr<Item> render = make<Item>();
    render->setName("Render");
    render->setParent(stats);
    render->createChildItem("Tex")->formatMemory(1500);
    // The control of this test: without a child that is written, the searches for absent names
    // would also pass on an empty document.
    auto kept = make<ObjectValue>();
    kept->setName("Kept");
    kept->setParent(provider.get());

    // Neither the service nor its items make an element, nor a copy.
    EXPECT_EQ(nullptr, stats->writeXml());
    EXPECT_EQ(nullptr, render->writeXml());
    EXPECT_FALSE(stats->clone());

    // A document of the provider's children holds the other child only,
    // written straight or built as elements.
    std::ostringstream text;
    {
        TextXmlWriter writer(text);
        SerializerV2::writeChildren(*provider, writer);
    }
    EXPECT_NE(std::string::npos, text.str().find("Kept")) << text.str();
    // Covers class names as well as instance names, so neither the service nor its items leave a
    // trace under either.
    for (const char* name : {"Stats", "StatsItem", "Render", "Tex"})
        EXPECT_EQ(std::string::npos, text.str().find(name)) << name << "\n" << text.str();
    // The provider itself does make an element, unlike the service inside it, so the exclusion
    // applies to the child and not to the whole tree.
    std::unique_ptr<XmlElement> element = provider->writeXml();
    ASSERT_TRUE(element);
    std::ostringstream built;
    {
        std::unique_ptr<XmlElement> root = SerializerV2::newRootElement();
        // Ownership of the element passes to the root here, so element is null from this point on.
        root->addChild(std::move(element));
        TextXmlWriter writer(built);
        writer.serialize(*root);
    }
    EXPECT_NE(std::string::npos, built.str().find("Kept")) << built.str();
    // Searching for "Stats" also rules out "StatsItem", which contains it.
    EXPECT_EQ(std::string::npos, built.str().find("Stats")) << built.str();
}

}  // namespace

}  // namespace stats_item_test
