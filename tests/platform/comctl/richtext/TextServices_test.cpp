// Windowless rich text through RICHED20's export: streaming in RTF or
// plain text, the natural size told to the host, drawing in the runs'
// colours, the default format, and the bounds on what a stream can make.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/richtext/TextServices.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Modules.h"

#include <cstring>
#include <memory>
#include <string>

using namespace win;

namespace {

// A host that answers as a windowless owner does, and keeps the sizes the
// services ask for.
class TestHost : public ITextHost {
public:
    // The default format is 200 twips, or 10 points, in black Tahoma, and dwMask marks which
    // fields count. The size tests compare against it: \fs40 is in half-points and gives 20
    // points, twice this height.
    TestHost() {
        format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_SIZE | CFM_COLOR | CFM_FACE;
        format.yHeight = 200;
        format.crTextColor = RGB(0, 0, 0);
        const char16_t face[] = u"Tahoma";
        // sizeof counts bytes and takes in the terminator, 7 units of 2 bytes, so the copied name
        // is terminated.
        std::memcpy(format.szFaceName, face, sizeof face);
        para.wAlignment = 1;
    }
    HDC TxGetDC() override { return nullptr; }
    BOOL TxShowScrollBar(int, BOOL) override { return FALSE; }
    // With no client rectangle to be had here, the layout has to go by the bounds passed to
    // TxDraw.
    HRESULT TxGetClientRect(RECT*) override { return E_FAIL; }
    HRESULT TxGetViewInset(RECT* inset) override {
        *inset = RECT{};
        return S_OK;
    }
    // Lends a pointer into the host itself, so it is good just as long as the host lives.
    HRESULT TxGetCharFormat(const CHARFORMATW** f) override {
        *f = &format;
        return S_OK;
    }
    HRESULT TxGetParaFormat(const PARAFORMAT2** p) override {
        *p = &para;
        return S_OK;
    }
    COLORREF TxGetSysColor(int index) override { return GetSysColor(index); }
    HRESULT TxGetBackStyle(int* style) override {
        *style = TXTBACK_TRANSPARENT;
        return S_OK;
    }
    // Answers the field's value at the time of the call, so a test can lower maxLength after the
    // services exist.
    HRESULT TxGetMaxLength(DWORD* length) override {
        *length = maxLength;
        return S_OK;
    }
    HRESULT TxGetScrollBars(DWORD* bars) override {
        *bars = 0;
        return S_OK;
    }
    HRESULT TxGetPasswordChar(char16_t*) override { return S_FALSE; }
    HRESULT TxGetAcceleratorPos(std::int32_t* pos) override {
        *pos = -1;
        return S_OK;
    }
    HRESULT TxGetExtent(SIZE*) override { return E_NOTIMPL; }
    HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override {
        *bits = mask & (TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_WORDWRAP);
        return S_OK;
    }
    // The rectangle is copied because data is lent for the call. The count lets a test tell
    // silence from a second request for the same size.
    HRESULT TxNotify(DWORD code, void* data) override {
        if (code == EN_REQUESTRESIZE) {
            requested = static_cast<REQRESIZE*>(data)->rc;
            ++requests;
        }
        return S_OK;
    }
    std::int32_t TxGetSelectionBarWidth() override { return 0; }

    CHARFORMATW format;
    PARAFORMAT2 para;
    DWORD maxLength = 16777216;
    RECT requested{};
    int requests = 0;
};

// State behind the stream callback's cookie: at is the offset of the next byte to hand out. With
// endless set, bytes and at play no part and served adds up what was given.
struct Source {
    std::string bytes;
    std::size_t at = 0;
    bool endless = false;
    std::size_t served = 0;
};

// Follows the EDITSTREAM callback contract: returning 0 means no error, and a *read of 0 ends the
// stream. For "word" a call with room gives 4 bytes and the next gives 0. An endless source fills
// every request, so the reader has to stop by itself.
DWORD readSource(std::uintptr_t cookie, BYTE* buffer, std::int32_t count, std::int32_t* read) {
    auto* s = reinterpret_cast<Source*>(cookie);
    if (s->endless) {
        std::memset(buffer, 'a', static_cast<std::size_t>(count));
        *read = count;
        s->served += static_cast<std::size_t>(count);
        return 0;
    }
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), s->bytes.size() - s->at);
    std::memcpy(buffer, s->bytes.data() + s->at, n);
    s->at += n;
    *read = static_cast<std::int32_t>(n);
    return 0;
}

class TextServices : public ctltest::ControlTest {
protected:
    void SetUp() override {
        ctltest::ControlTest::SetUp();
        HMODULE library = LoadLibrary("RICHED20.DLL");
        ASSERT_NE(library, nullptr);
        auto create = reinterpret_cast<PCreateTextServices>(GetProcAddress(library, "CreateTextServices"));
        ASSERT_NE(create, nullptr);
        ITextServices* made = nullptr;
        ASSERT_EQ(create(nullptr, &host, &made), S_OK);
        services.reset(made);
        // Resize requests depend on this mask; without it natural() would get no new rectangle
        // from the host.
        services->TxSendMessage(EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
    }

    // The Source and the EDITSTREAM are locals, so the whole stream must be read before
    // TxSendMessage returns. Each call starts at offset 0 and gives back the number of characters
    // taken in.
    LRESULT stream(const std::string& bytes, WPARAM format) {
        Source source{bytes};
        EDITSTREAM es;
        es.dwCookie = reinterpret_cast<std::uintptr_t>(&source);
        es.pfnCallback = &readSource;
        return services->TxSendMessage(EM_STREAMIN, format, reinterpret_cast<LPARAM>(&es));
    }

    std::string text() {
        char buffer[256] = {};
        services->TxSendMessage(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }

    // The natural size at a width.
    SIZE natural(int width) {
        // The bounds are one pixel high, so the height found comes from the text and not from
        // them. The null DC makes this a measuring call whose answer arrives through TxNotify in
        // host.requested; if no request came, the rectangle of an earlier one would be used.
        const RECT bounds{10, 20, 10 + width, 21};
        EXPECT_EQ(services->TxDraw(DVASPECT_CONTENT, nullptr, &bounds), S_OK);
        EXPECT_EQ(host.requested.left, 10);
        EXPECT_EQ(host.requested.top, 20);
        return SIZE{host.requested.right - host.requested.left, host.requested.bottom - host.requested.top};
    }

    // Declared before services so that it is destroyed after them: members go in reverse order,
    // and the services were created with a pointer to this host.
    TestHost host;
    std::unique_ptr<ITextServices> services;
};

}  // namespace

TEST_F(TextServices, StreamsRtfOrPlainTextAndAnRtfStreamOfPlainTextChangesNothing) {
    EXPECT_EQ(stream("{\\rtf1 Hello \\b world\\b0\\par again}", SF_RTF), 17);  // the break counts one
    EXPECT_EQ(text(), "Hello world\r\nagain");
    // WM_GETTEXT writes the paragraph break as \r\n, so the 17 characters streamed make a length
    // of 18.
    EXPECT_EQ(services->TxSendMessage(WM_GETTEXTLENGTH, 0, 0), 18);
    EXPECT_EQ(stream("not rtf", SF_RTF), 0);
    EXPECT_EQ(text(), "Hello world\r\nagain");
    EXPECT_EQ(stream("{\\rtf1 as text}", SF_TEXT), 15);
    EXPECT_EQ(text(), "{\\rtf1 as text}");
    EXPECT_EQ(services->TxSetText(u"set \u00e9"), S_OK);
    EXPECT_EQ(text(), "set \xC3\xA9");
    EXPECT_EQ(services->TxSetText(nullptr), S_OK);
    EXPECT_EQ(text(), "");
}

TEST_F(TextServices, NaturalSizeFollowsTheWidthAndTheFormat) {
    stream("word", SF_TEXT);
    const SIZE oneWord = natural(400);
    EXPECT_GT(oneWord.cx, 0);
    // Far below the 400 offered, so the request carries the width of the text and not of the line.
    EXPECT_LT(oneWord.cx, 100);
    EXPECT_GT(oneWord.cy, 0);
    EXPECT_EQ(natural(5).cx, oneWord.cx) << "a word wider than the line stands alone";

    // Wrapping: at the width of the widest word every word has its line.
    stream("aaaa bbbb cccc dddd", SF_TEXT);
    const SIZE wide = natural(1000);
    EXPECT_EQ(wide.cy, oneWord.cy);
    const SIZE narrow = natural(oneWord.cx + 2);
    EXPECT_EQ(narrow.cy, 4 * oneWord.cy);
    EXPECT_LE(narrow.cx, oneWord.cx + 2);
    // Half the line holds two words and one and a half gaps, so two words fit and three do not.
    // The 4 pixels allow for words of unequal width.
    const SIZE half = natural(wide.cx / 2 + 4);
    EXPECT_EQ(half.cy, 2 * oneWord.cy);

    // Paragraphs stack; a larger size in one run makes its line higher;
    // bold is wider than regular.
    stream("{\\rtf1 word\\par word}", SF_RTF);
    EXPECT_EQ(natural(400).cy, 2 * oneWord.cy);
    stream("{\\rtf1 word \\fs40 big}", SF_RTF);
    EXPECT_GT(natural(400).cy, oneWord.cy);
    stream("{\\rtf1\\b word}", SF_RTF);
    EXPECT_GT(natural(400).cx, oneWord.cx);

    // The default format reaches runs that do not set their own size.
    stream("word", SF_TEXT);
    CHARFORMATW bigger;
    bigger.dwMask = CFM_SIZE;
    bigger.yHeight = 400;
    EXPECT_EQ(services->TxSendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&bigger)), 1);
    EXPECT_GT(natural(400).cy, oneWord.cy);
    // With nothing but cbSize changed the same request is refused, so the answer turns on the size
    // field.
    bigger.cbSize = 60;
    EXPECT_EQ(services->TxSendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&bigger)), 0);

    // Without the event mask nothing is told.
    services->TxSendMessage(EM_SETEVENTMASK, 0, 0);
    // natural() would hand back the old rectangle here, so the number of requests is compared
    // instead.
    const int before = host.requests;
    natural(400);
    EXPECT_EQ(host.requests, before);
}

TEST_F(TextServices, DrawsEachRunInItsColourInsideTheBounds) {
    // The bare semicolon makes entry 0 of the colour table empty, so \cf1 is red and \cf2 is blue.
    stream("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\fs40\\cf1 MMMM \\cf2 MMMM}", SF_RTF);
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(300, 60, 1, 32, nullptr);
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    const RECT all{0, 0, 300, 60};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(mem, &all, white);
    const RECT bounds{10, 10, 250, 50};
    EXPECT_EQ(services->TxDraw(DVASPECT_CONTENT, mem, &bounds), S_OK);
    // The start values lie outside the 300-pixel bitmap. If no red or no blue is drawn, redLeft or
    // blueLeft stays 1000 and fails its upper limit below.
    int redLeft = 1000, redRight = -1, blueLeft = 1000, outside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x) {
            const COLORREF c = GetPixel(mem, x, y);
            const bool inside = x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
            if (c != RGB(255, 255, 255) && !inside)
                ++outside;
            // The limits let slightly blended pixels through, while glyph edges mixed strongly
            // with the white ground are passed over.
            if (GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80) {
                redLeft = std::min(redLeft, x);
                redRight = std::max(redRight, x);
            }
            if (GetBValue(c) > 200 && GetRValue(c) < 80 && GetGValue(c) < 80)
                blueLeft = std::min(blueLeft, x);
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GE(redLeft, bounds.left);
    EXPECT_LT(redLeft, bounds.left + 5);
    EXPECT_GT(blueLeft, redRight) << "the second run follows the first";
    EXPECT_LT(blueLeft, bounds.right);
    // The old bitmap goes back first, since GDI does not delete a bitmap that is still selected
    // into a DC.
    SelectObject(mem, oldBitmap);
    DeleteObject(bitmap);
    DeleteObject(white);
    DeleteDC(mem);
}

TEST_F(TextServices, StreamsAreBounded) {
    // A stream that never ends stops at the byte bound.
    Source endless;
    endless.endless = true;
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<std::uintptr_t>(&endless);
    es.pfnCallback = &readSource;
    EXPECT_EQ(services->TxSendMessage(EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&es)),
              static_cast<LRESULT>(kRichTextMaxStreamBytes));
    // Each byte is one character, so both counts meet the bound. An equal served count also means
    // the last request was cut to the room left, with nothing read beyond it.
    EXPECT_EQ(endless.served, kRichTextMaxStreamBytes);

    // The host's maximum length caps the characters kept.
    host.maxLength = 5;
    EXPECT_EQ(stream("abcdefgh", SF_TEXT), 5);
    EXPECT_EQ(text(), "abcde");
    // The cap counts characters kept, not source bytes: the RTF markup uses up none of the 5.
    EXPECT_EQ(stream("{\\rtf1 abcdefgh}", SF_RTF), 5);
    EXPECT_EQ(text(), "abcde");
}

TEST_F(TextServices, CreationRefusesBadArguments) {
    // A non-null start value, not dereferenced, so the check below can tell that the refusal
    // cleared it.
    ITextServices* made = reinterpret_cast<ITextServices*>(this);
    EXPECT_EQ(CreateTextServices(&host, &host, &made), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(CreateTextServices(nullptr, nullptr, &made), E_INVALIDARG);
    EXPECT_EQ(CreateTextServices(nullptr, &host, nullptr), E_INVALIDARG);
    EXPECT_EQ(services->TxDraw(DVASPECT_CONTENT, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(services->TxSendMessage(EM_STREAMIN, SF_TEXT, 0), 0);
}
