// The unit of the XML element tree: a name (an element's tag or an
// attribute's name) with one typed value. A value read from text stays text
// until someone asks for it as another type; the first successful typed read
// replaces the text by the converted value for good, so later reads of the
// same value cost nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace VNT {

class ContentId;
class Instance;
class Name;
class TextXmlWriter;
class XmlArena;

class XmlNameValuePair {
public:
    enum Kind : std::int32_t {
        NONE = 0,
        NAME = 1,
        TEXT = 2,
        CONTENT = 3,
        BOOL = 4,
        INT = 5,
        UNSIGNED_INT = 6,
        FLOAT = 7,
        REFERENCE = 8,
        DOUBLE = 9,
    };

    explicit XmlNameValuePair(const Name& name) : name(&name) { payload.doubleReal = 0; }
    ~XmlNameValuePair() {
        if (kind != NONE)
            clearValue();
    }
    XmlNameValuePair(const XmlNameValuePair&) = delete;
    XmlNameValuePair& operator=(const XmlNameValuePair&) = delete;

    const Name& getName() const { return *name; }
    Kind getKind() const { return static_cast<Kind>(kind); }

    // Releases an owned payload (text, content, reference); kind none.
    void clearValue();

    // Each setter releases the old payload first.
    void setValue(const Name& value);
    void setValue(const std::string& text);
    void setValue(const char* text);
    void setValue(const ContentId& value);
    void setValue(const std::shared_ptr<Instance>& reference);
    void setValue(bool value);
    void setValue(int value);
    void setValue(unsigned int value);
    void setValue(float value);
    void setValue(double value);
    // A text of a parsed document: length bytes that live as long as the
    // node holding the pair (in its document's arena, or in the parser's
    // input while a reader takes the document's items as they are read);
    // the pair never frees them.
    void setArenaText(const char* chars, std::size_t length) {
        setKind(TEXT);
        payload.chars = chars;
        textLength = static_cast<std::uint32_t>(length);
        arenaText = true;
    }

    // The value holds memory of its own (a text not in an arena, a content
    // address or a reference) that only its destruction gives back.
    bool ownsPayload() const { return kind == CONTENT || kind == REFERENCE || (kind == TEXT && !arenaText); }

    bool isContent() const { return kind == CONTENT; }
    bool isString() const { return kind == TEXT; }
    // A copy of a text value; false for every other kind.
    bool getString(std::string& text) const;
    // The same Name, or a text equal to the Name's text.
    bool equals(const Name& value) const;

    // Typed reads: true with the value, or false leaving the pair and the
    // target unchanged. A text that converts is replaced by the value.
    bool getValue(const Name*& value);
    bool getValue(ContentId& value);
    bool getValue(int& value);
    bool getValue(unsigned int& value);
    bool getValue(bool& value);
    bool getValue(float& value);
    // Also reads a float, which is widened for good.
    bool getValue(double& value);
    // The Name "null", the text "null" and the empty text give an empty
    // reference; any other text fails.
    bool getValue(std::shared_ptr<Instance>& reference);

    // The text of a text or a Name value, without a copy; false for the
    // other kinds.
    bool textOf(std::string_view& text) const;

    // The held reference, or null when the kind is not a reference.
    const std::shared_ptr<Instance>* getReference() const { return kind == REFERENCE ? payload.reference : nullptr; }
    // The held content address, or null when the kind is not content.
    const ContentId* getContent() const { return kind == CONTENT ? payload.content : nullptr; }

    // The text that the writer emits for the value; a reference takes the
    // writer's referent number of its instance.
    std::string toString(TextXmlWriter& writer) const;

private:
    // An empty value holds nothing to release (and its payload is zero):
    // the parser's fresh nodes skip the call.
    // A text of a document's arena goes with its arena: a typed read
    // replaces it without the call.
    void setKind(Kind newKind) {
        if (kind == TEXT && arenaText) {
            arenaText = false;
            textLength = 0;
            payload.doubleReal = 0;
        } else if (kind != NONE) {
            clearValue();
        }
        kind = newKind;
    }
    // The text of a text value.
    std::string_view text() const {
        return arenaText ? std::string_view(payload.chars, textLength) : std::string_view(*payload.text);
    }
    // The same as a string, for the converters.
    std::string textString() const { return std::string(text()); }

    const Name* name;
    union Payload {
        const Name* name;
        std::string* text;
        // A text in a document's arena: textLength bytes and a zero byte.
        const char* chars;
        ContentId* content;
        bool boolean;
        std::int32_t integer;
        std::uint32_t unsignedInteger;
        float real;
        std::shared_ptr<Instance>* reference;
        double doubleReal;
    } payload;
    static_assert(sizeof(Payload) == 8, "the value is eight bytes");
    std::uint32_t textLength = 0;
    std::uint8_t kind = NONE;
    bool arenaText = false;  // the text is payload.chars
};

}  // namespace VNT
