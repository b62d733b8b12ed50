/*
 * Codes texts as a packed bit count followed by Huffman codes, using one shared, reference-counted
 * instance. Acquire and Release create and destroy it under instanceLock, and its constructor
 * fills the tree list that Tree searches. EncodeText and DecodeText look up their tree first and
 * then work on the caller's stream, without changing the instance.
 */
#include "transport/compression/TextCompressor.h"

#include "transport/BitStream.h"
#include "transport/compression/HuffmanTree.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace VNT {

namespace {
std::mutex instanceLock;
TextCompressor* instance = nullptr;
int references = 0;
}  // namespace

// Changing a weight can change the codes, so both ends need identical tables.
const std::uint32_t TextCompressor::englishFrequencies[256] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    722,  0,   0,   2,     0,    0,    0,    0,   0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,   0,   11084, 58,   63,   1,    0,   31,
    0,    317,  64,   64,   44,   0,    695,  62,   980,  266,  69,   67,  56,  7,     73,   3,    14,   2,   69,
    1,    167,  9,    1,    2,    25,   94,   0,    195,  139,  34,   96,  48,  103,   56,   125,  653,  21,  5,
    23,   64,   85,   44,   34,   7,    92,   76,   147,  12,   14,   57,  15,  39,    15,   1,    1,    1,   2,
    3,    0,    3611, 845,  1077, 1884, 5870, 841,  1057, 2501, 3212, 164, 531, 2019,  1330, 3056, 4037, 848, 47,
    2586, 2919, 4771, 1707, 535,  1106, 152,  1243, 100,  0,    2,    0,   10,  0,
    // 128 to 255: all 0
};

TextCompressor::TextCompressor() {
    std::unique_ptr<HuffmanTree> english(new HuffmanTree);
    english->BuildFromFrequencies(englishFrequencies);
    trees.emplace_back(0, std::move(english));
}

// Defined here because destroying the owned trees needs the complete HuffmanTree type, which the
// header only declares.
TextCompressor::~TextCompressor() = default;

void TextCompressor::Acquire() {
    std::lock_guard<std::mutex> hold(instanceLock);
    if (references++ == 0)
        instance = new TextCompressor;
}

void TextCompressor::Release() {
    std::lock_guard<std::mutex> hold(instanceLock);
    // An unmatched call is ignored; otherwise the count would go negative and the next Acquire
    // would not create an instance.
    if (references == 0)
        return;
    if (--references == 0) {
        delete instance;
        instance = nullptr;
    }
}

// The lock covers just the read of the pointer. A caller must hold its own reference while using
// the result, or the last Release deletes it.
TextCompressor* TextCompressor::Instance() {
    std::lock_guard<std::mutex> hold(instanceLock);
    return instance;
}

const HuffmanTree* TextCompressor::Tree(int languageId) const {
    // The map is read-only after construction, so both threads may search it
    // at once; no remembered last lookup is shared between them.
    auto at =
        std::lower_bound(trees.begin(), trees.end(), languageId,
                         [](const std::pair<int, std::unique_ptr<HuffmanTree>>& e, int id) { return e.first < id; });
    // lower_bound gives the first id not below the one sought, so the id must still be compared:
    // with only language 0 present, -1 finds entry 0 and is rejected here.
    return at != trees.end() && at->first == languageId ? at->second.get() : nullptr;
}

void TextCompressor::EncodeText(const char* text, int maximumCharacters, BitStream& output, int languageId) const {
    const HuffmanTree* tree = Tree(languageId);
    if (!tree)
        return;
    if (!text) {
        output.WritePacked(std::uint32_t(0));
        return;
    }
    const std::size_t length = std::strlen(text);
    std::size_t count = length;
    // Leaves room for a terminator in a buffer of that size: "hello" with a maximum of 5 is cut to
    // 4 characters, with 6 it is coded whole. A maximum of 0 or less sets no limit.
    if (maximumCharacters > 0 && std::size_t(maximumCharacters) <= length)
        count = std::size_t(maximumCharacters) - 1;
    // The bit count precedes the codes on the wire, so they are built in a separate stream first.
    // That stream starts at bit 0, which makes the count, padding included, a multiple of 8.
    BitStream coded;
    tree->EncodeBytes(reinterpret_cast<const std::uint8_t*>(text), std::uint32_t(count), coded);
    output.WritePacked(std::uint32_t(coded.GetWriteOffset()));
    output.AppendBits(coded.GetData(), coded.GetWriteOffset(), false);
}

bool TextCompressor::DecodeText(char* output, int maximumCharacters, BitStream& input, int languageId) const {
    const HuffmanTree* tree = Tree(languageId);
    if (!tree || !output || maximumCharacters <= 0)
        return false;
    output[0] = '\0';
    std::uint32_t bitCount = 0;
    if (!input.ReadPacked(bitCount))
        return false;
    // DecodeBytes returns 0 for a short stream and for an empty text alike; this test tells them
    // apart.
    if (bitCount > std::uint32_t(input.GetUnreadBits()))
        return false;
    const std::uint32_t decoded =
        tree->DecodeBytes(input, bitCount, std::uint32_t(maximumCharacters), reinterpret_cast<std::uint8_t*>(output));
    // decoded counts characters beyond the buffer too. Six characters for a buffer of 4 store
    // four, and the last is overwritten, leaving three and the terminator.
    if (decoded < std::uint32_t(maximumCharacters))
        output[decoded] = '\0';
    else
        output[maximumCharacters - 1] = '\0';
    return true;
}

}  // namespace VNT
