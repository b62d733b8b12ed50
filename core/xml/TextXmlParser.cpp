#include "core/xml/TextXmlParser.h"

#include "core/content/ContentId.h"
#include "core/content/ContentProvider.h"
#include "core/content/MD5Hasher.h"
#include "core/Name.h"
#include "core/reflection/Type.h"
#include "core/xml/Base64.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlNames.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace VNT {

TextXmlParser::TextXmlParser(std::streambuf* buffer) : XmlParser(buffer) {}

TextXmlParser::~TextXmlParser() = default;

namespace {

const int eof = std::char_traits<char>::eof();

bool isWhitespace(int c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

bool beginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The tag text without its "<" and ">".
std::string innerOf(const std::string& tag) { return tag.size() >= 2 ? tag.substr(1, tag.size() - 2) : std::string(); }

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// The byte of "&#digits": the low eight bits of the decimal number, read as
// far as digits go.
char characterReference(const std::string& entity) {
    if (entity.size() == 1)
        fail("bad XML. No character code following #");
    if (entity[1] == 'x')
        fail("Unable to parse hexidecimal character code");
    std::uint32_t code = 0;
    for (std::size_t i = 1; i < entity.size() && entity[i] >= '0' && entity[i] <= '9'; ++i)
        code = code * 10 + static_cast<std::uint32_t>(entity[i] - '0');
    return static_cast<char>(code & 0xFF);
}

std::string decodeEntities(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        // Without a later ";" the rest of the text is the entity's name.
        const std::size_t end = text.find(';', i + 1);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        const std::string entity = text.substr(i + 1, stop - i - 1);
        i = end == std::string::npos ? text.size() : end + 1;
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
        else
            out += "&" + entity + ";";
    }
    return out;
}

// An attribute token: the name up to the first "=", the value between the
// first and the last double quote. A token without two quotes takes
// everything after the "=" as its value.
void addAttribute(XmlElement& element, const std::string& token) {
    const std::size_t equals = token.find('=');
    const std::string name = token.substr(0, equals);
    std::string value;
    const std::size_t first = token.find('"');
    const std::size_t last = token.rfind('"');
    if (first != std::string::npos && last > first)
        value = token.substr(first + 1, last - first - 1);
    else if (equals != std::string::npos)
        value = token.substr(equals + 1);
    element.addAttribute(Name::lookup(name), decodeEntities(value));
}

}  // namespace

void TextXmlParser::skipWhitespace() {
    while (isWhitespace(buffer->sgetc()))
        buffer->sbumpc();
}

void TextXmlParser::readTagBody(std::string& tag) {
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == eof)
            fail("Expected '>' but got EOF in Xml stream");
        tag += static_cast<char>(c);
        if (c == '>')
            return;
    }
}

std::string TextXmlParser::readFirstTag() {
    skipWhitespace();
    // At most four bytes may stand before the first "<": room for a
    // byte-order mark.
    for (int i = 0;; ++i) {
        if (i == 5)
            fail("tag expected after Byte-Order-Mark");
        const int c = buffer->sbumpc();
        if (c == eof)
            fail("Expected '<' but got EOF in Xml stream");
        if (c == '<')
            break;
    }
    std::string tag = "<";
    readTagBody(tag);
    return tag;
}

std::string TextXmlParser::readTag() {
    skipWhitespace();
    if (buffer->sbumpc() != '<')
        fail("tag expected");
    std::string tag = "<";
    readTagBody(tag);
    return tag;
}

std::string TextXmlParser::readText() {
    skipWhitespace();
    std::string text;
    for (int c = buffer->sgetc(); c != eof && c != '<'; c = buffer->snextc())
        text += static_cast<char>(c);
    return text;
}

std::unique_ptr<XmlElement> TextXmlParser::parse() {
    embedded.clear();
    std::unique_ptr<XmlElement> root = parseDocument();
    for (const auto& [digest, content] : embedded) {
        std::istringstream bytes(content.first);
        ContentProvider::storeHashedContent(bytes, *content.second);
    }
    embedded.clear();
    return root;
}

std::unique_ptr<XmlElement> TextXmlParser::parseDocument() {
    if (buffer->sgetc() == eof)
        fail("TextXmlParser::parse empty file");
    // Tags are looked up, never declared: the content tag must exist first.
    Reflection::Type::content();
    std::string tag = readFirstTag();
    if (!beginsWith(tag, "<?"))
        if (auto root = handleTag(tag))
            return root;
    for (;;) {
        tag = readTag();
        if (auto root = handleTag(tag))
            return root;
    }
}

std::unique_ptr<XmlElement> TextXmlParser::handleTag(const std::string& tag) {
    if (!beginsWith(tag, "</")) {
        openElement(tag);
        return nullptr;
    }
    // The name in a closing tag is not compared with the element's tag.
    if (stack.empty())
        fail("TextXmlParser::parse - Got close tag " + tag + " without open tag.");
    XmlElement* closed = stack.back();
    stack.pop_back();
    if (!stack.empty())
        return nullptr;
    std::unique_ptr<XmlElement> root;
    for (auto& top : topElements)
        if (top.get() == closed)
            root = std::move(top);
    topElements.clear();
    return root;
}

void TextXmlParser::openElement(const std::string& tag) {
    std::string inner = innerOf(tag);
    const bool empty = tag.size() >= 3 && tag.compare(tag.size() - 2, 2, "/>") == 0;
    if (empty)
        inner.pop_back();

    std::size_t i = 0;
    while (i < inner.size() && isWhitespace(static_cast<unsigned char>(inner[i])))
        ++i;
    const std::size_t nameStart = i;
    while (i < inner.size() && !isWhitespace(static_cast<unsigned char>(inner[i])))
        ++i;
    auto element = std::make_unique<XmlElement>(Name::lookup(inner.substr(nameStart, i - nameStart)));

    // Attribute tokens are split at whitespace outside double quotes.
    std::string token;
    bool quoted = false;
    for (; i < inner.size(); ++i) {
        const char c = inner[i];
        if (c == '"')
            quoted = !quoted;
        if (!quoted && isWhitespace(static_cast<unsigned char>(c))) {
            if (!token.empty())
                addAttribute(*element, token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty())
        addAttribute(*element, token);

    XmlElement* e = element.get();
    if (stack.empty())
        topElements.push_back(std::move(element));
    else
        stack.back()->addChild(std::move(element));
    stack.push_back(e);

    if (&e->getTag() == &Reflection::Type::content().tag)
        readContent(*e);
    else
        e->value.setValue(decodeEntities(readText()));

    if (empty)
        stack.pop_back();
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

    const std::string inner = innerOf(readTag());
    if (beginsWith(inner, "binary")) {
        std::string bytes = base64Decode(readText());
        std::unique_ptr<MD5Hasher> hasher(MD5Hasher::create());
        constexpr std::size_t chunk = 1 << 20;
        for (std::size_t at = 0; at < bytes.size(); at += chunk)
            hasher->addData(bytes.data() + at, static_cast<std::int32_t>(std::min(chunk, bytes.size() - at)));
        const ContentId id(hasher->digest(), *mimeType);
        hashes[shortDigestText(id.toString())] = id.toString();
        embedded.emplace(id.toString(), std::make_pair(std::move(bytes), mimeType));
        element.value.setValue(id);
    } else if (inner == "hash") {
        std::string text = readText();
        auto it = hashes.find(text);
        if (it != hashes.end())
            text = it->second;
        element.value.setValue(ContentId(text, *mimeType));
    } else if (beginsWith(inner, "url")) {
        element.value.setValue(ContentId(decodeEntities(readText()), *mimeType));
    } else if (inner == "null") {
        element.value.setValue(ContentId());
    } else {
        fail("TextXmlParser::parse - Unknown tag '" + inner.substr(0, 32) + "'.");
    }
    const std::string closing = readTag();
    if (!beginsWith(closing, "</"))
        fail("TextXmlParser::parse - '" + closing.substr(0, 32) + "' should be a closing tag");
}

}  // namespace VNT
