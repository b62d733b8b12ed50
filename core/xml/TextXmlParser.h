// Reads the small subset of XML that the system's own files use: one root
// element; elements with attributes and a text body or child elements; the
// entities lt, gt, amp, quot, apos and nbsp and decimal character
// references; and the special form of content addresses, which may carry
// the content itself in Base64. Everything is byte-oriented: no character
// set is decoded. Tag and attribute names are looked up among the declared
// Names and never declared here: text that no Name has reads as the empty
// Name.
//
// The stream is read in windows of 256 KiB, straight into the buffer the
// scanner reads, and parsed in one pass; a token that runs past a window's
// end is carried into the next. The document's nodes and texts go to an
// arena that the root owns.
#pragma once

#include "core/xml/XmlArena.h"
#include "core/xml/XmlParser.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace VNT {

class Name;
class XmlAttribute;
class XmlNameValuePair;

class TextXmlParser : public XmlParser {
public:
    explicit TextXmlParser(std::streambuf* buffer);
    ~TextXmlParser() override;

    // Reads one document; every failure is a std::runtime_error and nothing
    // of the tree reaches the caller. Bytes after the root's end tag are
    // ignored. Embedded Base64 content goes to the content cache once the
    // whole document has been read, never for a document that fails.
    std::unique_ptr<XmlElement> parse() override;

    // Receives the children of a document's root one by one as they are
    // read, so that a reader need not hold the whole document.
    class ChildReader {
    public:
        // A top element's start tag and attributes have been read (the
        // first is the root; the last one closed is returned by parse).
        virtual void rootOpened(XmlElement& root) = 0;
        // A child of the root has been read whole and is the root's only
        // child. Once the call returns it leaves the tree (unless the
        // reader removed it) and its memory is used again.
        // settingsItems: an item of a settings class stands in it.
        virtual void childRead(XmlElement& root, XmlElement& child, bool settingsItems) = 0;

    protected:
        ~ChildReader() = default;
    };
    // Reads one document as parse does, handing each child of the root to
    // the reader instead of keeping it; the root is returned without them.
    // Embedded content reaches the content cache only once the whole
    // document has been read, and what the children describe may use it:
    // from the child that embeds content on, the children stay in the
    // returned root for the caller to read after the parse. Their texts may
    // view this parser's input: they stay valid while the parser lives and
    // parses nothing else.
    std::unique_ptr<XmlElement> parse(ChildReader& reader);

private:
    // The input read so far that texts may still view: the current window
    // [bytes, end), and earlier ones kept while something views them.
    struct Window {
        std::unique_ptr<char[]> bytes;
        // Without the padding after it.
        std::size_t capacity = 0;
    };
    // Starts the input: the first window.
    void readInput();
    // The scan reached the end of the window: the bytes from keep on go to
    // the front of a new window, filled from the stream, and keep and at
    // point into it. False at the end of the input (nothing moves then).
    bool refill(const char*& keep);
    // Earlier windows nothing views any more go (a few are kept for reuse).
    void dropRetiredWindows();
    std::string_view readFirstTag();
    std::string_view readTag();
    // The text up to the next "<" (or the end) after leading whitespace;
    // textHasEntity tells whether it holds an "&".
    std::string_view readText();
    void skipWhitespace();
    // The tag from its "<" (at lt) to its ">", both included.
    std::string_view readTagBody(const char* lt);
    // Handles one tag; returns the root once its end tag has been read.
    std::unique_ptr<XmlElement> handleTag(std::string_view tag);
    void openElement(std::string_view tag);
    // The text after a start tag (none for content), its entities
    // replaced; where a child of the root begins, the arena is marked.
    std::string_view beginElement(bool content);
    // The innermost open element has been read whole.
    void closeElement();
    // True when the attribute's name is declared and its value became a
    // Name: the pair is then appended to tagAttributes.
    bool addAttribute(XmlElement& element, std::string_view token);
    // The attribute's value as a declared Name where the loader asks for
    // one (property and class names), else null.
    const Name* nameValue(const XmlElement& element, const Name& attribute, std::string_view value);
    void readContent(XmlElement& element);
    std::unique_ptr<XmlElement> parseDocument();

    // The declared Name of a text, through a cache of the names this
    // document has used, so that most lookups take no lock.
    const Name& lookup(std::string_view text);
    // The same without the cache of short texts of the input.
    const Name& lookupText(std::string_view text);
    // The text with its entities replaced; a view of the input when it has
    // none, else of a scratch buffer valid until the next call.
    std::string_view decoded(std::string_view text);
    // The text is a view of the input (not of the scratch buffer).
    bool inInput(std::string_view text) const;

    Window window;
    // Earlier windows, kept while texts of the document may view them: in
    // a whole-tree parse until the tag being read is done, while children
    // go to a reader until the child is done, and for the children kept in
    // the tree until the parser parses again or goes.
    std::vector<Window> retired;
    std::vector<Window> spare;
    bool inputEnded = false;
    const char* at = nullptr;
    const char* end = nullptr;
    const Name* contentTag = nullptr;
    bool textHasEntity = false;

    // Declared before the elements, so destroyed after them.
    std::unique_ptr<XmlArena> arena;
    std::vector<XmlElement*> stack;  // open elements
    // Elements opened with no open parent; the first is the root.
    std::vector<std::unique_ptr<XmlElement>> topElements;

    std::unordered_map<std::string_view, const Name*> names;
    // The names met last, by a cheap hash of the text, in front of the map:
    // a document repeats a few tags and attribute names over and over.
    struct RecentName {
        const Name* name = nullptr;
        std::size_t size = 0;
    };
    RecentName recent[128];
    // The same for texts of the input of up to 16 bytes, compared as two
    // words with the bytes after the text masked out (the input always
    // has room after its end for reading them).
    struct RecentShortName {
        const Name* name = nullptr;
        std::uint64_t words[2] = {};
        std::size_t size = 0;
    };
    RecentShortName recentShort[128];
    std::string scratch;

    // Start tags met before whose every part is a declared Name (the tag
    // and each attribute's name and value: property elements), by their
    // text between "<" and ">": the same text gives the same element
    // without being split again. Item tags are not kept (their classes are
    // counted as they are read). A table of startTagSlots places, each
    // found by a hash of the text and taken over by the last tag that
    // hashed to it; texts longer than maxStartTagText are not kept, so the
    // table holds at most slots times that many bytes of text.
    struct StartTag {
        std::string text;
        const Name* name = nullptr;
        std::vector<std::pair<const Name*, const Name*>> attributes;
    };
    static constexpr std::size_t startTagSlots = 256;
    static constexpr std::size_t maxStartTagText = 256;
    // The place of a tag text of the input.
    StartTag& startTagSlot(std::string_view inner);
    // Opens the element of a start tag met before.
    void openKnownElement(const StartTag& known, bool empty);
    std::unique_ptr<StartTag[]> startTags;
    std::vector<std::pair<const Name*, const Name*>> tagAttributes;
    // Where the next attribute of the element being opened goes.
    XmlAttribute** attributeEnd = nullptr;

    // Items of settings classes read so far in this document.
    std::size_t settingsItems = 0;
    // The reader of the root's children, while they go to it.
    ChildReader* childReader = nullptr;
    // The arena, and settingsItems, where the child being read began.
    XmlArena::Mark childMark;
    std::size_t childSettingsItems = 0;
    // The children go to the reader as they are read.
    bool streamChildren = false;
    // Elements of a child being destroyed.
    std::vector<XmlElement*> doomed;
    // The class of the last item and whether it is a settings class.
    const Name* lastClass = nullptr;
    bool lastClassIsSettings = false;

    // Short forms of the digests of embedded content, to their digests.
    std::map<std::string, std::string> hashes;
    // Embedded content read so far, by its digest text, with its mime type:
    // stored when the document is complete.
    std::map<std::string, std::pair<std::string, const Name*>> embedded;
};

}  // namespace VNT
