/*
 * Holds a formatted document for a host window and lays it out and draws it on request, with no
 * window of its own. Text comes in through TxSetText or a stream callback and replaces the
 * document only once it has been read. Drawing starts from scratch each time: the default format
 * is laid under each run, the text is cut into measured pieces, the pieces are set into lines, and
 * the lines are painted and their size reported if the host asked for it. Fonts are cached between
 * draws, while lines and pieces live for a single draw because they point into the document.
 */
#include "platform/comctl/richtext/TextServices.h"

#include "platform/comctl/edit/EditText.h"
#include "platform/comctl/richtext/RtfReader.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace win {

namespace {

// Checked at the start of a layout, so one layout may take the cache past this number.
constexpr std::size_t kTsFontCacheLimit = 64;
constexpr std::int32_t kTsFallbackTwips = 160;  // 8 points when the default names no size
// 28800 twips, which is 1440 points or 20 inches; fontFor cuts larger sizes to this.
constexpr std::int32_t kTsMaxTwips = 1440 * 20;
constexpr int kTsStreamChunk = 4096;

// The default format with what the run sets itself laid over it.
CHARFORMATW tsEffectiveFormat(const CHARFORMATW& base, const CHARFORMATW& run) {
    CHARFORMATW f = base;
    // Each CFM_ effect bit has the same value as its CFE_ twin, so one constant serves for both
    // the mask and the effect.
    for (DWORD bit : {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT})
        if (run.dwMask & bit)
            f.dwEffects = (f.dwEffects & ~bit) | (run.dwEffects & bit);
    if (run.dwMask & CFM_FACE)
        std::memcpy(f.szFaceName, run.szFaceName, sizeof f.szFaceName);
    if (run.dwMask & CFM_SIZE)
        f.yHeight = run.yHeight;
    if (run.dwMask & CFM_COLOR) {
        f.crTextColor = run.crTextColor;
        // A run with its own colour must not be drawn in the automatic one.
        f.dwEffects &= ~CFE_AUTOCOLOR;
    }
    return f;
}

// Lays `change`'s masked fields over `target`.
void tsApplyFormat(CHARFORMATW& target, const CHARFORMATW& change) {
    target = tsEffectiveFormat(target, change);
    // tsEffectiveFormat has just cleared the automatic colour. A change that asks for it carries
    // the flag in its effects, so the flag is put back from there.
    if (change.dwMask & CFM_COLOR)
        target.dwEffects = (target.dwEffects & ~CFE_AUTOCOLOR) | (change.dwEffects & CFE_AUTOCOLOR);
    if (change.dwMask & CFM_CHARSET)
        target.bCharSet = change.bCharSet;
    // The mask gathers the fields set so far, those of earlier changes included.
    target.dwMask |= change.dwMask;
}

// `limit` counts code points, not bytes or UTF-16 units. A null pointer reads as empty text, and a
// surrogate without its partner becomes U+FFFD.
std::string tsUtf8(const char16_t* text, std::size_t limit) {
    std::u32string chars;
    for (std::size_t i = 0; text && text[i] && chars.size() < limit; ++i) {
        char32_t c = text[i];
        // Reading text[i + 1] stays in bounds: text[i] is not zero, so at worst the next unit is
        // the terminator.
        if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        chars.push_back(c);
    }
    return encodeText(chars);
}

// A piece of one run on one line: text drawn in one font.
struct TsPiece {
    // Points into the document, so a piece is valid only while the document does not change.
    const RichRun* run = nullptr;
    std::size_t start = 0, length = 0;
    bool space = false;
    bool tab = false;
    // x counts from the left edge of the text area, not from that of the device.
    int x = 0, width = 0;
    HFONT font = nullptr;
    COLORREF color = 0;
    int ascent = 0;
};

// top counts from the top of the first line. width ends at the last word, so blanks after it are
// left out.
struct TsLine {
    std::vector<TsPiece> pieces;
    int top = 0, height = 0, ascent = 0, width = 0;
};

class RichTextServices final : public ITextServices {
public:
    // Keeps the host pointer without owning it, so the host must outlive this object. A format
    // whose cbSize does not match is ignored.
    explicit RichTextServices(ITextHost* host) : host_(host) {
        const CHARFORMATW* format = nullptr;
        if (host_->TxGetCharFormat(&format) == S_OK && format && format->cbSize == sizeof(CHARFORMATW))
            default_ = *format;
        // An empty document still has one paragraph, which gives layout() a line to measure.
        document_.paragraphs.emplace_back();
    }

    ~RichTextServices() override {
        clearFonts();
        if (measureDc_)
            DeleteDC(measureDc_);
    }

    LRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case EM_SETCHARFORMAT: return setCharFormat(wParam, reinterpret_cast<const CHARFORMATW*>(lParam));
        case EM_STREAMIN: return streamIn(wParam, reinterpret_cast<EDITSTREAM*>(lParam));
        // Returns the mask that was in force before, so that a caller can restore it.
        case EM_SETEVENTMASK: {
            const DWORD old = eventMask_;
            eventMask_ = static_cast<DWORD>(lParam);
            return static_cast<LRESULT>(old);
        }
        case EM_GETEVENTMASK: return static_cast<LRESULT>(eventMask_);
        // The length is in bytes of UTF-8 with two for each paragraph break, matching what
        // WM_GETTEXT copies.
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(richDocumentText(document_).size());
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer || wParam == 0)
                return 0;
            const std::string text = richDocumentText(document_);
            // wParam counts the terminator too. For "Hello" and a wParam of 4 the buffer gets
            // "Hel" and a zero, and the result is 3.
            const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
            std::memcpy(buffer, text.data(), n);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        default: return 0;
        }
    }

    HRESULT TxDraw(DWORD aspect, HDC hdc, const RECT* bounds) override {
        if (aspect != DVASPECT_CONTENT || !bounds)
            return E_INVALIDARG;
        // Without a device context the text is laid out on a private one and not painted, so a
        // host can learn the size it needs before it draws.
        HDC dc = hdc ? hdc : measureDc();
        if (!dc)
            return E_FAIL;
        // At least 1, so that a device that reports no resolution still gives usable sizes.
        const int dpi = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
        RECT inset{};
        if (host_->TxGetViewInset(&inset) != S_OK)
            inset = RECT{};
        // The inset is in hundredths of a millimetre.
        auto pixels = [dpi](LONG himetric) { return static_cast<int>(static_cast<long long>(himetric) * dpi / 2540); };
        const int left = bounds->left + pixels(inset.left);
        const int top = bounds->top + pixels(inset.top);
        const int width =
            std::max(0, static_cast<int>(bounds->right - bounds->left) - pixels(inset.left) - pixels(inset.right));
        // Stays 0 if the host does not fill it in, which means no wrapping.
        DWORD bits = 0;
        host_->TxGetPropertyBits(TXTBIT_WORDWRAP | TXTBIT_MULTILINE, &bits);
        const std::vector<TsLine> lines = layout(dc, dpi, width, (bits & TXTBIT_WORDWRAP) != 0);

        int naturalWidth = 0, naturalHeight = 0;
        for (const TsLine& line : lines) {
            naturalWidth = std::max(naturalWidth, line.width);
            // Lines run downwards, so the last one leaves the full height here.
            naturalHeight = line.top + line.height;
        }
        if (hdc)
            paint(hdc, *bounds, left, top, lines);
        if (eventMask_ & ENM_REQUESTRESIZE) {
            REQRESIZE request;
            // The rectangle asked for is the extent of the text with the insets added back, at the
            // current top left corner. An unwrapped line wider than `bounds` therefore asks for
            // more width.
            request.rc =
                RECT{bounds->left, bounds->top, bounds->left + naturalWidth + pixels(inset.left) + pixels(inset.right),
                     bounds->top + naturalHeight + pixels(inset.top) + pixels(inset.bottom)};
            // Sent last, when the lines are no longer needed, because they point into the document
            // and the host gets control here.
            host_->TxNotify(EN_REQUESTRESIZE, &request);
        }
        return S_OK;
    }

    // Converts to UTF-8 first because that is what readPlainText takes. Null gives an empty
    // document.
    HRESULT TxSetText(const char16_t* text) override {
        const std::string bytes = tsUtf8(text, maxCharacters());
        readPlainText(bytes.data(), bytes.size(), maxCharacters(), &document_);
        return S_OK;
    }

private:
    // Takes the default and whole-text scopes and answers 0 to others. SCF_DEFAULT changes only
    // what the runs leave open: runs read from RTF state bold, italic and underline themselves, so
    // a bold default shows in them only after SCF_ALL.
    LRESULT setCharFormat(WPARAM scope, const CHARFORMATW* format) {
        if (!format || format->cbSize != sizeof(CHARFORMATW) || (scope != SCF_DEFAULT && scope != SCF_ALL))
            return 0;
        tsApplyFormat(default_, *format);
        if (scope == SCF_ALL) {
            // The whole text takes the format: runs give up what it sets.
            const DWORD fields =
                CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_FACE | CFM_SIZE | CFM_COLOR;
            for (RichParagraph& p : document_.paragraphs)
                for (RichRun& run : p.runs)
                    run.format.dwMask &= ~(format->dwMask & fields);
        }
        return 1;
    }

    // A limit of 0, or a host that gives none, means the built-in maximum, which also caps larger
    // limits.
    std::size_t maxCharacters() {
        DWORD length = 0;
        if (host_->TxGetMaxLength(&length) != S_OK || length == 0)
            return kRichTextMaxCharacters;
        return std::min<std::size_t>(length, kRichTextMaxCharacters);
    }

    // Collects the whole stream before it parses. The return value is the number of characters
    // kept, with breaks counted.
    LRESULT streamIn(WPARAM format, EDITSTREAM* stream) {
        // Exactly one of the two kinds must be set; both or neither is refused.
        const WPARAM kind = format & (SF_TEXT | SF_RTF);
        if (!stream || !stream->pfnCallback || (kind != SF_TEXT && kind != SF_RTF))
            return 0;
        std::string bytes;
        BYTE chunk[kTsStreamChunk];
        while (bytes.size() < kRichTextMaxStreamBytes) {
            // The last request shrinks to what is left under the limit, so `bytes` never exceeds
            // kRichTextMaxStreamBytes.
            const auto want = static_cast<std::int32_t>(
                std::min<std::size_t>(kTsStreamChunk, kRichTextMaxStreamBytes - bytes.size()));
            std::int32_t got = 0;
            const DWORD error = stream->pfnCallback(stream->dwCookie, chunk, want, &got);
            // The error is handed back in the stream and ends the loop; bytes that arrived before
            // it are still parsed below.
            if (error) {
                stream->dwError = error;
                break;
            }
            if (got <= 0)
                break;
            // A callback that reports more than it was asked for is held to `want`, which keeps
            // the append inside the chunk.
            bytes.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(std::min(got, want)));
        }
        // Parsed into a local document, so a stream that is not RTF leaves the present text in
        // place.
        RichDocument read;
        if (kind == SF_RTF) {
            if (!readRtf(bytes.data(), bytes.size(), maxCharacters(), &read))
                return 0;
        } else {
            readPlainText(bytes.data(), bytes.size(), maxCharacters(), &read);
        }
        document_ = std::move(read);
        return static_cast<LRESULT>(document_.characters);
    }

    // Created on first need and kept until the destructor deletes it. It can be null if creation
    // fails, which TxDraw checks.
    HDC measureDc() {
        if (!measureDc_)
            measureDc_ = CreateCompatibleDC(nullptr);
        return measureDc_;
    }

    // A font must not be selected into a device context when it is deleted. measure(), layout()
    // and paint() each put the earlier font back for this reason.
    void clearFonts() {
        for (auto& entry : fonts_)
            DeleteObject(entry.second);
        fonts_.clear();
    }

    using FontKey = std::tuple<std::u16string, int, DWORD>;

    // The font stays in the cache's ownership, so callers must not delete it. It lasts until
    // clearFonts().
    HFONT fontFor(const CHARFORMATW& f, int dpi) {
        std::int32_t twips = f.yHeight > 0 ? std::min(f.yHeight, kTsMaxTwips) : kTsFallbackTwips;
        // Adding 720, half of 1440, rounds to the nearest pixel: 160 twips at 96 dpi is 10.67 and
        // gives 11. The minus sign tells GDI to match the character height instead of the cell
        // height.
        const int height = -static_cast<int>((static_cast<long long>(twips) * dpi + 720) / 1440);
        const DWORD effects = f.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT);
        std::u16string face(f.szFaceName, std::find(f.szFaceName, f.szFaceName + 31, u'\0'));
        const FontKey key{face, height, effects};
        const auto found = fonts_.find(key);
        if (found != fonts_.end())
            return found->second;
        LOGFONT lf;
        lf.lfHeight = height;
        lf.lfWeight = (effects & CFE_BOLD) ? 700 : 400;
        lf.lfItalic = (effects & CFE_ITALIC) ? 1 : 0;
        lf.lfUnderline = (effects & CFE_UNDERLINE) ? 1 : 0;
        lf.lfStrikeOut = (effects & CFE_STRIKEOUT) ? 1 : 0;
        lf.lfCharSet = f.bCharSet;
        const std::string narrow = tsUtf8(face.c_str(), 31);
        std::memcpy(lf.lfFaceName, narrow.data(), std::min(narrow.size(), sizeof lf.lfFaceName - 1));
        HFONT font = CreateFontIndirect(&lf);
        // A font that could not be made is not cached, so the next call tries again.
        if (font)
            fonts_.emplace(key, font);
        return font;
    }

    // The automatic colour is asked of the host at each layout, so a change of system colours
    // shows at the next draw.
    COLORREF colorOf(const CHARFORMATW& f) {
        return (f.dwEffects & CFE_AUTOCOLOR) ? host_->TxGetSysColor(COLOR_WINDOWTEXT) : f.crTextColor;
    }

    // Measures `piece` in its font and fills its metrics.
    void measure(HDC dc, TsPiece& piece) {
        HGDIOBJ old = SelectObject(dc, piece.font);
        SIZE size{};
        // A tab is as wide as four blanks of its font, wherever on the line it stands.
        if (piece.tab)
            GetTextExtentPoint32(dc, "    ", 4, &size);
        else
            GetTextExtentPoint32(dc, piece.run->text.data() + piece.start, static_cast<int>(piece.length), &size);
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        piece.width = size.cx;
        piece.ascent = tm.tmAscent;
        SelectObject(dc, old);
    }

    // The word-wrapped lines of the text at `width` pixels (no wrapping
    // when `wrap` is false). A word wider than the line stands alone on it.
    std::vector<TsLine> layout(HDC dc, int dpi, int width, bool wrap) {
        // Done before any piece holds a font handle; clearing later would leave pieces with
        // deleted fonts.
        if (fonts_.size() > kTsFontCacheLimit)
            clearFonts();
        // Gives the height of empty lines, which have no piece to take it from.
        TEXTMETRIC defaultMetrics;
        {
            HGDIOBJ old = SelectObject(dc, fontFor(default_, dpi));
            GetTextMetrics(dc, &defaultMetrics);
            SelectObject(dc, old);
        }
        const PARAFORMAT2* para = nullptr;
        // Without a paragraph format of the right size the text is set left, which is 1; 2 is
        // right and 3 is centred.
        const WORD alignment =
            host_->TxGetParaFormat(&para) == S_OK && para && para->cbSize == sizeof(PARAFORMAT2) ? para->wAlignment : 1;

        std::vector<TsLine> lines;
        int y = 0;
        for (const RichParagraph& paragraph : document_.paragraphs) {
            // Words (pieces without blanks, across runs) and blanks.
            std::vector<std::vector<TsPiece>> tokens;
            // Starts false in each paragraph, so tokens.back() below is reached only when there is
            // a token to extend.
            bool lastWasWord = false;
            for (const RichRun& run : paragraph.runs) {
                const CHARFORMATW f = tsEffectiveFormat(default_, run.format);
                HFONT font = fontFor(f, dpi);
                const COLORREF color = colorOf(f);
                std::size_t i = 0;
                while (i < run.text.size()) {
                    const char c = run.text[i];
                    TsPiece piece;
                    piece.run = &run;
                    piece.start = i;
                    piece.font = font;
                    piece.color = color;
                    if (c == '\t') {
                        piece.tab = piece.space = true;
                        piece.length = 1;
                    } else if (c == ' ') {
                        piece.space = true;
                        while (i + piece.length < run.text.size() && run.text[i + piece.length] == ' ')
                            ++piece.length;
                    } else {
                        // The first character already meets this condition, so the length is at
                        // least 1 and the loop moves on.
                        while (i + piece.length < run.text.size() && run.text[i + piece.length] != ' ' &&
                               run.text[i + piece.length] != '\t')
                            ++piece.length;
                    }
                    i += piece.length;
                    measure(dc, piece);
                    // A word that changes format in the middle, such as a bold "wo" and a plain
                    // "rd", becomes one token of two pieces, and a line break cannot fall between
                    // them.
                    if (!piece.space && lastWasWord)
                        tokens.back().push_back(piece);
                    else
                        tokens.push_back({piece});
                    lastWasWord = !piece.space;
                }
            }

            TsLine line;
            int x = 0;
            // Closes the current line: sets its height, aligns it, stores it and starts an empty
            // one below.
            auto finish = [&] {
                line.top = y;
                line.height = defaultMetrics.tmHeight;
                line.ascent = defaultMetrics.tmAscent;
                if (!line.pieces.empty()) {
                    line.height = line.ascent = 0;
                    int descent = 0;
                    for (const TsPiece& p : line.pieces) {
                        TEXTMETRIC tm;
                        HGDIOBJ old = SelectObject(dc, p.font);
                        GetTextMetrics(dc, &tm);
                        SelectObject(dc, old);
                        line.ascent = std::max(line.ascent, static_cast<int>(tm.tmAscent));
                        descent = std::max(descent, static_cast<int>(tm.tmHeight - tm.tmAscent));
                    }
                    // The highest ascent and the deepest descent may come from different fonts.
                    // Ascents of 12 and 15 with descents of 6 and 4 give 15 + 6 = 21, more than
                    // either font needs alone.
                    line.height = line.ascent + descent;
                }
                // For a width of 200 and a line of 120, right alignment shifts by 80 and centring
                // by 40. A line wider than the area would shift to the left and stays where it is.
                const int shift = alignment == 2 ? width - line.width : alignment == 3 ? (width - line.width) / 2 : 0;
                if (shift > 0)
                    for (TsPiece& p : line.pieces)
                        p.x += shift;
                y += line.height;
                lines.push_back(std::move(line));
                line = TsLine{};
                x = 0;
            };
            for (std::vector<TsPiece>& token : tokens) {
                int tokenWidth = 0;
                for (const TsPiece& p : token)
                    tokenWidth += p.width;
                const bool blank = token.front().space;
                // At width 100, a word ending at 60, a blank of 5 and a word of 40 come to 105, so
                // the second word moves down. Blanks never start a line break, and x > 0 keeps a
                // word too wide for the area from leaving an empty line before it.
                if (!blank && wrap && x > 0 && x + tokenWidth > width)
                    finish();
                for (TsPiece& p : token) {
                    p.x = x;
                    x += p.width;
                    line.pieces.push_back(p);
                }
                // Blanks move x but not the width, so those at the end of a line do not disturb
                // alignment or the size asked for.
                if (!blank)
                    line.width = x;
            }
            // Also runs for a paragraph without text, which so takes up one line.
            finish();
        }
        return lines;
    }

    // Leaves the font, colours and background mode of the caller's device context as it found
    // them.
    void paint(HDC hdc, const RECT& bounds, int left, int top, const std::vector<TsLine>& lines) {
        int backStyle = TXTBACK_TRANSPARENT;
        host_->TxGetBackStyle(&backStyle);
        const int savedMode = SetBkMode(hdc, TRANSPARENT);
        if (backStyle == TXTBACK_OPAQUE) {
            const COLORREF oldBack = SetBkColor(hdc, host_->TxGetSysColor(COLOR_WINDOW));
            // With ETO_OPAQUE and no characters this only fills the rectangle with the background
            // colour.
            ExtTextOut(hdc, bounds.left, bounds.top, ETO_OPAQUE, &bounds, "", 0, nullptr);
            SetBkColor(hdc, oldBack);
        }
        const COLORREF savedColor = GetTextColor(hdc);
        HGDIOBJ savedFont = nullptr;
        for (const TsLine& line : lines) {
            // Tops increase from line to line, so no later line can be visible either.
            if (top + line.top >= bounds.bottom)
                break;
            if (top + line.top + line.height <= bounds.top)
                continue;
            for (const TsPiece& p : line.pieces) {
                // Tabs only take up room. Blanks are drawn, which keeps an underline unbroken
                // between words.
                if (p.tab || p.length == 0)
                    continue;
                HGDIOBJ old = SelectObject(hdc, p.font);
                // Only the first font replaced is the caller's; the later ones come from this
                // object's cache.
                if (!savedFont)
                    savedFont = old;
                SetTextColor(hdc, p.color);
                // Lowers smaller text so that the baselines meet: in a line of ascent 15, a piece
                // of ascent 12 starts 3 pixels further down.
                ExtTextOut(hdc, left + p.x, top + line.top + line.ascent - p.ascent, ETO_CLIPPED, &bounds,
                           p.run->text.data() + p.start, static_cast<UINT>(p.length), nullptr);
            }
        }
        if (savedFont)
            SelectObject(hdc, savedFont);
        SetTextColor(hdc, savedColor);
        SetBkMode(hdc, savedMode);
    }

    ITextHost* host_;
    CHARFORMATW default_;
    RichDocument document_;
    DWORD eventMask_ = 0;
    HDC measureDc_ = nullptr;
    // Owns the fonts, keyed by face, pixel height and effects. As the height is in pixels, a
    // change of resolution leads to new entries.
    std::map<FontKey, HFONT> fonts_;
};

}  // namespace

// `services` is set to null before the other checks, so a caller sees null after those failures.
// An outer object is refused because aggregation is not supported.
HRESULT CreateTextServices(void* outer, ITextHost* host, ITextServices** services) {
    if (!services)
        return E_INVALIDARG;
    *services = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    if (!host)
        return E_INVALIDARG;
    *services = new RichTextServices(host);
    return S_OK;
}

// Finds an entry point by its exact name, as a lookup in a loaded library would. The caller must
// cast the result back to the signature of CreateTextServices before calling it; other names and
// null give null.
FARPROC richEditLibraryEntry(const char* name) {
    if (name && std::strcmp(name, "CreateTextServices") == 0)
        return reinterpret_cast<FARPROC>(&CreateTextServices);
    return nullptr;
}

}  // namespace win
