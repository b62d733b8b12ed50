// A theme image set drawn here for the tests: an INI text of colours and
// PNG pictures made of flat colours, each state of a stacked picture in a
// colour of its own so that a pixel probe tells which part was drawn.
// Nothing is copied from elsewhere. The same set, written as files, is
// what tools/content/make-image-set.py makes for the probe.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/res/ResourceTable.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace imagesetart {

using Pixel = std::uint32_t;  // 0xAARRGGBB

inline Pixel rgba(int r, int g, int b, int a = 255) {
    return (Pixel(a) << 24) | (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b);
}
inline win::COLORREF colorOf(Pixel p) { return win::RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

constexpr Pixel kKey = 0xFFFF00FF;  // magenta, the key colour

// The fill of each part of the stacked pictures, and their borders.
inline const Pixel kTabFill[6] = {0xFFC8DCF0, 0xFFFFE6A0, 0xFFFAB464, 0xFFFFFFFF, 0xFFFFF5D2, 0xFFFFC878};
constexpr Pixel kTabBorder = 0xFF3C64A0;
inline const Pixel kButtonFill[4] = {0xFFFFE7A2, 0xFFFFBD69, 0xFFFFD28C, 0xFFFBA050};
constexpr Pixel kButtonBorder = 0xFFC29B50;
constexpr Pixel kGroupsFill = 0xFFDCE8F8;
constexpr Pixel kGroupsBorder = 0xFF648CC8;

struct Picture {
    int width = 0, height = 0;
    bool alpha = false;
    std::vector<Pixel> px;
    Picture(int w, int h, Pixel fill, bool a) : width(w), height(h), alpha(a), px(std::size_t(w) * h, fill) {}
    void set(int x, int y, Pixel p) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            px[std::size_t(y) * width + x] = p;
    }
    Pixel at(int x, int y) const { return px[std::size_t(y) * width + x]; }
    void rect(int l, int t, int r, int b, Pixel p) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                set(x, y, p);
    }
    void frame(int l, int t, int r, int b, Pixel p) {
        for (int x = l; x < r; ++x) {
            set(x, t, p);
            set(x, b - 1, p);
        }
        for (int y = t; y < b; ++y) {
            set(l, y, p);
            set(r - 1, y, p);
        }
    }
};

// Six 24 x 22 tab states stacked: a framed face whose top corners are
// the key colour.
inline Picture ribbonTab() {
    Picture p(24, 6 * 22, kKey, false);
    for (int i = 0; i < 6; ++i) {
        const int t = i * 22;
        p.rect(0, t, 24, t + 22, kTabFill[i]);
        p.frame(0, t, 24, t + 22, kTabBorder);
        for (int x : {0, 1, 22, 23})
            p.set(x, t, kKey);
        p.set(0, t + 1, kKey);
        p.set(23, t + 1, kKey);
    }
    return p;
}

// The page below the tabs: a framed face with alpha, its outer ring half
// transparent and its corners clear.
inline Picture ribbonGroups() {
    Picture p(32, 32, kGroupsFill, true);
    p.frame(0, 0, 32, 32, (kGroupsBorder & 0xFFFFFF) | 0x80000000);
    p.frame(1, 1, 31, 31, kGroupsBorder);
    for (int x : {0, 31})
        for (int y : {0, 31})
            p.set(x, y, 0);
    return p;
}

// Four 22 x 22 button states stacked: hot, pressed, checked, checked hot.
inline Picture toolbarButtons() {
    Picture p(22, 4 * 22, 0, false);
    for (int i = 0; i < 4; ++i) {
        p.rect(0, i * 22, 22, i * 22 + 22, kButtonFill[i]);
        p.frame(0, i * 22, 22, i * 22 + 22, kButtonBorder);
    }
    return p;
}

inline std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG of the picture: 8-bit RGB, or RGBA for an alpha picture, its data
// in stored (uncompressed) deflate blocks.
inline std::vector<std::uint8_t> png(const Picture& p) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < p.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < p.width; ++x) {
            const Pixel c = p.at(x, y);
            raw.push_back((c >> 16) & 0xFF);
            raw.push_back((c >> 8) & 0xFF);
            raw.push_back(c & 0xFF);
            if (p.alpha)
                raw.push_back(c >> 24);
        }
    }
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    std::size_t at = 0;
    do {  // stored blocks of at most 65,535 bytes, the last one marked
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.push_back(n & 0xFF);
        z.push_back(n >> 8);
        z.push_back(~n & 0xFF);
        z.push_back((~n >> 8) & 0xFF);
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
    } while (at < raw.size());
    const std::uint32_t adler = (b << 16) | a;
    for (int s = 24; s >= 0; s -= 8)
        z.push_back((adler >> s) & 0xFF);
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto be32 = [&out](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back((v >> s) & 0xFF);
    };
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        be32(static_cast<std::uint32_t>(data.size()));
        const std::size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        be32(crc32(out.data() + start, out.size() - start));
    };
    std::vector<std::uint8_t> header;
    for (std::uint32_t v : {std::uint32_t(p.width), std::uint32_t(p.height)})
        for (int s = 24; s >= 0; s -= 8)
            header.push_back((v >> s) & 0xFF);
    header.insert(header.end(), {8, std::uint8_t(p.alpha ? 6 : 2), 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", z);
    chunk("IEND", {});
    return out;
}

inline std::string ini() {
    return "; The test image set's colours and pictures.\r\n"
           "[Images]\r\n"
           "RibbonTab = Tabs\\RibbonTab.png\r\n"
           "RibbonGroups = Tabs\\RibbonGroups.png\r\n"
           "ToolbarButtons22 = Toolbar\\ToolbarButtons22.png\r\n"
           "[TabManager]\r\n"
           "FrameBorder = 60 100 160\r\n"
           "DarkShadow = 0x2A 0x50 0x8C\r\n"
           "LightShadow = 176 200 232\r\n"
           "[Ribbon]\r\n"
           "RibbonFace = 190 214 244\r\n"
           "TabNormalText = 21 66 139\r\n"
           "TabSelectedText = 0 0 64\r\n"
           "[Window]\r\n"
           "ButtonFace = 200 220 240\r\n"
           "HighlightChecked = 255 200 120\r\n"
           "HighlightSelected = 255 230 160\r\n"
           "WindowFrame = 101 147 207\r\n"
           "[Toolbar]\r\n"
           "ToolbarGripper = 90 110 150\r\n"
           "MenuPopupBorder = 80 90 120\r\n"
           "[DockingPane]\r\n"
           "Splitter = 210 225 245\r\n"
           "SplitterLight = 220 232 250\r\n"
           "SplitterDark = 120 150 200\r\n"
           "NormalCaptionLight = 230 240 250\r\n"
           "NormalCaptionDark = 180 200 230\r\n"
           "NormalCaptionText = 10 20 30\r\n"
           "ActiveCaptionLight = 250 230 170\r\n"
           "ActiveCaptionDark = 250 170 80\r\n"
           "ActiveCaptionText = 40 30 20\r\n";
}

struct File {
    std::string path;  // below the set's folder, '/' between folders
    std::vector<std::uint8_t> bytes;
};

inline std::vector<File> files() {
    const std::string text = ini();
    return {
        {"Office2007Blue.ini", std::vector<std::uint8_t>(text.begin(), text.end())},
        {"Tabs/RibbonTab.png", png(ribbonTab())},
        {"Tabs/RibbonGroups.png", png(ribbonGroups())},
        {"Toolbar/ToolbarButtons22.png", png(toolbarButtons())},
    };
}

// The set as a resource module registered under `moduleName` (once; its
// bytes kept for the run): the text as a "TEXTFILE", each picture as a
// "PNG" named by its path in upper case with '/' and '.' as '_'.
inline win::HINSTANCE registerModule(const char* moduleName) {
    static const std::vector<File> kept = files();
    static std::vector<std::string> names;
    static std::vector<win::ResourceEntry> table;
    if (table.empty()) {
        for (const File& f : kept) {
            std::string name;
            for (char c : f.path)
                name += (c == '/' || c == '.') ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            names.push_back(name);
        }
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const bool text = kept[i].path.size() > 4 && kept[i].path.compare(kept[i].path.size() - 4, 4, ".ini") == 0;
            table.push_back(win::ResourceEntry{0, text ? "TEXTFILE" : "PNG", 0, names[i].c_str(), win::LANG_ENGLISH_US,
                                               kept[i].bytes.data(), static_cast<win::DWORD>(kept[i].bytes.size())});
        }
    }
    return win::registerResourceModule(moduleName, false, table.data(), table.size());
}

// Writes the set into `folder` (made when missing); false on any failure.
inline bool writeFolder(const std::filesystem::path& folder) {
    for (const File& f : files()) {
        const std::filesystem::path path = folder / f.path;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::FILE* out = std::fopen(path.string().c_str(), "wb");
        if (!out)
            return false;
        const bool ok = std::fwrite(f.bytes.data(), 1, f.bytes.size(), out) == f.bytes.size();
        if (std::fclose(out) != 0 || !ok)
            return false;
    }
    return true;
}

}  // namespace imagesetart
