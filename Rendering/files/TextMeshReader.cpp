#include "Rendering/files/TextMeshReader.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace VNT::ViewNew {
namespace {

class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    std::size_t left() const { return text_.size() - pos_; }

    bool literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }

    void skipSpace() {
        while (pos_ < text_.size() && isSpace(text_[pos_]))
            ++pos_;
    }

    // Spaces, tabs and carriage returns, then a line feed.
    bool lineEnd() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r'))
            ++pos_;
        return literal("\n");
    }

    // A decimal integer after optional white space; false when none or out
    // of the 32-bit range.
    bool integer(std::int64_t& value) {
        skipSpace();
        bool negative = false;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'))
            negative = text_[pos_++] == '-';
        const std::size_t start = pos_;
        value = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            value = value * 10 + (text_[pos_++] - '0');
            if (value > INT32_MAX)
                return false;
        }
        if (negative)
            value = -value;
        return pos_ > start;
    }

    // A decimal floating-point number after optional white space, read
    // without regard to the locale.
    bool number(float& value) {
        skipSpace();
        const bool plus = pos_ < text_.size() && text_[pos_] == '+';
        const char* first = text_.data() + pos_ + (plus ? 1 : 0);
        const char* last = text_.data() + text_.size();
        if (plus && first < last && *first == '-')
            return false;
        const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range) {
            // Too large or too small for a float: the nearest value, as a
            // standard conversion gives it.
            double wide = 0;
            if (std::from_chars(first, last, wide).ec != std::errc())
                return false;
            value = float(wide);
        } else if (r.ec != std::errc()) {
            return false;
        }
        pos_ = std::size_t(r.ptr - text_.data());
        return true;
    }

    // "[a,b,c]" with nothing before the bracket or around the commas but
    // the numbers' own leading white space.
    bool triple(V3D::Vector3& v) {
        return literal("[") && number(v.x) && literal(",") && number(v.y) && literal(",") && number(v.z) &&
               literal("]");
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

bool readTextMesh(std::string_view text, const V3D::Vector3& scale, std::vector<TextMeshVertex>& vertices) {
    vertices.clear();
    Cursor in(text);
    std::int64_t count = 0;
    if (!in.literal("version 1.00") || !in.lineEnd() || !in.integer(count) || count < 0)
        return false;
    in.skipSpace();
    if (std::uint64_t(count) > in.left() / kTextMeshTriangleBytes)
        return false;
    vertices.reserve(std::size_t(count) * 3);
    for (std::int64_t t = 0; t < count; ++t)
        for (int k = 0; k < 3; ++k) {
            V3D::Vector3 p, n, tex;
            if (!in.triple(p) || !in.triple(n) || !in.triple(tex)) {
                vertices.clear();
                return false;
            }
            const float length = n.length();
            TextMeshVertex v;
            v.position = V3D::Vector3(p.x * 0.5f * scale.x, p.y * 0.5f * scale.y, p.z * 0.5f * scale.z);
            v.normal = length > 0.0f ? n / length : V3D::Vector3();
            v.texCoord = V3D::Vector2(tex.x, 1.0f - tex.y);
            vertices.push_back(v);
        }
    return true;
}

}  // namespace VNT::ViewNew
