/*
 * Checks a text hash against known values, and the rule that decides whether a cache file is still
 * good for its source. The cache tests use real files in a temporary folder and set modification
 * times themselves, so that writing speed cannot change a result. The query can delete a stale
 * cache, which is why the tests also look at which files remain.
 */
#include "world/gameplay/NameHash.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace VNT {
namespace {

namespace fs = std::filesystem;

TEST(NameHash, KnownTexts) {
    // The fold starts from 0, so the empty text gives 0 and a single character gives its own code,
    // 65 for "A".
    const struct {
        const char* text;
        std::int32_t hash;
    } cases[] = {{"", 0}, {"A", 65}, {"abc", 822160044}};
    for (const auto& c : cases)
        EXPECT_EQ(nameHash(c.text), c.hash) << c.text;
}

TEST(NameHash, StaysWithin31BitsAndContinuesAFold) {
    // A thousand bytes of the highest value overflow 32 bits many times over; the result must
    // still not be negative.
    const std::string long_(1000, '\xff');
    EXPECT_GE(nameHash(long_), 0);
    // Folding "bc" onto the hash of "a" restarts the multiplier, so it is
    // not the hash of "abc".
    std::uint32_t hash = 0;
    stringHash(hash, "a", 1);
    EXPECT_EQ(hash, 97u);
    stringHash(hash, "bc", 2);
    EXPECT_NE(static_cast<std::int32_t>(hash), nameHash("abc"));
}

class CacheFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("vnt_cache_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        cache = (folder / "cache.png").string();
        source = (folder / "source.xml").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    // The temporary stream closes at the end of the statement, so the file is complete before its
    // time is read or set.
    static void write(const std::string& path) { std::ofstream(path) << "x"; }
    static void setTime(const std::string& path, fs::file_time_type t) { fs::last_write_time(path, t); }

    fs::path folder;
    std::string cache;
    std::string source;
};

TEST_F(CacheFile, SameTimeIsCurrentAndKept) {
    write(cache);
    write(source);
    const auto t = fs::last_write_time(source);
    // Copying the time makes the two exactly equal, which two separate writes would not ensure.
    // Equal counts as current.
    setTime(cache, t);
    EXPECT_TRUE(isCacheFileCurrent(cache, source));
    EXPECT_TRUE(fs::exists(cache));
}

TEST_F(CacheFile, OlderCacheIsDeleted) {
    write(cache);
    write(source);
    const auto t = fs::last_write_time(source);
    setTime(cache, t - std::chrono::seconds(5));
    EXPECT_FALSE(isCacheFileCurrent(cache, source));
    EXPECT_FALSE(fs::exists(cache));
}

TEST_F(CacheFile, NewerCacheIsCurrent) {
    write(cache);
    write(source);
    setTime(cache, fs::last_write_time(source) + std::chrono::seconds(5));
    EXPECT_TRUE(isCacheFileCurrent(cache, source));
}

TEST_F(CacheFile, MissingCacheDeletesNothing) {
    write(source);
    EXPECT_FALSE(isCacheFileCurrent(cache, source));
    EXPECT_TRUE(fs::exists(source));
}

TEST_F(CacheFile, UnreadableSourceIsNotCurrentAndKeepsTheCache) {
    write(cache);
    // Without a source there is no time to compare: the answer is no, but unlike an older cache
    // this one is kept.
    EXPECT_FALSE(isCacheFileCurrent(cache, (folder / "missing.xml").string()));
    EXPECT_TRUE(fs::exists(cache));
}

}  // namespace
}  // namespace VNT
