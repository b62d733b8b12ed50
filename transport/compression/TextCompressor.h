// The process-wide holder of the Huffman trees that code texts on the wire,
// one per language id; the English tree is language 0. It exists while at
// least one peer holds a reference.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace VNT {

class BitStream;
class HuffmanTree;

class TextCompressor {
public:
    // The weights of the English tree, indexed by byte value.
    static const std::uint32_t englishFrequencies[256];

    // The first call creates the instance; each call counts one reference.
    static void Acquire();
    // The call that brings the count to 0 destroys the instance.
    static void Release();
    // The instance, or null when nobody holds a reference.
    static TextCompressor* Instance();

    ~TextCompressor();

    // A packed unsigned 32-bit bit count N, then N bits of codes. A null text
    // is the count 0 alone. With maximumCharacters above 0 and not above the
    // text's length, maximumCharacters - 1 characters are coded. Nothing is
    // written for an unknown language.
    void EncodeText(const char* text, int maximumCharacters, BitStream& output, int languageId) const;
    // Reads a coded text into the buffer of maximumCharacters bytes,
    // zero-terminated; a longer text is cut but all its bits are consumed.
    // False for an unknown language, a short stream or no buffer.
    bool DecodeText(char* output, int maximumCharacters, BitStream& input, int languageId) const;

    const HuffmanTree* Tree(int languageId) const;

private:
    TextCompressor();

    std::vector<std::pair<int, std::unique_ptr<HuffmanTree>>> trees;  // sorted by language id
};

}  // namespace VNT
