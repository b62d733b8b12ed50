/*
 * Loads the phrase file into a tree of nodes and turns a list of index tokens into the phrase they
 * lead to. instance() runs read once and installs the result, or a bare root if loading fails with
 * a standard exception; phrase then walks the installed tree from its root. A child's place in its
 * vector is its index in a code, so the order of phrases in the file is part of what a code means.
 */
#include "gui/chat/SafeChatTree.h"

#include "core/Name.h"
#include "core/StandardOut.h"
#include "core/content/ContentProvider.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/XmlElement.h"

#include <boost/lexical_cast.hpp>

#include <fstream>
#include <iterator>
#include <locale>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace VNT {

namespace {

std::string trimmed(std::string text) {
    const std::locale locale;
    auto space = [&locale](char c) { return std::isspace(c, locale); };
    while (!text.empty() && space(text.back()))
        text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && space(text[first]))
        ++first;
    return text.substr(first);
}

// Declared before any document is parsed, so that the parser gives the
// tag this very name.
const Name& utteranceTag() {
    static const Name& utterance = Name::declare("utterance");
    return utterance;
}

void readChildren(const XmlElement& element, SafeChatNode& node, int depth) {
    const Name& utterance = utteranceTag();
    for (const XmlElement* child = element.getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getTag() != utterance)
            continue;
        // The document element's children are at depth 0, so 32 nested levels pass and an
        // utterance on the 33rd throws. The limit also bounds this recursion.
        if (depth >= SafeChatTree::maximumDepth)
            throw std::runtime_error("Safe chat phrases are nested too deeply");
        auto phrase = std::make_unique<SafeChatNode>();
        std::string text;
        if (child->value.getString(text))
            phrase->text = trimmed(text);
        readChildren(*child, *phrase, depth + 1);
        node.children.push_back(std::move(phrase));
    }
}

std::unique_ptr<SafeChatNode> emptyRoot() {
    auto root = std::make_unique<SafeChatNode>();
    root->text = "ROOT";
    return root;
}

}  // namespace

std::unique_ptr<SafeChatNode> SafeChatTree::read(std::istream& stream) {
    utteranceTag();
    std::string bytes;
    char chunk[4096];
    // The last read usually comes up short and fails, yet gcount still tells how many bytes it
    // gave; the loop ends when a read gives none.
    while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(stream.gcount()));
        if (bytes.size() > maximumFileBytes)
            throw std::runtime_error("Safe chat file is too large");
    }
    std::istringstream text(bytes);
    TextXmlParser parser(text.rdbuf());
    const std::unique_ptr<XmlElement> document = parser.parse();
    auto root = emptyRoot();
    if (document)
        readChildren(*document, *root, 0);
    return root;
}

SafeChatTree& SafeChatTree::instance() {
    static SafeChatTree tree;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string path = ContentProvider::assetFile("Fonts/safechat.xml");
        try {
            std::ifstream file(path, std::ios::binary);
            if (!file)
                throw std::runtime_error("Unable to open " + path);
            tree.install(read(file));
        } catch (const std::exception& e) {
            StandardOut::singleton()->print(MessageType::Error, "Safe chat phrases not loaded: %s", e.what());
            // The bare root keeps getRoot() from being null after a failed load.
            tree.install(emptyRoot());
        }
    });
    return tree;
}

std::string SafeChatTree::phrase(const std::vector<std::string>& tokens) const {
    if (!root)
        return std::string();
    const SafeChatNode* node = root.get();
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        // The tokens "/sc", "2", "0" lead to the root's child 2 and then to its child 0. A token
        // "-1" becomes 4294967295 as a 32-bit unsigned, so the single upper check below catches it
        // too.
        const unsigned index = static_cast<unsigned>(boost::lexical_cast<int>(tokens[i]));
        if (index >= node->children.size())
            return std::string();
        node = node->children[index].get();
    }
    return node->text;
}

}  // namespace VNT
