/*
 * Builds a Huffman code from 256 weights and applies it both ways: encoding looks up a code per
 * byte, decoding walks the tree from the root, right on a 1 bit and left on a 0. The nodes vector
 * owns the tree; root and the links between nodes are plain pointers that die with Clear.
 * BuildFromFrequencies has to run first, since without a root the coding methods return at once.
 * Both ends must build from the same weights, because the output carries no code table.
 */
#include "transport/compression/HuffmanTree.h"

#include "transport/BitStream.h"

#include <list>

namespace VNT {

HuffmanTree::~HuffmanTree() = default;

void HuffmanTree::Clear() {
    nodes.clear();
    root = nullptr;
    for (auto& c : codes)
        c = CodeEntry();
}

void HuffmanTree::BuildFromFrequencies(const std::uint32_t (&weights)[256]) {
    Clear();
    // A list sorted by weight, ascending; a node goes in front of the first
    // node of equal or greater weight, so it precedes equal weights already
    // there. The tie order fixes the codes both ends must share.
    std::list<Node*> sorted;
    auto insert = [&sorted](Node* node) {
        auto at = sorted.begin();
        // The strict comparison stops at an equal weight. With 256 equal weights the list ends up
        // running from value 255 down to 0.
        while (at != sorted.end() && (*at)->weight < node->weight)
            ++at;
        sorted.insert(at, node);
    };
    Node* leaves[256];
    for (int v = 0; v < 256; ++v) {
        nodes.emplace_back(new Node);
        Node* leaf = nodes.back().get();
        leaf->value = std::uint8_t(v);
        leaf->weight = weights[v] == 0 ? 1 : weights[v];
        leaves[v] = leaf;
        insert(leaf);
    }
    // Each round replaces the two lightest nodes by their parent, so 256 leaves take 255 rounds.
    // When the list is empty after taking a pair, that parent spans all leaves and is the root.
    for (;;) {
        Node* left = sorted.front();
        sorted.pop_front();
        Node* right = sorted.front();
        sorted.pop_front();
        nodes.emplace_back(new Node);
        Node* parent = nodes.back().get();
        parent->weight = left->weight + right->weight;
        parent->left = left;
        parent->right = right;
        left->parent = right->parent = parent;
        if (sorted.empty()) {
            root = parent;
            break;
        }
        insert(parent);
    }
    for (int v = 0; v < 256; ++v) {
        std::vector<bool> path;  // leaf to root
        for (const Node* n = leaves[v]; n->parent; n = n->parent)
            path.push_back(n->parent->right == n);
        CodeEntry& entry = codes[v];
        entry.length = std::uint16_t(path.size());
        entry.bits.assign((path.size() + 7) / 8, 0);
        // The path was collected upwards but decoding starts at the root, so it is stored
        // reversed: in a 10-bit code, bit 8 is path[1] and goes to mask 0x80 of byte 1.
        for (std::size_t i = 0; i < path.size(); ++i)
            if (path[path.size() - 1 - i])
                entry.bits[i / 8] |= std::uint8_t(0x80 >> (i % 8));
    }
}

void HuffmanTree::EncodeBytes(const std::uint8_t* input, std::uint32_t count, BitStream& output) const {
    if (!root)
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        const CodeEntry& c = codes[input[i]];
        output.AppendBits(c.bits.data(), c.length, false);
    }
    const int r = output.GetWriteOffset() % 8;
    if (r == 0)
        return;
    // At offset 13 the gap is 3 bits. A tree of 256 leaves has a code of at least 8 bits, so the
    // search succeeds for the largest gap, 7.
    const int gap = 8 - r;
    for (int v = 0; v < 256; ++v) {
        if (codes[v].length > gap) {
            output.AppendBits(codes[v].bits.data(), gap, false);
            return;
        }
    }
}

std::uint32_t HuffmanTree::DecodeBytes(BitStream& input, std::uint32_t bitCount, std::uint32_t maximumCharacters,
                                       std::uint8_t* output) const {
    if (!root || bitCount > std::uint32_t(input.GetUnreadBits()))
        return 0;
    std::uint32_t decoded = 0;
    const Node* n = root;
    for (std::uint32_t i = 0; i < bitCount; ++i) {
        bool bit = false;
        // The length check above covers bitCount bits, so the result needs no test.
        input.Read(bit);
        n = bit ? n->right : n->left;
        if (n->isLeaf()) {
            if (decoded < maximumCharacters)
                output[decoded] = n->value;
            ++decoded;
            n = root;
        }
    }
    return decoded;
}

void HuffmanTree::DecodeToStream(const std::uint8_t* input, std::uint32_t bitCount, BitStream& output) const {
    if (!root || !input)
        return;
    const Node* n = root;
    for (std::uint32_t i = 0; i < bitCount; ++i) {
        // The caller must supply bitCount bits rounded up to whole bytes; no length is checked
        // here.
        const bool bit = (input[i >> 3] & (0x80 >> (i & 7))) != 0;
        n = bit ? n->right : n->left;
        if (n->isLeaf()) {
            output.Write(n->value);
            n = root;
        }
    }
}

}  // namespace VNT
