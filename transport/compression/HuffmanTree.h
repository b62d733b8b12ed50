// A prefix code for the 256 byte values built from 256 weights, with
// encoding and decoding of byte strings through bit streams.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace VNT {

class BitStream;

class HuffmanTree {
public:
    HuffmanTree() = default;
    ~HuffmanTree();
    HuffmanTree(const HuffmanTree&) = delete;
    HuffmanTree& operator=(const HuffmanTree&) = delete;

    // Frees any existing tree, builds the tree and the code table. A zero
    // weight counts as 1.
    void BuildFromFrequencies(const std::uint32_t (&weights)[256]);
    void Clear();
    bool IsBuilt() const { return root != nullptr; }

    // Appends the codes of the bytes, then pads to a whole byte with the start
    // of a code longer than the gap, which decoding never completes.
    void EncodeBytes(const std::uint8_t* input, std::uint32_t count, BitStream& output) const;
    // Reads exactly bitCount bits; stores at most maximumCharacters bytes but
    // returns the number of characters decoded. 0 when bitCount is more than
    // the stream holds (nothing is read then).
    std::uint32_t DecodeBytes(BitStream& input, std::uint32_t bitCount, std::uint32_t maximumCharacters,
                              std::uint8_t* output) const;
    // Decodes bitCount bits of the bytes and writes each decoded byte as 8
    // bits.
    void DecodeToStream(const std::uint8_t* input, std::uint32_t bitCount, BitStream& output) const;

    // The code of a byte value: bits from the most significant bit of the
    // first byte on, and its length in bits.
    const std::vector<std::uint8_t>& Code(std::uint8_t value) const { return codes[value].bits; }
    std::uint16_t CodeLength(std::uint8_t value) const { return codes[value].length; }

private:
    struct Node {
        std::uint8_t value = 0;
        std::uint32_t weight = 0;
        Node* left = nullptr;
        Node* right = nullptr;
        Node* parent = nullptr;
        bool isLeaf() const { return !left && !right; }
    };
    struct CodeEntry {
        std::vector<std::uint8_t> bits;
        std::uint16_t length = 0;
    };

    std::vector<std::unique_ptr<Node>> nodes;  // every node, owned
    Node* root = nullptr;
    CodeEntry codes[256];
};

}  // namespace VNT
