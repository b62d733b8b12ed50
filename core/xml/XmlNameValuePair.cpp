#include "core/xml/XmlNameValuePair.h"

#include "core/content/ContentId.h"
#include "core/Name.h"
#include "core/reflection/StringConverter.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlNames.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace VNT {

namespace {

// A text that begins with a digit (after an optional "-"), read whole by
// from_chars to a finite number: the converter's strict rule takes such a
// text through the same from_chars call and gives the same value, so the
// common texts skip its special spellings ("INF", "-INF", "NAN"). Any other
// text answers false and is left to the converter.
//
// Most texts of a document are short decimals ("0.5", "1.29999995",
// "-8.74227766e-08"): readShortDecimal reads those exactly without the
// library call.
bool readShortDecimal(const char* p, const char* last, float& value);

bool readPlainNumber(std::string_view text, float& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    const char* digit = first != last && *first == '-' ? first + 1 : first;
    if (digit == last || *digit < '0' || *digit > '9')
        return false;
    if (readShortDecimal(first, last, value))
        return true;
    float parsed;
    const std::from_chars_result r = std::from_chars(first, last, parsed);
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// The text whole as "-"? digits ("." digits)? ([eE] [+-]? digits)? (a
// subset of what from_chars reads whole) whose significant digits make an
// integer m of at most 2^53 and whose power of ten k is within 22 either
// way: then m and 10^|k| are exact doubles and m * 10^k, or m / 10^-k, is
// the correctly rounded double of the decimal. Rounding that double to a
// float gives the float nearest the decimal (as from_chars does) unless
// the double lies exactly halfway between two floats, where the decimal
// may not: those, and every other text, answer false.
bool readShortDecimal(const char* p, const char* last, float& value) {
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::uint64_t m = 0;
    int digits = 0, exponent = 0;
    // A digit of the mantissa: leading zeros count for nothing.
    auto take = [&](char c) {
        if (m == 0 && c == '0')
            return true;
        if (++digits > 19)
            return false;
        m = m * 10 + static_cast<std::uint64_t>(c - '0');
        return true;
    };
    const char* start = p;
    for (; p != last && *p >= '0' && *p <= '9'; ++p)
        if (!take(*p))
            return false;
    if (p == start)
        return false;
    if (p != last && *p == '.') {
        const char* fraction = ++p;
        for (; p != last && *p >= '0' && *p <= '9'; ++p, --exponent)
            if (!take(*p))
                return false;
        if (p == fraction)
            return false;
    }
    if (p != last && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool below = p != last && *p == '-';
        if (p != last && (*p == '-' || *p == '+'))
            ++p;
        const char* powerDigits = p;
        int power = 0;
        for (; p != last && *p >= '0' && *p <= '9'; ++p) {
            if (p - powerDigits == 4)
                return false;
            power = power * 10 + (*p - '0');
        }
        if (p == powerDigits)
            return false;
        exponent += below ? -power : power;
    }
    if (p != last || m > (std::uint64_t(1) << 53) || exponent < -22 || exponent > 22)
        return false;
    const double exact =
        exponent < 0 ? static_cast<double>(m) / powers[-exponent] : static_cast<double>(m) * powers[exponent];
    // The 29 bits a float does not keep: exactly half of its last place.
    std::uint64_t bits;
    std::memcpy(&bits, &exact, sizeof bits);
    if ((bits & ((std::uint64_t(1) << 29) - 1)) == (std::uint64_t(1) << 28))
        return false;
    const float rounded = static_cast<float>(exact);
    value = negative ? -rounded : rounded;
    return true;
}

}  // namespace

void XmlNameValuePair::clearValue() {
    switch (kind) {
    case TEXT:
        // An arena text goes with its arena.
        if (!arenaText)
            delete payload.text;
        arenaText = false;
        textLength = 0;
        break;
    case CONTENT: delete payload.content; break;
    case REFERENCE: delete payload.reference; break;
    default: break;
    }
    kind = NONE;
    payload.doubleReal = 0;
}

void XmlNameValuePair::setValue(const Name& value) {
    setKind(NAME);
    payload.name = &value;
}

void XmlNameValuePair::setValue(const std::string& text) {
    // Made before the old payload goes: the text may be that payload.
    std::string* copy = new std::string(text);
    setKind(TEXT);
    payload.text = copy;
}

void XmlNameValuePair::setValue(const char* text) { setValue(std::string(text ? text : "")); }

void XmlNameValuePair::setValue(const ContentId& value) {
    ContentId* copy = new ContentId(value);
    setKind(CONTENT);
    payload.content = copy;
}

void XmlNameValuePair::setValue(const std::shared_ptr<Instance>& reference) {
    auto* copy = new std::shared_ptr<Instance>(reference);
    setKind(REFERENCE);
    payload.reference = copy;
}

void XmlNameValuePair::setValue(bool value) {
    setKind(BOOL);
    payload.boolean = value;
}

void XmlNameValuePair::setValue(int value) {
    setKind(INT);
    payload.integer = value;
}

void XmlNameValuePair::setValue(unsigned int value) {
    setKind(UNSIGNED_INT);
    payload.unsignedInteger = value;
}

void XmlNameValuePair::setValue(float value) {
    setKind(FLOAT);
    payload.real = value;
}

void XmlNameValuePair::setValue(double value) {
    setKind(DOUBLE);
    payload.doubleReal = value;
}

bool XmlNameValuePair::getString(std::string& text) const {
    if (kind != TEXT)
        return false;
    text.assign(this->text());
    return true;
}

bool XmlNameValuePair::textOf(std::string_view& out) const {
    if (kind == TEXT) {
        out = text();
        return true;
    }
    if (kind == NAME) {
        out = payload.name->toString();
        return true;
    }
    return false;
}

bool XmlNameValuePair::equals(const Name& value) const {
    if (kind == NAME)
        return payload.name == &value;
    if (kind == TEXT)
        return text() == value.toString();
    return false;
}

bool XmlNameValuePair::getValue(const Name*& value) {
    if (kind == TEXT)
        setValue(Name::declare(arenaText ? std::string(payload.chars, textLength).c_str() : payload.text->c_str()));
    if (kind != NAME)
        return false;
    value = payload.name;
    return true;
}

bool XmlNameValuePair::getValue(ContentId& value) {
    if (kind == TEXT)
        setValue(ContentId(textString()));
    if (kind != CONTENT)
        return false;
    value = *payload.content;
    return true;
}

bool XmlNameValuePair::getValue(int& value) {
    if (kind == TEXT) {
        int parsed;
        if (!StringConverter<int>::convertToValue(textString(), parsed))
            return false;
        setValue(parsed);
    }
    if (kind != INT)
        return false;
    value = payload.integer;
    return true;
}

bool XmlNameValuePair::getValue(unsigned int& value) {
    if (kind == TEXT) {
        unsigned int parsed;
        if (!StringConverter<unsigned int>::convertToValue(textString(), parsed))
            return false;
        setValue(parsed);
    }
    if (kind != UNSIGNED_INT)
        return false;
    value = payload.unsignedInteger;
    return true;
}

bool XmlNameValuePair::getValue(bool& value) {
    if (kind == TEXT) {
        // The texts the converter takes: "true", "True", "TRUE" and the same of "false".
        const std::string_view t = text();
        bool parsed;
        if (t == "true")
            parsed = true;
        else if (t == "false")
            parsed = false;
        else if (!StringConverter<bool>::convertToValue(std::string(t), parsed))
            return false;
        setValue(parsed);
    }
    if (kind != BOOL)
        return false;
    value = payload.boolean;
    return true;
}

bool XmlNameValuePair::getValue(float& value) {
    if (kind == TEXT) {
        float parsed;
        if (!readPlainNumber(text(), parsed) && !StringConverter<float>::convertToValue(textString(), parsed))
            return false;
        setValue(parsed);
    }
    if (kind != FLOAT)
        return false;
    value = payload.real;
    return true;
}

bool XmlNameValuePair::getValue(double& value) {
    if (kind == TEXT) {
        double parsed;
        if (!StringConverter<double>::convertToValue(textString(), parsed))
            return false;
        setValue(parsed);
    } else if (kind == FLOAT) {
        setValue(static_cast<double>(payload.real));
    }
    if (kind != DOUBLE)
        return false;
    value = payload.doubleReal;
    return true;
}

bool XmlNameValuePair::getValue(std::shared_ptr<Instance>& reference) {
    if ((kind == NAME && payload.name == &XmlNames::get().null) ||
        (kind == TEXT && (text().empty() || text() == "null")))
        setValue(std::shared_ptr<Instance>());
    if (kind != REFERENCE)
        return false;
    reference = *payload.reference;
    return true;
}

std::string XmlNameValuePair::toString(TextXmlWriter& writer) const {
    switch (kind) {
    case NAME: return payload.name->toString();
    case TEXT: return textString();
    case CONTENT: return payload.content->toString();
    case BOOL: return StringConverter<bool>::convertToString(payload.boolean);
    case INT: return StringConverter<int>::convertToString(payload.integer);
    case UNSIGNED_INT: return StringConverter<unsigned int>::convertToString(payload.unsignedInteger);
    case FLOAT: return StringConverter<float>::convertToString(payload.real);
    case REFERENCE:
        if (!*payload.reference)
            return "null";
        return "VNT" + std::to_string(writer.getReferent(payload.reference->get()));
    case DOUBLE: return StringConverter<double>::convertToString(payload.doubleReal);
    case NONE: break;
    }
    return std::string();
}

}  // namespace VNT
