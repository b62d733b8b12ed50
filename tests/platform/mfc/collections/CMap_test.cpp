/*
 * Pins down the order and the archive format of the collection classes. Map order matters beyond
 * iteration because Serialize writes pairs in that order, so the tests fix the hash, the bucket
 * count and the place within a bucket. Round trips store into a memory file, close the storing
 * archive, rewind the file and load a fresh collection.
 */
#include "platform/mfc/collections/TypedCollections.h"
#include "platform/mfc/files/CMemFile.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;

namespace {

template <class Map>
std::vector<UINT> keysInOrder(const Map& map) {
    std::vector<UINT> keys;
    // GetNextAssoc moves p on and sets it to null after the last pair, so the loop has no step of
    // its own. An empty map gives a null start and an empty result.
    for (POSITION p = map.GetStartPosition(); p;) {
        UINT key;
        BOOL value;
        map.GetNextAssoc(p, key, value);
        keys.push_back(key);
    }
    return keys;
}

}  // namespace

TEST(CMap, IteratesByBucketThenNewestFirst) {
    // 17 buckets; key k lies in bucket (k >> 4) % 17.
    CMap<UINT, UINT, BOOL, BOOL> map;
    for (UINT key : {1u, 2u, 300u, 16u, 17u, 40000u, 272u})
        map.SetAt(key, TRUE);
    // buckets: 1, 2 -> 0; 300 -> 1; 16, 17 -> 1; 272 -> 0 (17 % 17); 40000 -> 2500 % 17 = 1
    EXPECT_EQ(keysInOrder(map), (std::vector<UINT>{272, 2, 1, 40000, 17, 16, 300}));
    // Removal unlinks the key and leaves its neighbours in bucket 0 in order. The second attempt
    // finds nothing and returns FALSE.
    EXPECT_TRUE(map.RemoveKey(2));
    EXPECT_FALSE(map.RemoveKey(2));
    EXPECT_EQ(keysInOrder(map), (std::vector<UINT>{272, 1, 40000, 17, 16, 300}));

    CMap<UINT, UINT, BOOL, BOOL> wide;
    // The bucket count has to be set while the map is empty, since it decides where each key is
    // placed.
    wide.InitHashTable(127);
    for (UINT key : {9148u, 9149u, 32900u, 100u})
        wide.SetAt(key, TRUE);
    // 9148 >> 4 = 571 -> 63; 32900 >> 4 = 2056 -> 24; 100 >> 4 = 6
    EXPECT_EQ(keysInOrder(wide), (std::vector<UINT>{100, 32900, 9149, 9148}));
}

TEST(CMap, SerializesCountThenPairsInMapOrder) {
    CMap<UINT, UINT, int, int> map;
    map.SetAt(1, 10);
    map.SetAt(2, 20);
    CMemFile file;
    {
        // The inner scope ends the archive before the length is read, because its destructor
        // flushes buffered data to the file.
        CArchive ar(&file, CArchive::store);
        map.Serialize(ar);
    }
    // A 2-byte count comes first, then two pairs of a 4-byte key and a 4-byte value: 2 + 16 = 18.
    ASSERT_EQ(file.GetLength(), 2u + 2u * 8u);
    file.SeekToBegin();
    BYTE bytes[18];
    file.Read(bytes, 18);
    // Values are little-endian, so these are low bytes: the count at 0, the first key at 2 and its
    // value at 2 + 4 = 6.
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[2], 2) << "the newer key of bucket 0 first";
    EXPECT_EQ(bytes[6], 20);
    file.SeekToBegin();
    CMap<UINT, UINT, int, int> back;
    CArchive ar(&file, CArchive::load);
    back.Serialize(ar);
    int value = 0;
    EXPECT_TRUE(back.Lookup(1, value));
    EXPECT_EQ(value, 10);
    EXPECT_EQ(back.GetCount(), 2);
}

TEST(CMapStringToPtr, HashesTextByItsBytes) {
    CMapStringToPtr map;
    int a = 0, b = 0;
    map.SetAt("Alpha", &a);
    map.SetAt("beta", &b);
    void* found = nullptr;
    EXPECT_TRUE(map.Lookup("beta", found));
    EXPECT_EQ(found, &b);
    EXPECT_FALSE(map.Lookup("Beta", found));
    // Each step multiplies the hash so far by 33 and adds the next byte, starting from 0: 97, then
    // 97 * 33 + 98 = 3299.
    EXPECT_EQ(HashKey("ab"), ('a' * 33u) + 'b');
}

TEST(Collections, ArraysAndListsKeepTheirOrder) {
    CStringArray strings;
    strings.Add("one");
    strings.Add("three");
    strings.InsertAt(1, "two");
    EXPECT_EQ(strings.GetSize(), 3);
    EXPECT_EQ(strings[1], "two");
    strings.RemoveAt(0);
    EXPECT_EQ(strings[0], "two");
    // Two strings are left, so index 5 is out of range and GetAt throws rather than reading past
    // the end.
    EXPECT_THROW(strings.GetAt(5), std::out_of_range);

    CStringList list;
    list.AddTail("b");
    list.AddHead("a");
    POSITION c = list.AddTail("c");
    list.InsertBefore(c, "b2");
    std::vector<CString> seen;
    for (POSITION p = list.GetHeadPosition(); p;)
        seen.push_back(list.GetNext(p));
    EXPECT_EQ(seen, (std::vector<CString>{"a", "b", "b2", "c"}));
    // FindIndex counts from 0, and both calls give the POSITION of the same node.
    EXPECT_EQ(list.Find("b2"), list.FindIndex(2));

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        list.Serialize(ar);
    }
    file.SeekToBegin();
    CStringList back;
    CArchive ar(&file, CArchive::load);
    back.Serialize(ar);
    EXPECT_EQ(back.GetCount(), 4);
    EXPECT_EQ(back.GetTail(), "c");
}

TEST(Collections, AHostileCountFailsBeforeAllocating) {
    // A count of 2^32 - 2 elements of 4 bytes with four bytes behind it.
    BYTE bytes[] = {0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
    // A leading word of 0xFFFF announces that a 32-bit count follows, here FE FF FF FF, which is
    // 4294967294.
    CMemFile file(bytes, sizeof bytes);
    CArchive ar(&file, CArchive::load);
    CUIntArray numbers;
    try {
        numbers.Serialize(ar);
        FAIL() << "no exception";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        // MFC exceptions are thrown by pointer, and the handler that ends one must call Delete on
        // it.
        e->Delete();
    }
    EXPECT_EQ(numbers.GetSize(), 0);
}
