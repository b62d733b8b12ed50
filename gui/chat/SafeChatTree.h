// The safe-chat phrases: a tree read once from "Fonts/safechat.xml" in the
// asset folder. A safe-chat code names a phrase by its path of child
// indexes from the root, so only numbers travel between players.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace VNT {

struct SafeChatNode {
    std::string text;
    std::vector<std::unique_ptr<SafeChatNode>> children;
};

class SafeChatTree {
public:
    // The file is outside data: larger files and deeper trees are refused.
    static constexpr std::size_t maximumFileBytes = 1 << 20;
    static constexpr int maximumDepth = 32;

    // The process-wide tree, read on the first call. A missing or broken
    // file is reported once on the output and leaves a root without
    // phrases, so the game still starts.
    static SafeChatTree& instance();

    // Reads a document: the "utterance" children of the document element,
    // to any depth up to the limit, each with its text trimmed; other
    // elements are skipped with everything inside them. The root's text is
    // "ROOT". Throws std::runtime_error on a document that cannot be read.
    static std::unique_ptr<SafeChatNode> read(std::istream& stream);

    // The phrase for tokens split from a chat text: the first is the
    // command word, each further one a decimal child index from the root
    // down. An index out of range (negatives included) gives "". A token
    // that is not a decimal int throws boost::bad_lexical_cast.
    std::string phrase(const std::vector<std::string>& tokens) const;

    const SafeChatNode* getRoot() const { return root.get(); }
    // Replaces the tree (tests install their own).
    void install(std::unique_ptr<SafeChatNode> newRoot) { root = std::move(newRoot); }

private:
    std::unique_ptr<SafeChatNode> root;
};

}  // namespace VNT
