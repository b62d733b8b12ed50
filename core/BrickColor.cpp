/*
 * Turns colour numbers, names and RGB values into one another through a constant table built once,
 * on first use. A BrickColor holds just a number, and both constructors make sure the table has
 * it, so the accessors can look up their entry without a null check. Construction first copies the
 * registrations, then the palette, then works out a palette position for each entry, and nothing
 * changes afterwards. Searches by name or colour walk the entries in ascending number and end in a
 * BrickColor built from the number they found.
 */
#include "core/BrickColor.h"

#include "V3D/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace VNT {

namespace {

// Must stay a registered number: the default constructor stores it without a lookup, and the
// accessors would dereference null if the table lacked it.
const int defaultNumber = 194;

struct Registration {
    int number;
    std::uint8_t red, green, blue;
    const char* name;
};

// Ascending by number; the order decides ties of the nearest-colour search.
const Registration registrations[] = {
    {1, 242, 243, 242, "White"},
    {2, 161, 165, 162, "Grey"},
    {3, 249, 233, 153, "Light yellow"},
    {5, 215, 197, 153, "Brick yellow"},
    {6, 194, 218, 184, "Light green (Mint)"},
    {9, 232, 186, 199, "Light reddish violet"},
    {11, 128, 187, 219, "Pastel Blue"},
    {12, 203, 132, 66, "Light orange brown"},
    {18, 204, 142, 104, "Nougat"},
    {21, 196, 40, 27, "Bright red"},
    {22, 196, 112, 160, "Med. reddish violet"},
    {23, 13, 105, 171, "Bright blue"},
    {24, 245, 205, 47, "Bright yellow"},
    {25, 98, 71, 50, "Earth orange"},
    {26, 27, 42, 52, "Black"},
    {27, 109, 110, 108, "Dark grey"},
    {28, 40, 127, 70, "Dark green"},
    {29, 161, 196, 139, "Medium green"},
    {36, 243, 207, 155, "Lig. Yellowich orange"},
    {37, 75, 151, 74, "Bright green"},
    {38, 160, 95, 52, "Dark orange"},
    {39, 193, 202, 222, "Light bluish violet"},
    {40, 236, 236, 236, "Transparent"},
    {41, 205, 84, 75, "Tr. Red"},
    {42, 193, 223, 240, "Tr. Lg blue"},
    {43, 123, 182, 232, "Tr. Blue"},
    {44, 247, 241, 141, "Tr. Yellow"},
    {45, 180, 210, 227, "Light blue"},
    {47, 217, 133, 108, "Tr. Flu. Reddish orange"},
    {48, 132, 182, 141, "Tr. Green"},
    {49, 248, 241, 132, "Tr. Flu. Green"},
    {50, 236, 232, 222, "Phosph. White"},
    {100, 238, 196, 182, "Light red"},
    {101, 218, 134, 121, "Medium red"},
    {102, 110, 153, 201, "Medium blue"},
    {103, 199, 193, 183, "Light grey"},
    {104, 107, 50, 123, "Bright violet"},
    {105, 226, 155, 63, "Br. yellowish orange"},
    {106, 218, 133, 64, "Bright orange"},
    {107, 0, 143, 155, "Bright bluish green"},
    {108, 104, 92, 67, "Earth yellow"},
    {110, 67, 84, 147, "Bright bluish violet"},
    {111, 191, 183, 177, "Tr. Brown"},
    {112, 104, 116, 172, "Medium bluish violet"},
    {113, 228, 173, 200, "Tr. Medi. reddish violet"},
    {115, 199, 210, 60, "Med. yellowish green"},
    {116, 85, 165, 175, "Med. bluish green"},
    {118, 183, 215, 213, "Light bluish green"},
    {119, 164, 189, 70, "Br. yellowish green"},
    {120, 217, 228, 167, "Lig. yellowish green"},
    {121, 231, 172, 88, "Med. yellowish orange"},
    {123, 211, 111, 76, "Br. reddish orange"},
    {124, 146, 57, 120, "Bright reddish violet"},
    {125, 234, 184, 145, "Light orange"},
    {126, 165, 165, 203, "Tr. Bright bluish violet"},
    {127, 220, 188, 129, "Gold"},
    {128, 174, 122, 89, "Dark nougat"},
    {131, 156, 163, 168, "Silver"},
    {133, 213, 115, 61, "Neon orange"},
    {134, 216, 221, 86, "Neon green"},
    {135, 116, 134, 156, "Sand blue"},
    {136, 135, 124, 144, "Sand violet"},
    {137, 224, 152, 100, "Medium orange"},
    {138, 149, 138, 115, "Sand yellow"},
    {140, 32, 58, 86, "Earth blue"},
    {141, 39, 70, 44, "Earth green"},
    {143, 207, 226, 247, "Tr. Flu. Blue"},
    {145, 121, 136, 161, "Sand blue metallic"},
    {146, 149, 142, 163, "Sand violet metallic"},
    {147, 147, 135, 103, "Sand yellow metallic"},
    {148, 87, 88, 87, "Dark grey metallic"},
    {149, 22, 29, 50, "Black metallic"},
    {150, 171, 173, 172, "Light grey metallic"},
    {151, 120, 144, 129, "Sand green"},
    {153, 149, 121, 118, "Sand red"},
    {154, 123, 46, 47, "Dark red"},
    {157, 255, 246, 123, "Tr. Flu. Yellow"},
    {158, 225, 164, 194, "Tr. Flu. Red"},
    {168, 117, 108, 98, "Gun metallic"},
    {176, 151, 105, 91, "Red flip/flop"},
    {178, 180, 132, 85, "Yellow flip/flop"},
    {179, 137, 135, 136, "Silver flip/flop"},
    {180, 215, 169, 75, "Curry"},
    {190, 249, 214, 46, "Fire Yellow"},
    {191, 232, 171, 45, "Flame yellowish orange"},
    {192, 105, 64, 39, "Reddish brown"},
    {193, 207, 96, 36, "Flame reddish orange"},
    {194, 163, 162, 164, "Medium stone grey"},
    {195, 70, 103, 164, "Royal blue"},
    {196, 35, 71, 139, "Dark Royal blue"},
    {198, 142, 66, 133, "Bright reddish lilac"},
    {199, 99, 95, 97, "Dark stone grey"},
    {200, 130, 138, 93, "Lemon metalic"},
    {208, 229, 228, 222, "Light stone grey"},
    {209, 176, 142, 68, "Dark Curry"},
    {210, 112, 149, 120, "Faded green"},
    {211, 121, 181, 181, "Turquoise"},
    {212, 159, 195, 233, "Light Royal blue"},
    {213, 108, 129, 183, "Medium Royal blue"},
    {216, 143, 76, 42, "Rust"},
    {217, 124, 92, 69, "Brown"},
    {218, 150, 112, 159, "Reddish lilac"},
    {219, 107, 98, 155, "Lilac"},
    {220, 167, 169, 206, "Light lilac"},
    {221, 205, 98, 152, "Bright purple"},
    {222, 228, 173, 200, "Light purple"},
    {223, 220, 144, 149, "Light pink"},
    {224, 240, 213, 160, "Light brick yellow"},
    {225, 235, 184, 127, "Warm yellowish orange"},
    {226, 253, 234, 140, "Cool yellow"},
    {232, 125, 187, 221, "Dove blue"},
    {268, 52, 43, 117, "Medium lilac"},
};

// Display order of the colour pickers.
const int paletteNumbers[] = {
    1,   208, 194, 199, 26, 21,  24, 226, 23,  107, 102, 11, 45,  135, 106, 105,
    141, 28,  37,  119, 29, 151, 38, 192, 104, 9,   101, 5,  153, 217, 18,  125,
};

// Sum of the absolute channel differences, so from 0 to 3 for colours within the 0..1 scale.
float floatDistance(const V3D::Color3& a, const V3D::Color3& b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

// Holds the registrations with their derived values. The accessors hand out references into it,
// which stay good because the only instance is const and its vectors never grow after
// construction.
class BrickColorTable {
public:
    struct Entry {
        int number;
        V3D::Color3uint8 bytes;
        V3D::Color3 color;
        std::string name;
        // Stays 0 until the constructor's last pass fills it in.
        int paletteIndex;
    };

    // A function-local static is built at the first call, so a BrickColor created during another
    // file's static initialisation still finds a complete table.
    static const BrickColorTable& get() {
        static const BrickColorTable table;
        return table;
    }

    // Entries sorted by number.
    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<int>& palette() const { return palette_; }

    // The binary search relies on the ascending order of the registrations. A number in a gap
    // lands on the next entry, so 4 finds 5 and the equality test turns it into null; 300 runs off
    // the end and also gives null.
    const Entry* find(int number) const {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), number,
                                   [](const Entry& e, int n) { return e.number < n; });
        return it != entries_.end() && it->number == number ? &*it : nullptr;
    }

    // The number must be registered, since the result of find is dereferenced unchecked.
    const Entry& at(int number) const { return *find(number); }

private:
    BrickColorTable() {
        for (const Registration& r : registrations)
            add(r.number, r.red, r.green, r.blue, r.name);
        // Each number listed here needs a registration, because the pass below looks it up with
        // at.
        palette_.assign(std::begin(paletteNumbers), std::end(paletteNumbers));
        // This runs inside the construction of the static table, so it has to use the member
        // lookups; going through get() here would re-enter an initialisation that has not
        // finished.
        for (Entry& e : entries_)
            e.paletteIndex = nearestPalettePosition(e);
    }

    void add(int number, std::uint8_t red, std::uint8_t green, std::uint8_t blue, const char* name) {
        const V3D::Color3 color(red / 255.0f, green / 255.0f, blue / 255.0f);
        entries_.push_back(Entry{number, V3D::Color3uint8(red, green, blue), color, name, 0});
    }

    // Palette entries are looked up by number while the palette-position
    // pass runs, so every entry must already be in place.
    int nearestPalettePosition(const Entry& e) const {
        // Larger than any distance between two table colours, so the first palette entry always
        // replaces it. For example, number 2 (161, 165, 162) is 2 + 3 + 2 = 7 bytes, about 0.027,
        // from number 194 and gets that colour's position, 2.
        float best = 10000.0f;
        int position = 0;
        for (int i = 0; i < int(palette_.size()); ++i) {
            const Entry& p = at(palette_[i]);
            if (p.number == e.number)
                return i;
            const float d = floatDistance(e.color, p.color);
            // The strict comparison leaves a tie with the earlier palette position.
            if (d < best) {
                position = i;
                if (d == 0.0f)
                    break;
                best = d;
            }
        }
        return position;
    }

    std::vector<Entry> entries_;
    std::vector<int> palette_;
};

}  // namespace

BrickColor::BrickColor() : number_(defaultNumber) {}

BrickColor::BrickColor(int number) : number_(BrickColorTable::get().find(number) ? number : defaultNumber) {}

// The reference points into the static table, so it outlives this BrickColor.
const std::string& BrickColor::name() const { return BrickColorTable::get().at(number_).name; }

V3D::Color3uint8 BrickColor::color3uint8() const { return BrickColorTable::get().at(number_).bytes; }

V3D::Color3 BrickColor::color3() const { return BrickColorTable::get().at(number_).color; }

int BrickColor::paletteIndex() const { return BrickColorTable::get().at(number_).paletteIndex; }

// A linear scan over the names. The fallback is an ordinary colour, so a caller can't tell an
// unknown name from "Medium stone grey" by the result.
BrickColor BrickColor::parse(const std::string& name) {
    for (const auto& e : BrickColorTable::get().entries())
        if (e.name == name)
            return BrickColor(e.number);
    return BrickColor();
}

// Byte distances reach at most 765, so some entry always beats the starting value. Pure red (255,
// 0, 0) is 59 + 40 + 27 = 126 from number 21 and gives that.
BrickColor BrickColor::closest(const V3D::Color3uint8& color) {
    int best = 10000;
    int result = defaultNumber;
    for (const auto& e : BrickColorTable::get().entries()) {
        const int d = std::abs(int(color.r) - e.bytes.r) + std::abs(int(color.g) - e.bytes.g) +
                      std::abs(int(color.b) - e.bytes.b);
        // Being strict, this keeps the first of equal entries: 113 and 222 share the RGB 228, 173,
        // 200, and that colour gives 113.
        if (d < best) {
            result = e.number;
            if (d == 0)
                break;
            best = d;
        }
    }
    return BrickColor(result);
}

// An entry's own color3() gives distance exactly 0, as both sides come from the same division.
// With a NaN channel every comparison is false and the default number remains.
BrickColor BrickColor::closest(const V3D::Color3& color) {
    float best = 10000.0f;
    int result = defaultNumber;
    for (const auto& e : BrickColorTable::get().entries()) {
        const float d = floatDistance(color, e.color);
        if (d < best) {
            result = e.number;
            if (d == 0.0f)
                break;
            best = d;
        }
    }
    return BrickColor(result);
}

const std::vector<BrickColor>& BrickColor::colorPalette() {
    // Built once from the table's palette numbers, keeping their order, so an index here matches
    // what paletteIndex returns.
    static const std::vector<BrickColor> palette = [] {
        std::vector<BrickColor> colors;
        for (int n : BrickColorTable::get().palette())
            colors.push_back(BrickColor(n));
        return colors;
    }();
    return palette;
}

BrickColor BrickColor::random() {
    const std::vector<BrickColor>& palette = colorPalette();
    // The upper bound is the last valid index, hence the minus one.
    return palette[V3D::iRandom(0, int(palette.size()) - 1)];
}

}  // namespace VNT
