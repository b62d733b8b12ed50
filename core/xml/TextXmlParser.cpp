#include "core/xml/TextXmlParser.h"

#include "core/content/ContentId.h"
#include "core/content/ContentProvider.h"
#include "core/content/MD5Hasher.h"
#include "core/Name.h"
#include "core/reflection/Type.h"
#include "core/settings/GlobalSettings.h"
#include "core/xml/Base64.h"
#include "core/xml/XmlArena.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlNames.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VNT {

TextXmlParser::TextXmlParser(std::streambuf* buffer) : XmlParser(buffer) {}

TextXmlParser::~TextXmlParser() = default;

namespace {

bool isWhitespace(char c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// Character classes of the attribute split: 1 whitespace, 2 double quote.
struct TagClasses {
    unsigned char of[256] = {};
    TagClasses() {
        for (int c : {9, 10, 12, 13, 32})
            of[c] = 1;
        of[static_cast<unsigned char>('"')] = 2;
    }
};
const TagClasses tagClasses;

// The input is followed by at least inputPadding readable bytes, the first
// of which are zero: scans read whole 16-byte blocks without checking the
// end within a block, and a zero byte stops every whitespace run.
constexpr std::size_t inputPadding = 64;
// The usual window: it stays in the processor's caches while it is filled
// and scanned. A token longer than half a window gets a larger one.
constexpr std::size_t windowBytes = 256 * 1024;
// Windows of the usual size kept for reuse.
constexpr std::size_t spareWindows = 2;

#if defined(__SSE2__)
// The 16 bytes at p compared with c, one bit a byte.
inline unsigned matches(const char* p, __m128i c) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, c)));
}
#endif

// The first c in [p, end), or null.
inline const char* scanFor(const char* p, const char* end, char c) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    for (; p < end; p += 16) {
        if (const unsigned m = matches(p, wanted)) {
            const char* hit = p + __builtin_ctz(m);
            return hit < end ? hit : nullptr;
        }
    }
    return nullptr;
#else
    return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
#endif
}

// The first "<" in [p, end), or end; entity tells whether an "&" stands
// before it.
inline const char* scanText(const char* p, const char* end, bool& entity) {
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i amp = _mm_set1_epi8('&');
    for (; p < end; p += 16) {
        const unsigned l = matches(p, lt);
        const unsigned a = matches(p, amp);
        if (l) {
            const unsigned at = static_cast<unsigned>(__builtin_ctz(l));
            const char* hit = p + at;
            if (hit >= end) {
                entity = entity || (a & ((1u << (end - p)) - 1u)) != 0;
                return end;
            }
            entity = entity || (a & ((1u << at) - 1u)) != 0;
            return hit;
        }
        if (a)
            entity = entity || p + __builtin_ctz(a) < end;
    }
    return end;
#else
    const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
    const char* stop = lt ? lt : end;
    entity = std::memchr(p, '&', static_cast<std::size_t>(stop - p)) != nullptr;
    return stop;
#endif
}

bool beginsWith(std::string_view text, const char* prefix) { return text.substr(0, std::strlen(prefix)) == prefix; }

// Whether the tag text (from its "<") starts with "<" then c.
bool tagStartsWith(std::string_view tag, char c) { return tag.size() >= 2 && tag[1] == c; }

// Byte-wise equality of two texts of the same short length.
bool sameBytes(const char* a, const char* b, std::size_t size) {
    if (size > 16)
        return std::memcmp(a, b, size) == 0;
    for (std::size_t i = 0; i < size; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The tag text without its "<" and ">".
std::string_view innerOf(std::string_view tag) {
    return tag.size() >= 2 ? tag.substr(1, tag.size() - 2) : std::string_view();
}

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// The byte of "&#digits": the low eight bits of the decimal number, read as
// far as digits go.
char characterReference(std::string_view entity) {
    if (entity.size() == 1)
        fail("bad XML. No character code following #");
    if (entity[1] == 'x')
        fail("Unable to parse hexidecimal character code");
    std::uint32_t code = 0;
    for (std::size_t i = 1; i < entity.size() && entity[i] >= '0' && entity[i] <= '9'; ++i)
        code = code * 10 + static_cast<std::uint32_t>(entity[i] - '0');
    return static_cast<char>(code & 0xFF);
}

void decodeEntities(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.data() + i, text.size() - i);
            return;
        }
        out.append(text.data() + i, amp - i);
        // Without a later ";" the rest of the text is the entity's name.
        const std::size_t semicolon = text.find(';', amp + 1);
        const std::size_t stop = semicolon == std::string_view::npos ? text.size() : semicolon;
        const std::string_view entity = text.substr(amp + 1, stop - amp - 1);
        i = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
        if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "amp")
            out += '&';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (entity == "nbsp")
            out += ' ';
        else if (!entity.empty() && entity[0] == '#')
            out += characterReference(entity);
        else {
            out += '&';
            out.append(entity.data(), entity.size());
            out += ';';
        }
    }
}

}  // namespace

namespace {

// For each length up to 16, the two words that keep that many bytes of a
// 16-byte load, whatever the byte order.
struct ShortMasks {
    std::uint64_t of[17][2];
    ShortMasks() {
        for (std::size_t size = 0; size <= 16; ++size) {
            unsigned char bytes[16] = {};
            std::memset(bytes, 0xFF, size);
            std::memcpy(of[size], bytes, sizeof bytes);
        }
    }
};
const ShortMasks shortMasks;

}  // namespace

const Name& TextXmlParser::lookup(std::string_view text) {
    const std::size_t size = text.size();
    const char* const first = window.bytes.get();
    if (size <= 16 && text.data() >= first && text.data() + 16 <= first + window.capacity + inputPadding) {
        std::uint64_t words[2];
        std::memcpy(words, text.data(), sizeof words);
        words[0] &= shortMasks.of[size][0];
        words[1] &= shortMasks.of[size][1];
        const std::uint64_t mixed = (words[0] * 0x9E3779B97F4A7C15ull) ^ (words[1] * 0xC2B2AE3D27D4EB4Full) ^ size;
        RecentShortName& slot = recentShort[(mixed >> 32) % (sizeof recentShort / sizeof recentShort[0])];
        if (slot.name && slot.size == size && slot.words[0] == words[0] && slot.words[1] == words[1])
            return *slot.name;
        const Name& name = lookupText(text);
        if (!name.isNull()) {
            slot.name = &name;
            slot.size = size;
            slot.words[0] = words[0];
            slot.words[1] = words[1];
        }
        return name;
    }
    return lookupText(text);
}

const Name& TextXmlParser::lookupText(std::string_view text) {
    const std::size_t size = text.size();
    std::size_t hash = size;
    if (size != 0) {
        const auto byte = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(text[i])); };
        hash = hash * 7 ^ byte(0) * 31 ^ byte(size / 2) * 131 ^ byte(size - 1) * 17;
    }
    RecentName& slot = recent[hash % (sizeof recent / sizeof recent[0])];
    if (slot.name && slot.size == size && sameBytes(slot.name->c_str(), text.data(), size))
        return *slot.name;
    const Name* name;
    auto it = names.find(text);
    if (it != names.end()) {
        name = it->second;
    } else {
        name = &Name::lookup(std::string(text));
        if (name->isNull())
            return *name;
        // Names live as long as the process: the key views the Name's own
        // text.
        names.emplace(std::string_view(name->toString()), name);
    }
    slot.name = name;
    slot.size = size;
    return *name;
}

bool TextXmlParser::inInput(std::string_view text) const {
    const char* const first = window.bytes.get();
    return text.data() >= first && text.data() + text.size() <= end;
}

std::string_view TextXmlParser::decoded(std::string_view text) {
    if (text.find('&') == std::string_view::npos)
        return text;
    decodeEntities(text, scratch);
    return scratch;
}

void TextXmlParser::readInput() {
    // Texts of an earlier document are no longer viewed.
    if (window.bytes)
        retired.push_back(std::move(window));
    dropRetiredWindows();
    window = Window();
    inputEnded = false;
    at = end = nullptr;
    refill(at);
}

bool TextXmlParser::refill(const char*& keep) {
    if (inputEnded)
        return false;
    const std::size_t kept = static_cast<std::size_t>(end - keep);
    const std::size_t atOffset = static_cast<std::size_t>(at - keep);
    // The kept bytes go to the front of another window: the old one may
    // still be viewed, so it is retired, not overwritten.
    Window next;
    next.capacity = std::max(windowBytes, 2 * kept);
    if (next.capacity == windowBytes && !spare.empty()) {
        next = std::move(spare.back());
        spare.pop_back();
    } else {
        next.bytes.reset(new char[next.capacity + inputPadding]);
    }
    char* const start = next.bytes.get();
    if (kept != 0)
        std::memcpy(start, keep, kept);
    if (window.bytes)
        retired.push_back(std::move(window));
    window = std::move(next);
    std::size_t size = kept;
    // A stream may hand out less than asked before its end: only nothing
    // at all ends the input.
    while (size < window.capacity) {
        const std::streamsize got = buffer->sgetn(start + size, static_cast<std::streamsize>(window.capacity - size));
        if (got <= 0) {
            inputEnded = true;
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    std::memset(start + size, 0, inputPadding);
    keep = start;
    at = start + atOffset;
    end = start + size;
    return size > kept;
}

void TextXmlParser::dropRetiredWindows() {
    for (Window& w : retired)
        if (w.capacity == windowBytes && spare.size() < spareWindows)
            spare.push_back(std::move(w));
    retired.clear();
}

inline void TextXmlParser::skipWhitespace() {
    // The zero byte after the window ends every run.
    for (;;) {
        while (tagClasses.of[static_cast<unsigned char>(*at)] == 1)
            ++at;
        if (at != end || !refill(at))
            return;
    }
}

TextXmlParser::StartTag& TextXmlParser::startTagSlot(std::string_view inner) {
    // The first and the last eight bytes (fewer bytes masked), and the
    // size; the padding after the input makes the loads safe.
    const std::size_t size = inner.size();
    std::uint64_t head, tail = 0;
    std::memcpy(&head, inner.data(), sizeof head);
    if (size < 8)
        head &= (std::uint64_t(1) << (size * 8)) - 1;
    else
        std::memcpy(&tail, inner.data() + size - 8, sizeof tail);
    const std::uint64_t mixed = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ size;
    return startTags[(mixed >> 40) % startTagSlots];
}

inline std::string_view TextXmlParser::readTagBody(const char* lt) {
    const char* gt = scanFor(at, end, '>');
    while (!gt) {
        const std::size_t scanned = static_cast<std::size_t>(end - lt);
        if (!refill(lt)) {
            at = end;
            fail("Expected '>' but got EOF in Xml stream");
        }
        gt = scanFor(lt + scanned, end, '>');
    }
    at = gt + 1;
    return std::string_view(lt, static_cast<std::size_t>(at - lt));
}

std::string_view TextXmlParser::readFirstTag() {
    skipWhitespace();
    // At most four bytes may stand before the first "<": room for a
    // byte-order mark.
    for (int i = 0;; ++i) {
        if (i == 5)
            fail("tag expected after Byte-Order-Mark");
        if (at == end && !refill(at))
            fail("Expected '<' but got EOF in Xml stream");
        if (*at++ == '<')
            break;
    }
    return readTagBody(at - 1);
}

std::string_view TextXmlParser::readTag() {
    skipWhitespace();
    if (at == end || *at != '<')
        fail("tag expected");
    ++at;
    return readTagBody(at - 1);
}

std::string_view TextXmlParser::readText() {
    skipWhitespace();
    textHasEntity = false;
    const char* start = at;
    const char* stop = scanText(start, end, textHasEntity);
    while (stop == end) {
        const std::size_t scanned = static_cast<std::size_t>(end - start);
        if (!refill(start)) {
            stop = end;
            break;
        }
        stop = scanText(start + scanned, end, textHasEntity);
    }
    std::string_view text(start, static_cast<std::size_t>(stop - start));
    at = stop;
    return text;
}

std::unique_ptr<XmlElement> TextXmlParser::parse() {
    embedded.clear();
    settingsItems = 0;
    std::unique_ptr<XmlElement> root = parseDocument();
    for (const auto& [digest, content] : embedded) {
        std::istringstream bytes(content.first);
        ContentProvider::storeHashedContent(bytes, *content.second);
    }
    embedded.clear();
    return root;
}

std::unique_ptr<XmlElement> TextXmlParser::parse(ChildReader& reader) {
    struct Reading {
        TextXmlParser& parser;
        ~Reading() {
            parser.childReader = nullptr;
            parser.streamChildren = false;
        }
    } reading{*this};
    childReader = &reader;
    return parse();
}

std::unique_ptr<XmlElement> TextXmlParser::parseDocument() {
    stack.clear();
    topElements.clear();
    arena = std::make_unique<XmlArena>();
    if (!startTags)
        startTags = std::make_unique<StartTag[]>(startTagSlots);
    readInput();
    if (at == end)
        fail("TextXmlParser::parse empty file");
    streamChildren = childReader != nullptr;
    // Tags are looked up, never declared: the content tag must exist first.
    contentTag = &Reflection::Type::content().tag;
    std::string_view tag = readFirstTag();
    if (!tagStartsWith(tag, '?'))
        if (auto root = handleTag(tag))
            return root;
    for (;;) {
        // A whole-tree parse copies every text: once a tag is done, only
        // the current window is viewed.
        if (!childReader && !retired.empty())
            dropRetiredWindows();
        skipWhitespace();
        if (at == end || *at != '<')
            fail("tag expected");
        const char* lt = at++;
        // The end tag of an element below a child of the root (most end
        // tags) only closes it: the byte after "<" is the padding's zero
        // at the end of the input.
        if (*at == '/' && stack.size() > 2) {
            readTagBody(lt);
            stack.pop_back();
            continue;
        }
        tag = readTagBody(lt);
        if (auto root = handleTag(tag))
            return root;
    }
}

std::unique_ptr<XmlElement> TextXmlParser::handleTag(std::string_view tag) {
    if (!tagStartsWith(tag, '/')) {
        openElement(tag);
        return nullptr;
    }
    // The name in a closing tag is not compared with the element's tag.
    if (stack.empty())
        fail("TextXmlParser::parse - Got close tag " + std::string(tag) + " without open tag.");
    XmlElement* closed = stack.back();
    closeElement();
    if (!stack.empty())
        return nullptr;
    std::unique_ptr<XmlElement> root;
    for (auto& top : topElements)
        if (top.get() == closed)
            root = std::move(top);
    // The other top elements go while the arena they use still lives.
    topElements.clear();
    root->ownArena(std::move(arena));
    root->withoutSettingsItems = settingsItems == 0;
    arena = std::make_unique<XmlArena>();
    return root;
}

bool TextXmlParser::addAttribute(XmlElement& element, std::string_view token) {
    // An attribute token: the name up to the first "=", the value between
    // the first and the last double quote. A token without two quotes takes
    // everything after the "=" as its value.
    const std::size_t equals = token.find('=');
    const std::string_view name = token.substr(0, equals);
    std::string_view value;
    const std::size_t first = token.find('"');
    const std::size_t last = token.rfind('"');
    if (first != std::string_view::npos && last > first)
        value = token.substr(first + 1, last - first - 1);
    else if (equals != std::string_view::npos)
        value = token.substr(equals + 1);
    const Name& attributeName = lookup(name);
    value = decoded(value);
    if (const Name* asName = nameValue(element, attributeName, value)) {
        element.addAttribute(*arena, attributeEnd, attributeName, *asName);
        if (attributeName.isNull())
            return false;
        tagAttributes.emplace_back(&attributeName, asName);
        return true;
    }
    if (streamChildren && !stack.empty() && inInput(value))
        element.addAttributeViewing(*arena, attributeEnd, attributeName, value.data(), value.size());
    else
        element.addAttribute(*arena, attributeEnd, attributeName, value.data(), value.size());
    return false;
}

const Name* TextXmlParser::nameValue(const XmlElement& element, const Name& attribute, std::string_view value) {
    const XmlNames& n = XmlNames::get();
    // Property names: the loader asks for them as Names. A text no Name has
    // stays a text (declared when asked for, as before).
    if (&attribute == &n.name) {
        const Name& propertyName = lookup(value);
        return propertyName.isNull() ? nullptr : &propertyName;
    }
    if (&attribute != &n.className || &element.getTag() != &n.item)
        return nullptr;
    // Items of settings classes are noted here, so that the loader need not
    // look for them in documents that have none. A class whose name was
    // never declared has no creator, so it is no settings class either.
    const Name& className = lookup(value);
    if (&className != lastClass) {
        lastClass = &className;
        lastClassIsSettings = GlobalSettings::isItemClass(className);
    }
    if (lastClassIsSettings)
        ++settingsItems;
    // The loader asks for the class as a Name: it is one already.
    return className.isNull() ? nullptr : &className;
}

std::string_view TextXmlParser::beginElement(bool content) {
    std::string_view text;
    if (!content) {
        text = readText();
        if (textHasEntity) {
            decodeEntities(text, scratch);
            text = scratch;
        }
    }
    if (streamChildren && stack.size() == 1) {
        childMark = arena->mark();
        childSettingsItems = settingsItems;
    }
    return text;
}

void TextXmlParser::openKnownElement(const StartTag& known, bool empty) {
    // The same element as the first time the tag was split: never the
    // root, never content.
    const std::string_view text = beginElement(false);
    // A text without entities is a view of the input.
    XmlElement* e = streamChildren && !textHasEntity
                        ? XmlElement::createViewing(*arena, *known.name, text.data(), text.size())
                        : XmlElement::create(*arena, *known.name, text.data(), text.size());
    stack.back()->appendChild(e);
    XmlAttribute** link = &e->firstAttribute;
    for (const auto& [attributeName, value] : known.attributes) {
        XmlAttribute* a =
            new (arena->allocate(sizeof(XmlAttribute), alignof(XmlAttribute))) XmlAttribute(*attributeName);
        a->inArena = true;
        a->value.setValue(*value);
        *link = a;
        link = &a->next;
    }
    stack.push_back(e);
    if (empty)
        closeElement();
}

void TextXmlParser::openElement(std::string_view tag) {
    std::string_view inner = innerOf(tag);
    const bool empty = tag.size() >= 3 && tag.substr(tag.size() - 2) == "/>";
    if (empty)
        inner.remove_suffix(1);

    StartTag* slot = nullptr;
    if (!stack.empty() && inner.size() <= maxStartTagText) {
        slot = &startTagSlot(inner);
        if (slot->name && slot->text.size() == inner.size() &&
            std::memcmp(slot->text.data(), inner.data(), inner.size()) == 0) {
            openKnownElement(*slot, empty);
            return;
        }
    }
    std::size_t i = 0;
    while (i < inner.size() && isWhitespace(inner[i]))
        ++i;
    const std::size_t nameStart = i;
    while (i < inner.size() && tagClasses.of[static_cast<unsigned char>(inner[i])] != 1)
        ++i;
    const Name& name = lookup(inner.substr(nameStart, i - nameStart));
    // The text after the tag is read first, so that it goes into the
    // element's own allocation; content is read once the attributes are in.
    const bool content = &name == contentTag;
    const std::string_view text = beginElement(content);
    XmlElement* e;
    if (stack.empty()) {
        topElements.push_back(std::make_unique<XmlElement>(name));
        e = topElements.back().get();
        if (!content)
            e->value.setValue(std::string(text));
    } else if (content) {
        e = stack.back()->appendChild(XmlElement::create(*arena, name));
    } else if (streamChildren && inInput(text)) {
        e = stack.back()->appendChild(XmlElement::createViewing(*arena, name, text.data(), text.size()));
    } else {
        e = stack.back()->appendChild(XmlElement::create(*arena, name, text.data(), text.size()));
    }

    // Attribute tokens are split at whitespace outside double quotes; a
    // quote runs to the next one (or to the end of the tag).
    bool keep = slot && !name.isNull() && !content && &name != &XmlNames::get().item;
    tagAttributes.clear();
    attributeEnd = &e->firstAttribute;
    std::size_t tokenStart = i;
    for (; i < inner.size(); ++i) {
        const unsigned char kind = tagClasses.of[static_cast<unsigned char>(inner[i])];
        if (kind == 0)
            continue;
        if (kind == 2) {
            const void* closing = std::memchr(inner.data() + i + 1, '"', inner.size() - i - 1);
            if (!closing) {
                i = inner.size();
                break;
            }
            i = static_cast<std::size_t>(static_cast<const char*>(closing) - inner.data());
            continue;
        }
        if (i > tokenStart)
            keep = addAttribute(*e, inner.substr(tokenStart, i - tokenStart)) && keep;
        tokenStart = i + 1;
    }
    if (i > tokenStart)
        keep = addAttribute(*e, inner.substr(tokenStart, i - tokenStart)) && keep;
    if (keep) {
        slot->text.assign(inner.data(), inner.size());
        slot->name = &name;
        slot->attributes = tagAttributes;
    }
    if (childReader && stack.empty())
        childReader->rootOpened(*e);

    stack.push_back(e);

    if (content)
        readContent(*e);

    if (empty)
        closeElement();
}

void TextXmlParser::closeElement() {
    XmlElement* closed = stack.back();
    stack.pop_back();
    if (!streamChildren || stack.size() != 1)
        return;
    XmlElement& root = *stack.front();
    childReader->childRead(root, *closed, settingsItems != childSettingsItems);
    // The child (if the reader left it) goes, without recursion and
    // without a heap block for the walk; its memory is then used again.
    for (XmlElement* c = root.releaseChildren(); c;) {
        XmlElement* next = c->nextSibling;
        doomed.push_back(c);
        c = next;
    }
    // Nodes in the arena whose values hold nothing of their own need no
    // destructor: the rewind below takes their memory back.
    while (!doomed.empty()) {
        XmlElement* e = doomed.back();
        doomed.pop_back();
        for (XmlAttribute* a = e->firstAttribute; a;) {
            XmlAttribute* next = a->getNext();
            if (!a->inArena || a->value.ownsPayload())
                XmlElement::destroy(a);
            a = next;
        }
        e->firstAttribute = nullptr;
        for (XmlElement* c = e->releaseChildren(); c;) {
            XmlElement* next = c->nextSibling;
            doomed.push_back(c);
            c = next;
        }
        if (!e->inArena || e->value.ownsPayload())
            XmlElement::destroy(e);
    }
    arena->rewind(childMark);
    // Nothing views the windows the child was read from now.
    if (!retired.empty())
        dropRetiredWindows();
}

void TextXmlParser::readContent(XmlElement& element) {
    if (element.isXsiNil())
        return;
    if (!readText().empty())
        return;
    const Name* mimeType = &Name::getNullName();
    if (XmlAttribute* a = element.findAttribute(XmlNames::get().mimeType))
        if (!a->value.getValue(mimeType))
            mimeType = &Name::getNullName();

    const std::string inner(innerOf(readTag()));
    if (beginsWith(inner, "binary")) {
        // Embedded content is stored only once the document is complete,
        // and what the children describe may use it: from the child that
        // embeds it on, the children stay in the tree.
        streamChildren = false;
        std::string bytes = base64Decode(std::string(readText()));
        std::unique_ptr<MD5Hasher> hasher(MD5Hasher::create());
        constexpr std::size_t chunk = 1 << 20;
        for (std::size_t offset = 0; offset < bytes.size(); offset += chunk)
            hasher->addData(bytes.data() + offset, static_cast<std::int32_t>(std::min(chunk, bytes.size() - offset)));
        const ContentId id(hasher->digest(), *mimeType);
        hashes[shortDigestText(id.toString())] = id.toString();
        embedded.emplace(id.toString(), std::make_pair(std::move(bytes), mimeType));
        element.value.setValue(id);
    } else if (inner == "hash") {
        std::string text(readText());
        auto it = hashes.find(text);
        if (it != hashes.end())
            text = it->second;
        element.value.setValue(ContentId(text, *mimeType));
    } else if (beginsWith(inner, "url")) {
        element.value.setValue(ContentId(std::string(decoded(readText())), *mimeType));
    } else if (inner == "null") {
        element.value.setValue(ContentId());
    } else {
        fail("TextXmlParser::parse - Unknown tag '" + inner.substr(0, 32) + "'.");
    }
    const std::string_view closing = readTag();
    if (!beginsWith(closing, "</"))
        fail("TextXmlParser::parse - '" + std::string(closing.substr(0, 32)) + "' should be a closing tag");
}

}  // namespace VNT
