// The windowless rich-text renderer: without services every answer is
// empty; with a stand-in for the text services, the RTF-then-plain order of
// loading, clearing, and the narrowest-width search of measuring.
#include "toolkit/common/tips/RichRender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// Stands in for the text services: RTF is text starting "{\rtf"; laid out
// at a width, the text takes ceil(length * 7 / width) lines of 16 pixels
// and asks for the width of its longest line.
class FakeServices : public win::ITextServices {
public:
    explicit FakeServices(win::ITextHost* host) : host_(host) {}

    LRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        messages.push_back(message);
        if (message != win::EM_STREAMIN)
            return 0;
        auto* stream = reinterpret_cast<win::EDITSTREAM*>(lParam);
        std::string in;
        BYTE buffer[5];
        std::int32_t got = 0;
        do {
            stream->pfnCallback(stream->dwCookie, buffer, sizeof buffer, &got);
            in.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(got));
        } while (got > 0);
        formats.push_back(wParam);
        if (wParam == win::SF_RTF && in.rfind("{\\rtf", 0) != 0)
            return 0;
        text = in;
        return static_cast<LRESULT>(in.size());
    }

    HRESULT TxDraw(DWORD, HDC, const RECT* bounds) override {
        const int width = bounds->right - bounds->left;
        const int chars = static_cast<int>(text.size());
        const int perLine = std::max(1, width / 7);
        const int lines = (chars + perLine - 1) / perLine;
        win::REQRESIZE request;
        request.rc = RECT{0, 0, std::min(chars, perLine) * 7, lines * 16};
        host_->TxNotify(win::EN_REQUESTRESIZE, &request);
        ++draws;
        return win::S_OK;
    }

    HRESULT TxSetText(const char16_t* value) override {
        text.clear();
        for (; *value; ++value)
            text.push_back(static_cast<char>(*value));
        return win::S_OK;
    }

    win::ITextHost* host_;
    std::string text = "old";
    std::vector<UINT> messages;
    std::vector<WPARAM> formats;
    int draws = 0;
};

FakeServices* last = nullptr;
HRESULT makeFake(void*, win::ITextHost* host, win::ITextServices** services) {
    last = new FakeServices(host);
    *services = last;
    return S_OK;
}

}  // namespace

TEST(RichRender, WithoutServicesAnswersNothing) {
    CSTKRichRender render(nullptr);  // no maker of services
    EXPECT_FALSE(render.HasServices());
    EXPECT_EQ(render.SetText("{\\rtf1 x}"), 0);
    const SIZE extent = render.GetTextExtent(nullptr, 200);
    EXPECT_EQ(extent.cx, 0);
    EXPECT_EQ(extent.cy, 0);
    render.DrawText(nullptr, RECT{0, 0, 10, 10});
}

TEST(RichRender, FormatsAreSizedAndLeftAligned) {
    CSTKRichRender render(nullptr);
    EXPECT_EQ(render.GetCharFormat().cbSize, 92u);
    EXPECT_EQ(render.GetParaFormat().cbSize, 156u);
    EXPECT_EQ(render.GetParaFormat().wAlignment, 1);
    EXPECT_GT(render.GetCharFormat().yHeight, 0);  // twips from a negative font height
    EXPECT_NE(render.GetCharFormat().szFaceName[0], 0);
}

TEST(RichRender, TextIsTriedAsRtfThenPlainAndEmptyClears) {
    CSTKRichRender render(&makeFake);
    ASSERT_TRUE(render.HasServices());
    FakeServices& services = *last;

    EXPECT_EQ(render.SetText("plain words"), 11);
    EXPECT_EQ(services.formats, (std::vector<WPARAM>{win::SF_RTF, win::SF_TEXT}));
    EXPECT_EQ(services.text, "plain words");

    services.formats.clear();
    EXPECT_EQ(render.SetText("{\\rtf1 bold}"), 12);
    EXPECT_EQ(services.formats, (std::vector<WPARAM>{win::SF_RTF}));

    EXPECT_EQ(render.SetText(""), 0);
    EXPECT_EQ(services.text, "");
    render.SetText("again");
    EXPECT_EQ(render.SetText(nullptr), 0);
    EXPECT_EQ(services.text, "");
}

TEST(RichRender, MeasuresTheNarrowestWidthThatKeepsTheHeight) {
    struct Case {
        const char* text;
        int maxWidth;
        SIZE expected;
    };
    const Case cases[] = {
        // One word fits on one line far narrower than the maximum.
        {"word", 200, SIZE{28, 16}},
        // 40 characters in 280 pixels: 2 lines of 20 characters at 140 px;
        // any narrower needs a third line.
        {"0123456789012345678901234567890123456789", 200, SIZE{140, 32}},
        {"0123456789012345678901234567890123456789", 300, SIZE{280, 16}},
    };
    for (const Case& c : cases) {
        CSTKRichRender render(&makeFake);
        render.SetText(c.text);
        const SIZE got = render.GetTextExtent(nullptr, c.maxWidth);
        EXPECT_EQ(got.cx, c.expected.cx) << c.text << " at " << c.maxWidth;
        EXPECT_EQ(got.cy, c.expected.cy) << c.text << " at " << c.maxWidth;
    }
}

TEST(RichRender, DefaultCharFormatReachesTheServices) {
    CSTKRichRender render(&makeFake);
    win::CHARFORMATW format;
    format.yHeight = 240;
    render.SetDefaultCharFormat(format);
    EXPECT_EQ(render.GetCharFormat().yHeight, 240);
    EXPECT_EQ(last->messages.back(), win::EM_SETCHARFORMAT);
}
