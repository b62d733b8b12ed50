/*
 * Turns RTF or plain UTF-8 into a document of paragraphs and formatted runs, and joins such a
 * document back into text. The RTF parser makes one forward pass: braces push and pop a group
 * state, backslashes lead to control words and symbols, and other bytes go to a handler that
 * decides by the group's destination whether they build a font name, end a colour or show as text.
 * Shown characters meet in one function, which looks up fonts and colours by number and extends
 * the last run or starts a new one. The tables must therefore come before the text that uses them.
 */
#include "platform/comctl/richtext/RtfReader.h"

#include "platform/comctl/edit/EditText.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace win {

namespace {

// The characters 0x80 to 0x9F of the ANSI code page; the rest of its upper
// half is Latin-1.
constexpr char16_t kRtfAnsiHigh[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                       0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Bytes outside 0x80 to 0x9F keep their value as the code point. Byte 0x93 gives index 19 and so
// U+201C, the left double quote.
char32_t rtfAnsiChar(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? kRtfAnsiHigh[byte - 0x80] : byte; }

void rtfAppendUtf8(std::string& out, char32_t c) { out += encodeText(std::u32string(1, c)); }

// Destinations whose text is not shown.
const char* const kRtfHiddenDestinations[] = {"author",
                                              "buptim",
                                              "colorschememapping",
                                              "comment",
                                              "creatim",
                                              "datastore",
                                              "doccomm",
                                              "footer",
                                              "footerf",
                                              "footerl",
                                              "footerr",
                                              "footnote",
                                              "fldinst",
                                              "generator",
                                              "header",
                                              "headerf",
                                              "headerl",
                                              "headerr",
                                              "info",
                                              "keywords",
                                              "latentstyles",
                                              "listtable",
                                              "listoverridetable",
                                              "nonshppict",
                                              "object",
                                              "operator",
                                              "pict",
                                              "printim",
                                              "pntext",
                                              "pntxta",
                                              "pntxtb",
                                              "revtim",
                                              "rsidtbl",
                                              "stylesheet",
                                              "subject",
                                              "themedata",
                                              "title",
                                              "xmlnstbl",
                                              "bkmkstart",
                                              "bkmkend",
                                              "txe",
                                              "xe",
                                              "tc",
                                              "filetbl",
                                              "revtbl",
                                              "shp"};

// Compares whole names, case included. controlWord asks this for a word at any place in a group,
// not just for the first one.
bool rtfHidden(const std::string& word) {
    for (const char* name : kRtfHiddenDestinations)
        if (word == name)
            return true;
    return false;
}

// What the bytes of a group are used for. It is part of the group state, so a nested group starts
// with the destination of its parent.
enum class RtfDestination { Text, FontTable, ColorTable, Hidden };

// The settings of one brace level. openGroup copies those of the parent and closeGroup drops the
// copy, which is how formatting set inside braces ends with them.
struct RtfGroupState {
    RtfDestination destination = RtfDestination::Text;
    bool bold = false, italic = false, underline = false;
    int font = -1;       // font number, -1 for the default
    int halfPoints = 0;  // 0 for the default size
    int color = 0;       // colour-table index, 0 for the default colour
    int unicodeSkip = 1;
};

struct RtfFont {
    int number = 0;
    std::string name;
};

// Keeps a pointer to the caller's bytes, which must stay alive until run() returns. run() moves
// the document out, so a parser serves for one reading.
class RtfParser {
public:
    RtfParser(const char* data, std::size_t size, std::size_t maxCharacters)
        : data_(data), size_(size), max_(maxCharacters) {
        // text() appends to the last paragraph without a check, so there has to be one from the
        // start.
        doc_.paragraphs.emplace_back();
    }

    // Starts on the opening brace that readRtf found and stops when the outermost group closes;
    // what follows that brace is ignored. Groups still open at the end of the data are no error,
    // and what was read so far is returned.
    RichDocument run(std::size_t start) {
        pos_ = start;
        while (pos_ < size_) {
            const char c = data_[pos_++];
            if (c == '{') {
                openGroup();
            } else if (c == '}') {
                if (!closeGroup())
                    break;  // the outermost group ended
            } else if (c == '\\') {
                control();
            } else if (c == '\r' || c == '\n') {
                // Line ends in the file are not text.
            } else {
                literal(static_cast<unsigned char>(c));
            }
        }
        return std::move(doc_);
    }

private:
    void openGroup() {
        // With 64 groups open, the next one is passed over without a push. skipGroup also consumes
        // its closing brace, so that brace does not pop a group that is still open.
        if (stack_.size() >= static_cast<std::size_t>(kRtfMaxDepth)) {
            skipGroup();
            return;
        }
        stack_.push_back(stack_.empty() ? RtfGroupState{} : stack_.back());
        firstInGroup_ = true;
        pendingSkip_ = 0;
    }

    // Skips to the end of the group just opened, braces counted, escapes
    // stepped over.
    void skipGroup() {
        std::size_t depth = 1;
        while (pos_ < size_ && depth > 0) {
            const char c = data_[pos_++];
            // The character after a backslash is passed unread, so "\}" does not count as a brace.
            // At the end of the data this can leave pos_ one past size_, which the "<" tests allow
            // for.
            if (c == '\\')
                ++pos_;
            else if (c == '{')
                ++depth;
            else if (c == '}')
                --depth;
        }
    }

    bool closeGroup() {
        if (stack_.empty())
            return false;
        // The last font may lack its semicolon, and ending the entry here keeps it. After
        // "Arial;}" the name is already empty, so nothing is added twice.
        if (stack_.back().destination == RtfDestination::FontTable)
            endFontEntry();
        stack_.pop_back();
        firstInGroup_ = false;
        pendingSkip_ = 0;
        return !stack_.empty();
    }

    // The reference holds until the stack next grows or shrinks.
    RtfGroupState& state() {
        if (stack_.empty())
            stack_.emplace_back();  // text before the first brace
        return stack_.back();
    }

    // Entered with pos_ just after the backslash. For "\fs24 Hi" it reads the word "fs" and the
    // number 24, takes the blank, and leaves pos_ on the "H".
    void control() {
        if (pos_ >= size_)
            return;
        // Read before it is cleared, because the table words and "\*" count only as the first
        // control of their group.
        const bool first = firstInGroup_;
        firstInGroup_ = false;
        const char c = data_[pos_];
        // isalpha and its relatives are undefined for negative values, which bytes from 0x80 up
        // are where char is signed; hence the casts.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            symbol(c, first);
            return;
        }
        std::string word;
        while (pos_ < size_ && std::isalpha(static_cast<unsigned char>(data_[pos_])) && word.size() < 32)
            word.push_back(data_[pos_++]);
        while (pos_ < size_ && std::isalpha(static_cast<unsigned char>(data_[pos_])))
            ++pos_;  // a word past 32 letters is cut
        bool hasNumber = false;
        bool negative = false;
        long long number = 0;
        if (pos_ < size_ && data_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < size_ && std::isdigit(static_cast<unsigned char>(data_[pos_]))) {
            // Digits past the tenth are consumed but not added. The value stays below 10^10, which
            // long long holds, and the clamp below brings it into the range of int.
            if (digits < 10)
                number = number * 10 + (data_[pos_] - '0');
            ++digits;
            ++pos_;
            hasNumber = true;
        }
        // One blank belongs to the control word; a second one is text.
        if (pos_ < size_ && data_[pos_] == ' ')
            ++pos_;  // the delimiter
        number = std::clamp(negative ? -number : number, -2147483647LL, 2147483647LL);
        controlWord(word, hasNumber, static_cast<int>(number), first);
    }

    void symbol(char c, bool first) {
        switch (c) {
        case '\\':
        case '{':
        case '}': literal(static_cast<unsigned char>(c)); break;
        case '~': text(0x00A0); break;
        case '_': text(0x2011); break;
        case '\'': {
            int value = 0;
            int got = 0;
            while (got < 2 && pos_ < size_ && std::isxdigit(static_cast<unsigned char>(data_[pos_]))) {
                const char h = data_[pos_++];
                value =
                    value * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
                ++got;
            }
            if (got > 0)
                literal(static_cast<unsigned char>(value));
            break;
        }
        case '*':
            // An optional destination: skipped unless this reader knows it,
            // and it knows none that start this way.
            if (first && !stack_.empty())
                stack_.back().destination = RtfDestination::Hidden;
            break;
        // A backslash before a line end acts like \par. With "\r\n" the "\r" makes the break and
        // run() then drops the "\n".
        case '\r':
        case '\n': paragraph(); break;
        default: break;  // "\-" and the other symbols show nothing
        }
    }

    // The order of the tests matters: destination words come first, then the early returns of
    // hidden groups and tables, then the fallback skip, and formatting and text last. A \b inside
    // the font table thus leaves the bold state alone.
    void controlWord(const std::string& word, bool hasNumber, int number, bool first) {
        RtfGroupState& s = state();
        if (first && (word == "fonttbl")) {
            s.destination = RtfDestination::FontTable;
            fontEntry_ = RtfFont{};
            return;
        }
        if (first && word == "colortbl") {
            s.destination = RtfDestination::ColorTable;
            return;
        }
        if (rtfHidden(word)) {
            s.destination = RtfDestination::Hidden;
            return;
        }
        if (s.destination == RtfDestination::Hidden)
            return;
        if (s.destination == RtfDestination::ColorTable) {
            const int v = std::clamp(number, 0, 255);
            // colorSet_ records that a component was named, so black written as \red0\green0\blue0
            // differs from an empty entry.
            if (word == "red")
                red_ = v, colorSet_ = true;
            else if (word == "green")
                green_ = v, colorSet_ = true;
            else if (word == "blue")
                blue_ = v, colorSet_ = true;
            return;
        }
        if (s.destination == RtfDestination::FontTable) {
            // The number waits in fontEntry_ until the name that follows it is complete.
            if (word == "f" && hasNumber)
                fontEntry_.number = number;
            return;
        }
        if (pendingSkip_ > 0 && word != "u") {
            --pendingSkip_;  // a control word stands for one skipped character
            return;
        }
        const bool on = !hasNumber || number != 0;
        if (word == "par" || word == "line" || word == "sect" || word == "page") {
            paragraph();
        } else if (word == "tab") {
            text(U'\t');
        } else if (word == "b") {
            s.bold = on;
        } else if (word == "i") {
            s.italic = on;
        } else if (word == "ul") {
            s.underline = on;
        } else if (word == "ulnone") {
            s.underline = false;
        } else if (word == "plain") {
            s.bold = s.italic = s.underline = false;
            s.font = -1;
            s.halfPoints = 0;
            s.color = 0;
        } else if (word == "f" && hasNumber) {
            s.font = number;
        } else if (word == "deff" && hasNumber) {
            defaultFont_ = number;
        } else if (word == "fs" && hasNumber) {
            s.halfPoints = std::clamp(number, 0, 3276);
        } else if (word == "cf" && hasNumber) {
            s.color = std::max(number, 0);
        } else if (word == "uc" && hasNumber) {
            s.unicodeSkip = std::clamp(number, 0, 16);
        } else if (word == "u" && hasNumber) {
            pendingSkip_ = 0;
            unicode(number < 0 ? number + 65536 : number);
            pendingSkip_ = s.unicodeSkip;
        } else if (word == "emdash") {
            text(0x2014);
        } else if (word == "endash") {
            text(0x2013);
        } else if (word == "bullet") {
            text(0x2022);
        } else if (word == "lquote") {
            text(0x2018);
        } else if (word == "rquote") {
            text(0x2019);
        } else if (word == "ldblquote") {
            text(0x201C);
        } else if (word == "rdblquote") {
            text(0x201D);
        }
    }

    // One UTF-16 unit of \uN: a high surrogate waits for its low half.
    void unicode(int value) {
        const bool high = value >= 0xD800 && value < 0xDC00;
        const bool low = value >= 0xDC00 && value < 0xE000;
        if (low && highSurrogate_) {
            // 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            text(0x10000 + ((static_cast<char32_t>(highSurrogate_) - 0xD800) << 10) + (value - 0xDC00));
            highSurrogate_ = 0;
            return;
        }
        // The waiting half got no partner, so it shows as U+FFFD ahead of the new unit.
        if (highSurrogate_)
            text(0xFFFD);
        highSurrogate_ = high ? value : 0;
        // Zero, a low half on its own and numbers beyond 16 bits show as U+FFFD; a high half shows
        // nothing yet.
        if (!high)
            text(value > 0 && !low && value <= 0xFFFF ? static_cast<char32_t>(value) : U'\uFFFD');
    }

    void literal(unsigned char byte) {
        RtfGroupState& s = state();
        switch (s.destination) {
        case RtfDestination::Hidden: return;
        // A byte of this code page takes at most three bytes in UTF-8, so the cap has room for 31
        // characters, as many as formatOf uses.
        case RtfDestination::FontTable:
            if (byte == ';')
                endFontEntry();
            else if (fontEntry_.name.size() < 31 * 3)
                rtfAppendUtf8(fontEntry_.name, rtfAnsiChar(byte));
            return;
        case RtfDestination::ColorTable:
            // Each semicolon ends an entry, even an empty one, to keep positions in step with
            // \cfN. In ";\red255\green0\blue0;" entry 0 is CLR_INVALID and entry 1 is red.
            if (byte == ';') {
                if (colors_.size() < kRtfMaxTableEntries)
                    colors_.push_back(colorSet_ ? RGB(red_, green_, blue_) : CLR_INVALID);
                red_ = green_ = blue_ = 0;
                colorSet_ = false;
            }
            return;
        case RtfDestination::Text:
            if (pendingSkip_ > 0) {
                --pendingSkip_;
                return;
            }
            text(rtfAnsiChar(byte));
            return;
        }
    }

    void endFontEntry() {
        std::string name = fontEntry_.name;
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        while (!name.empty() && name.front() == ' ')
            name.erase(name.begin());
        // A nameless entry is not stored, which lets closeGroup call this after a semicolon has
        // already ended the entry.
        if (!name.empty() && fonts_.size() < kRtfMaxTableEntries)
            fonts_.push_back(RtfFont{fontEntry_.number, name});
        fontEntry_.name.clear();
    }

    // The first entry wins when a number occurs twice. The pointer is good only until fonts_
    // changes.
    const std::string* fontName(int number) const {
        for (const RtfFont& f : fonts_)
            if (f.number == number)
                return &f.name;
        return nullptr;
    }

    // The three effect bits are in the mask even when they are off, so a run that is not bold
    // overrides a bold default. Face, size and colour enter the mask only when the RTF gives a
    // usable value.
    CHARFORMATW formatOf(const RtfGroupState& s) const {
        CHARFORMATW f;
        f.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
        f.dwEffects = (s.bold ? CFE_BOLD : 0) | (s.italic ? CFE_ITALIC : 0) | (s.underline ? CFE_UNDERLINE : 0);
        const std::string* face = fontName(s.font >= 0 ? s.font : defaultFont_);
        if (face) {
            const std::u32string wide = decodeText(face->data(), static_cast<std::ptrdiff_t>(face->size()));
            std::size_t n = 0;
            for (char32_t c : wide)
                if (n < 31 && c <= 0xFFFF)
                    f.szFaceName[n++] = static_cast<char16_t>(c);
            f.dwMask |= CFM_FACE;
        }
        if (s.halfPoints > 0) {
            // A twip is a twentieth of a point, so a half point is 10 twips: \fs24 becomes 240, or
            // 12 points.
            f.yHeight = s.halfPoints * 10;
            f.dwMask |= CFM_SIZE;
        }
        // Index 0, an index past the table and an empty entry all leave the colour to the default
        // format.
        if (s.color > 0 && static_cast<std::size_t>(s.color) < colors_.size() && colors_[s.color] != CLR_INVALID) {
            f.crTextColor = colors_[s.color];
            f.dwMask |= CFM_COLOR;
        }
        return f;
    }

    // Tells text() whether the last run can be extended; it compares the fields that formatOf
    // fills.
    static bool sameFormat(const CHARFORMATW& a, const CHARFORMATW& b) {
        return a.dwMask == b.dwMask && a.dwEffects == b.dwEffects && a.yHeight == b.yHeight &&
               a.crTextColor == b.crTextColor && std::memcmp(a.szFaceName, b.szFaceName, sizeof a.szFaceName) == 0;
    }

    // The format is worked out anew for each character, from the tables as they stand at that
    // moment. Changes of state that leave the result equal therefore do not split a run.
    void text(char32_t c) {
        if ((c < 0x20 && c != U'\t') || doc_.characters >= max_)
            return;  // control characters show nothing
        const CHARFORMATW format = formatOf(state());
        std::vector<RichRun>& runs = doc_.paragraphs.back().runs;
        if (runs.empty() || !sameFormat(runs.back().format, format))
            runs.push_back(RichRun{format, std::string()});
        rtfAppendUtf8(runs.back().text, c);
        ++doc_.characters;
    }

    // A break counts against the limit like a character, so a full document gets no further
    // paragraphs.
    void paragraph() {
        if (doc_.characters >= max_)
            return;
        doc_.paragraphs.emplace_back();
        ++doc_.characters;
    }

    const char* data_;
    std::size_t size_;
    std::size_t max_;
    std::size_t pos_ = 0;
    RichDocument doc_;
    std::vector<RtfGroupState> stack_;
    // True from an opening brace until the next control or closing brace.
    bool firstInGroup_ = false;
    int pendingSkip_ = 0;
    // The high half that unicode() holds back, or 0 when none is waiting.
    int highSurrogate_ = 0;
    int defaultFont_ = -1;
    std::vector<RtfFont> fonts_;
    RtfFont fontEntry_;
    std::vector<COLORREF> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;
};

}  // namespace

bool readRtf(const char* data, std::size_t size, std::size_t maxCharacters, RichDocument* out) {
    if (!data || !out)
        return false;
    std::size_t start = 0;
    while (start < size && (data[start] == ' ' || data[start] == '\t' || data[start] == '\r' || data[start] == '\n'))
        ++start;
    // start cannot pass size, so the subtraction does not wrap, and the length test keeps memcmp
    // inside the data.
    if (size - start < 5 || std::memcmp(data + start, "{\\rtf", 5) != 0)
        return false;
    *out = RtfParser(data, size, maxCharacters).run(start);
    return true;
}

// Each paragraph with text gets a single run. Unlike the RTF reader, this one keeps control
// characters. Null data gives one empty paragraph; `out` must not be null.
void readPlainText(const char* data, std::size_t size, std::size_t maxCharacters, RichDocument* out) {
    RichDocument doc;
    doc.paragraphs.emplace_back();
    const std::u32string chars = data ? decodeText(data, static_cast<std::ptrdiff_t>(size)) : std::u32string();
    for (std::size_t i = 0; i < chars.size() && doc.characters < maxCharacters; ++i) {
        const char32_t c = chars[i];
        if (c == U'\r' || c == U'\n') {
            // Steps over the "\n" so that the pair makes one break and counts as one character.
            if (c == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n')
                ++i;
            doc.paragraphs.emplace_back();
        } else {
            std::vector<RichRun>& runs = doc.paragraphs.back().runs;
            if (runs.empty())
                runs.push_back(RichRun{CHARFORMATW{}, std::string()});
            rtfAppendUtf8(runs.back().text, c);
        }
        ++doc.characters;
    }
    *out = std::move(doc);
}

// No break follows the last paragraph. Paragraphs "a" and "b" give the four bytes "a\r\nb", while
// `characters` counts three.
std::string richDocumentText(const RichDocument& document) {
    std::string text;
    for (std::size_t p = 0; p < document.paragraphs.size(); ++p) {
        if (p > 0)
            text += "\r\n";
        for (const RichRun& run : document.paragraphs[p].runs)
            text += run.text;
    }
    return text;
}

}  // namespace win
