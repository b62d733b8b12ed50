/*
 * Checks the manager that keeps command images by id and width, with up to five states for each:
 * normal, disabled, hot, checked and pressed. Solid-colour images go in through the manager or
 * straight into its strips, and pixelOf reads them back the same way whether they sit in a strip
 * or own their handles. The later tests send the images through XML, archive bytes or the
 * clipboard and compare what comes back. The normal image has to be set before the other states of
 * an icon.
 */
#include "toolkit/common/images/ImageManager.h"

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/window/Clipboard.h"
#include "support/ArchiveBytes.h"
#include "toolkit/common/images/ImageTestSupport.h"
#include "toolkit/common/persist/PropExchangeArchive.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/common/registerToolkitCommon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace win;
using namespace VNT;
using namespace image_test;

namespace {

// An alpha image of one colour, owning its bitmap.
struct AlphaImage {
    // Channels come in memory order, blue first, so 0, 0, 255, 255 is opaque red.
    AlphaImage(int width, int height, BYTE b, BYTE g, BYTE r, BYTE a) {
        image.SetBitmap(solidBitmap(width, height, b, g, r, a));
    }
    CSTKImageManagerIconImage image;
};

// The counterpart with an icon handle and a mask instead of alpha. Its colour is a COLORREF, red
// first.
struct IconImage {
    IconImage(int size, COLORREF color) { image.SetIcon(solidIcon(size, size, color)); }
    CSTKImageManagerIconImage image;
};

// The first pixel of an image, copied out with handles of its own: the
// alpha bitmap's premultiplied bytes or the icon's colour bitmap.
std::uint32_t pixelOf(const CSTKImageManagerIconImage& image) {
    // The copy has no manager, so it gets handles of its own instead of a strip cell, and
    // premultiplying it leaves the image under test unchanged.
    CSTKImageManagerIconImage copy;
    copy.CopyFrom(image);
    if (copy.GetBitmap()) {
        copy.PreMultiply();
        return firstPixel(copy.GetBitmap());
    }
    ICONINFO info;
    // The value returned for an image with neither handle has an alpha of 0xDE. The tests expect
    // only alphas of 0 and 255, so it cannot match by chance.
    if (!copy.GetIconHandle() || !GetIconInfo(copy.GetIconHandle(), &info))
        return 0xDEADBEEF;
    // Clears the top byte, so a masked icon compares as a colour with alpha 0.
    const std::uint32_t pixel = firstPixel(info.hbmColor) & 0x00FFFFFF;
    // GetIconInfo makes new copies of both bitmaps, and the caller has to delete them.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return pixel;
}

TEST(ImageManagerTest, LookupsByWidth) {
    CSTKImageManager manager;
    AlphaImage small(16, 16, 1, 2, 3, 255), large(32, 32, 1, 2, 3, 255);
    ASSERT_TRUE(manager.SetIcon(small.image, 20));
    ASSERT_TRUE(manager.SetIcon(large.image, 20));
    // A width that is missing still finds an image: 20 gives 16, which is 4 away, not 32, which is
    // 12 away, and 30 gives 32. The value 1 is an exception, giving the larger image although 16
    // is nearer.
    const struct {
        int wanted;
        int width;
    } cases[] = {{20, 16}, {0, 16}, {1, 32}, {30, 32}, {16, 16}};
    for (const auto& c : cases) {
        CSTKImageManagerIcon* icon = manager.GetImage(20, c.wanted);
        ASSERT_NE(icon, nullptr) << c.wanted;
        EXPECT_EQ(icon->GetWidth(), c.width) << c.wanted;
    }
    // Unlike GetImage, HasIcon wants the exact width.
    EXPECT_FALSE(manager.HasIcon(20, 24));
    EXPECT_TRUE(manager.HasIcon(20, 32));
    EXPECT_EQ(manager.GetImage(21, 16), nullptr);
    manager.RemoveIcon(20);
    // GetImage would fall back to the other width, so null shows that RemoveIcon dropped both.
    EXPECT_EQ(manager.GetImage(20, 16), nullptr);
}

TEST(ImageManagerTest, StateImagesNeedTheNormalOneFirst) {
    CSTKImageManager manager;
    AlphaImage normal(16, 16, 0, 0, 255, 255), hot(16, 16, 0, 255, 0, 255);
    // Refused because id 7 has no normal image yet, and the failed call must not leave an empty
    // set behind.
    EXPECT_FALSE(manager.SetIcon(hot.image, 7, SIZE{}, stkImageHot));
    EXPECT_EQ(manager.GetIconSet(7), nullptr);
    ASSERT_TRUE(manager.SetIcon(normal.image, 7));
    ASSERT_TRUE(manager.SetIcon(hot.image, 7, SIZE{}, stkImageHot));
    // This pointer is used again after the normal image is replaced, so the test relies on SetIcon
    // updating the icon in place.
    CSTKImageManagerIcon* icon = manager.GetImage(7, 16);
    EXPECT_EQ(pixelOf(icon->GetHotIcon()), bgra(0, 255, 0, 255));
    EXPECT_EQ(pixelOf(icon->GetPressedIcon()), bgra(0, 255, 0, 255));  // falls back to hot
    // A new normal image clears the others.
    ASSERT_TRUE(manager.SetIcon(normal.image, 7));
    // With the hot image gone, the getter falls back to the normal one, which is red.
    EXPECT_EQ(pixelOf(icon->GetHotIcon()), bgra(0, 0, 255, 255));
    // An empty image is refused.
    EXPECT_FALSE(manager.SetIcon(CSTKImageManagerIconImage(), 8));
}

TEST(ImageManagerTest, ToolBarIdsOverABitmap) {
    CSTKImageManager manager;
    // Two buttons, 100 and 101, with a separator between them that the parser leaves out. The ids
    // therefore match a bitmap with two cells, not three.
    const BYTE resource[] = {1, 0, 16, 0, 16, 0, 3, 0, 100, 0, 0, 0, 101, 0};
    std::vector<UINT> ids;
    SIZE itemSize;
    ASSERT_TRUE(STKParseToolBarResource(resource, sizeof resource, ids, itemSize));
    for (const BOOL alpha : {TRUE, FALSE}) {
        manager.RemoveAll();
        HBITMAP bitmap = solidBitmap(32, 16, 9, 9, 9, 255);
        // No size is given, so the cell width follows from the bitmap and the ids: 32 / 2 = 16.
        ASSERT_TRUE(manager.SetIcons(bitmap, ids.data(), int(ids.size()), SIZE{}, stkImageNormal, alpha));
        // The manager has its own copy of the pixels by now; the lookups below run after the
        // source is gone.
        DeleteObject(bitmap);
        for (UINT id : {100u, 101u}) {
            ASSERT_NE(manager.GetImage(id, 16), nullptr) << id;
            EXPECT_EQ(manager.GetImage(id, 16)->GetWidth(), 16);
            EXPECT_TRUE(manager.HasIcon(id, 16));
        }
        EXPECT_EQ(manager.GetIconSets().size(), 2u);
    }
    // 30 is not a multiple of the 16-pixel cell, so the whole call fails.
    HBITMAP odd = solidBitmap(30, 16, 0, 0, 0, 255);
    EXPECT_FALSE(manager.SetIcons(odd, nullptr, 0, SIZE{16, 16}, stkImageNormal, TRUE));
    DeleteObject(odd);
}

TEST(ImageManagerTest, GeneratedImages) {
    // Ids 1 and 2 are alpha bitmaps and 3 and 4 are masked icons of the same colours, so each
    // generated image can be compared between the two kinds.
    CSTKImageManager manager;
    AlphaImage black(16, 16, 0, 0, 0, 255), red(16, 16, 0, 0, 255, 255);
    IconImage blackIcon(16, RGB(0, 0, 0)), redIcon(16, RGB(255, 0, 0));
    manager.SetIcon(black.image, 1);
    manager.SetIcon(red.image, 2);
    manager.SetIcon(blackIcon.image, 3);
    manager.SetIcon(redIcon.image, 4);
    // Black fades to 76, the value STKLightenColor gives for black at 0.3.
    EXPECT_EQ(pixelOf(manager.GetImage(1)->GetFadedIcon()), bgra(76, 76, 76, 255));
    EXPECT_EQ(pixelOf(manager.GetImage(3)->GetFadedIcon()), bgra(76, 76, 76, 0));
    EXPECT_EQ(pixelOf(manager.GetImage(2)->GetDisabledIcon()), bgra(139, 139, 139, 255));
    EXPECT_EQ(pixelOf(manager.GetImage(1)->GetDisabledIcon()), bgra(0, 0, 0, 255));
    // The same grey as for the alpha bitmap. The last byte differs only because pixelOf clears it
    // for icons.
    EXPECT_EQ(pixelOf(manager.GetImage(4)->GetDisabledIcon()), bgra(139, 139, 139, 0));
    CSTKImageManagerIcon* ramp = manager.GetImage(1);
    // The checks above have already made this icon generate a black disabled image. Refresh comes
    // before the ramp version is built in its place.
    ramp->Refresh();
    ramp->CreateDisabledIcon(0xFAFAFA, 0x808080);
    // Black lands on the dark end of the ramp, 0x80 = 128.
    EXPECT_EQ(pixelOf(ramp->GetDisabledIcon(FALSE)), bgra(128, 128, 128, 255));
    EXPECT_FALSE(manager.GetImage(1)->GetShadowIcon().IsEmpty());
}

TEST(ImageManagerTest, StripsReuseCells) {
    CSTKImageManager manager;
    // The strip for 16 by 16 cells. The images below are never told about it; they reach it
    // through the manager by their size.
    CSTKImageManagerResource* strip = manager.GetResource(16, 16);
    ASSERT_NE(strip, nullptr);
    // Held by pointer, so the images stay where they are when the vector grows.
    std::vector<std::unique_ptr<CSTKImageManagerIconImage>> images;
    for (int i = 0; i < 3; ++i) {
        AlphaImage source(16, 16, BYTE(i), 0, 0, 255);
        images.push_back(std::make_unique<CSTKImageManagerIconImage>());
        // The manager must be set before CopyFrom, since that is when the image takes a cell;
        // without a manager it would keep handles of its own. The source dies at the end of each
        // round, so the cell must hold the pixels itself.
        images.back()->SetManager(&manager);
        images.back()->CopyFrom(source.image);
        ASSERT_NE(images.back()->GetCell(), nullptr);
        EXPECT_EQ(images.back()->GetCell()->rcImage.left, 16 * i);
    }
    EXPECT_EQ(strip->GetUsedWidth(), 48);
    // Frees the middle cell, at 16 to 31, while its neighbours stay in use.
    images[1]->Clear();
    AlphaImage another(16, 16, 9, 0, 0, 255);
    CSTKImageManagerIconImage reused;
    reused.SetManager(&manager);
    reused.CopyFrom(another.image);
    ASSERT_NE(reused.GetCell(), nullptr);
    // The new image takes the gap instead of widening the strip.
    EXPECT_EQ(reused.GetCell()->rcImage.left, 16);
    EXPECT_EQ(pixelOf(reused), bgra(9, 0, 0, 255));
    // Filling the gap must not touch the neighbour, whose blue is still 2.
    EXPECT_EQ(pixelOf(*images[2]), bgra(2, 0, 0, 255));
    // An image of another size is not added to this strip.
    AlphaImage wrong(24, 24, 0, 0, 0, 255);
    EXPECT_EQ(strip->AddIcon(wrong.image), nullptr);
    // Freeing every cell lets the bitmaps go; the next add starts again.
    images.clear();
    // This is the last cell in use, so only now can the strip drop its bitmaps.
    reused.Clear();
    EXPECT_EQ(strip->GetUsedWidth(), 0);
    EXPECT_EQ(strip->GetColorStrip(), nullptr);
}

TEST(ImageManagerTest, IconsWithAlphaBytesBecomeAlphaCells) {
    CSTKImageManager manager;
    IconImage masked(16, RGB(10, 20, 30));
    CSTKImageManagerIconImage maskedCopy;
    maskedCopy.SetManager(&manager);
    maskedCopy.CopyFrom(masked.image);
    ASSERT_NE(maskedCopy.GetCell(), nullptr);
    // An icon whose alpha bytes are all 0 stays a masked cell.
    EXPECT_FALSE(maskedCopy.GetCell()->bAlpha);
    EXPECT_EQ(pixelOf(maskedCopy), bgra(30, 20, 10, 0));

    // The same kind of icon, built by hand so that a single alpha byte can be changed before the
    // icon is made.
    HBITMAP color = solidBitmap(16, 16, 10, 20, 30, 0);
    BYTE* bits = nullptr;
    DIBSECTION ds;
    GetObject(color, sizeof ds, &ds);
    bits = static_cast<BYTE*>(ds.dsBm.bmBits);
    bits[3] = 1;  // one non-zero alpha byte
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
    ICONINFO info;
    info.hbmColor = color;
    info.hbmMask = mask;
    CSTKImageManagerIconImage alphaIcon;
    // CreateIconIndirect copies both bitmaps, so the test still has to delete its own.
    alphaIcon.SetIcon(CreateIconIndirect(&info));
    DeleteObject(color);
    DeleteObject(mask);
    CSTKImageManagerIconImage alphaCopy;
    alphaCopy.SetManager(&manager);
    alphaCopy.CopyFrom(alphaIcon);
    ASSERT_NE(alphaCopy.GetCell(), nullptr);
    EXPECT_TRUE(alphaCopy.GetCell()->bAlpha);
}

TEST(ImageManagerTest, AlphaImageDrawnAboveTheOriginShowsItsLowerRows) {
    BYTE* bits = nullptr;
    HBITMAP two = STKCreateDIBSection32(nullptr, 4, 8, &bits);
    for (int y = 0; y < 8; ++y)  // bottom-up: rows 4..7 of the image (memory rows 0..3) are red
        for (int x = 0; x < 4; ++x) {
            BYTE* p = bits + (y * 4 + x) * 4;
            p[2] = y < 4 ? 255 : 0;
            p[1] = y < 4 ? 0 : 255;
            p[3] = 255;
        }
    CSTKImageManagerIconImage image;
    // The image owns the bitmap from here on, so the test does not delete it.
    image.SetBitmap(two);
    HBITMAP target = solidBitmap(4, 8, 0, 0, 0, 255);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    // Drawn 4 rows above the top edge, so image row 4 lands on target row 0 and only the red lower
    // half is visible. Counting the clipped rows from the wrong end of the bottom-up bitmap would
    // show green.
    image.Draw(dc, POINT{0, -4}, SIZE{4, 8}, FALSE);
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(STKGetBitmapPixel(target, 0, 0), RGB(255, 0, 0));
    // The image ends at target row 3, so row 5 keeps its black.
    EXPECT_EQ(STKGetBitmapPixel(target, 0, 5), RGB(0, 0, 0));
    DeleteObject(target);
}

TEST(ImageManagerTest, MaskedIconsDrawnPlainAndComposited) {
    CSTKImageManager manager;
    IconImage red(16, RGB(255, 0, 0));
    CSTKImageManagerIconImage inStrip;
    inStrip.SetManager(&manager);
    inStrip.CopyFrom(red.image);
    ASSERT_NE(inStrip.GetCell(), nullptr);
    // The same icon once with its own handle and once in a strip cell; each is drawn in both modes
    // and must look the same.
    const CSTKImageManagerIconImage* images[] = {&red.image, &inStrip};
    for (const CSTKImageManagerIconImage* image : images)
        for (const BOOL composited : {FALSE, TRUE}) {
            HBITMAP target = solidBitmap(20, 20, 255, 255, 255, 255);
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, target);
            image->Draw(dc, POINT{2, 2}, SIZE{16, 16}, composited);
            SelectObject(dc, old);
            DeleteDC(dc);
            // Pixel (5, 5) lies inside the icon, which covers 2 to 17, and (0, 0) lies outside it
            // and must stay white.
            EXPECT_EQ(STKGetBitmapPixel(target, 5, 5), RGB(255, 0, 0)) << (image == &inStrip) << composited;
            EXPECT_EQ(STKGetBitmapPixel(target, 0, 0), RGB(255, 255, 255)) << (image == &inStrip) << composited;
            DeleteObject(target);
        }
}

// A manager holding one command (id 5) with icons of 16 and 24 pixels in
// every state.
void fillStates(CSTKImageManager& manager) {
    // Blue, green, red for the states in their numeric order: normal, disabled, hot, checked,
    // pressed. They all differ, so a mixed-up state shows in the pixel.
    const BYTE colors[5][3] = {{0, 0, 200}, {1, 1, 1}, {0, 200, 0}, {200, 0, 0}, {50, 50, 50}};
    for (int width : {16, 24})
        for (int state = 0; state < 5; ++state) {
            AlphaImage image(width, width, colors[state][0], colors[state][1], colors[state][2], 255);
            ASSERT_TRUE(manager.SetIcon(image.image, 5, SIZE{}, state));
        }
}

// Here present is the number of states that were loaded, counted in numeric order. Below 4 the
// checked image, and below 5 the pressed one, is expected to fall back to hot. The exact width
// check matters because GetImage may return another width.
void expectStates(CSTKImageManager& manager, int width, int present) {
    CSTKImageManagerIcon* icon = manager.GetImage(5, width);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->GetWidth(), width);
    EXPECT_EQ(pixelOf(icon->GetIcon()), bgra(0, 0, 200, 255));
    EXPECT_EQ(pixelOf(icon->GetDisabledIcon(FALSE)), bgra(1, 1, 1, 255));
    EXPECT_EQ(pixelOf(icon->GetHotIcon()), bgra(0, 200, 0, 255));
    EXPECT_EQ(pixelOf(icon->GetCheckedIcon()), present >= 4 ? bgra(200, 0, 0, 255) : bgra(0, 200, 0, 255));
    EXPECT_EQ(pixelOf(icon->GetPressedIcon()), present >= 5 ? bgra(50, 50, 50, 255) : bgra(0, 200, 0, 255));
}

TEST(ImageManagerTest, OneCommandInXml) {
    CSTKImageManager saved;
    fillStates(saved);
    CSTKPropExchangeXMLNode out(FALSE, nullptr, "IDE");
    {
        // The section lives only in this block, so it is closed before the tree is read.
        CSTKPropExchangeSection section(out.GetSection("CustomIcon"));
        saved.DoPropExchange(5, section.get());
    }
    XmlNode* custom = out.GetSectionNode()->firstChildElement("CustomIcon");
    ASSERT_NE(custom, nullptr);
    // The check string belongs to the binary form; XML does without it.
    EXPECT_EQ(custom->attribute("CheckSum"), nullptr);
    // One element for each width, the smaller first, with the five states inside it.
    ASSERT_EQ(custom->children().size(), 2u);
    EXPECT_EQ(custom->childElement("Icon", 0)->attribute("Width")->value(), "16");
    EXPECT_EQ(custom->childElement("Icon", 1)->attribute("Width")->value(), "24");

    // Reads from the tree that was just written; the shared document is passed along with its
    // root.
    CSTKPropExchangeXMLNode in(TRUE, &out.GetDocument()->document.root(), "IDE", out.GetDocument());
    CSTKImageManager loaded;
    {
        CSTKPropExchangeSection section(in.GetSection("CustomIcon"));
        loaded.DoPropExchange(5, section.get());
    }
    expectStates(loaded, 16, 5);
    expectStates(loaded, 24, 5);
    // Loading a low id such as 5 must not pull the counter for custom ids down.
    EXPECT_GE(loaded.GetNextCustomID(), 0x10AAAu);
}

TEST(ImageManagerTest, AllSetsAndMissingWidths) {
    CSTKImageManager saved;
    fillStates(saved);
    AlphaImage other(16, 16, 1, 2, 3, 255);
    // This id lies above 0x10AAA, so loading it has to move the custom id counter.
    saved.SetIcon(other.image, 0x20000);
    CSTKPropExchangeXMLNode out(FALSE, nullptr, "IDE");
    {
        CSTKPropExchangeSection section(out.GetSection("Images"));
        saved.DoPropExchange(section.get());
    }
    // An icon without "Width" is a 16-pixel icon: the last set's only icon
    // loses its attribute.
    std::string text = out.GetDocument()->document.saveText();
    // The search runs from the end because the set with the highest id is written last; searching
    // from the start would hit command 5 instead.
    const std::size_t width = text.rfind("Width=\"16\" ");
    ASSERT_NE(width, std::string::npos);
    // The attribute and the space after it are 11 characters.
    text.erase(width, 11);
    auto document = std::make_shared<STKXmlDocumentData>();
    ASSERT_TRUE(document->document.loadText(text));
    CSTKPropExchangeXMLNode in(TRUE, &document->document.root(), "IDE", document);
    CSTKImageManager loaded;
    {
        CSTKPropExchangeSection section(in.GetSection("Images"));
        loaded.DoPropExchange(section.get());
    }
    expectStates(loaded, 24, 5);
    EXPECT_EQ(loaded.GetIconSets().size(), 2u);
    // The counter moves up to the highest id loaded, to that very number and not one past it.
    EXPECT_EQ(loaded.GetNextCustomID(), 0x20000u);
    EXPECT_TRUE(loaded.HasIcon(0x20000, 16));
}

// Gives one command's images in the binary archive form, which is also what PasteIconsFromData
// reads.
std::vector<BYTE> storeOneCommand(CSTKImageManager& manager, UINT id) {
    return archivetest::store([&](CSTKPropExchange& px) { manager.DoPropExchange(id, &px); });
}

TEST(ImageManagerTest, OlderIconSchemas) {
    CSTKImageManager saved;
    fillStates(saved);
    // Drops both widths; the loop below puts back only the 16-pixel icon.
    saved.RemoveIcon(5);
    // One icon only, so the schema word sits at a known place: "CheckSum"
    // (1 + 21 bytes), the icon count (2), "Width" (4), the data count (2),
    // then the icon's height and schema.
    for (int state = 0; state < 5; ++state) {
        const BYTE colors[5][3] = {{0, 0, 200}, {1, 1, 1}, {0, 200, 0}, {200, 0, 0}, {50, 50, 50}};
        AlphaImage image(16, 16, colors[state][0], colors[state][1], colors[state][2], 255);
        saved.SetIcon(image.image, 5, SIZE{}, state);
    }
    const std::vector<BYTE> bytes = storeOneCommand(saved, 5);
    // The last 4 covers the data count and the height, 2 bytes each, which puts the schema at
    // offset 32.
    const std::size_t schemaAt = 22 + 2 + 4 + 4;
    ASSERT_GT(bytes.size(), schemaAt + 4);
    // This 32 is the current schema number; that the offset has the same value is a coincidence.
    // The check catches a change in the layout before the loop overwrites the wrong byte.
    ASSERT_EQ(bytes[schemaAt], 32);
    // Schema 7 holds normal, disabled and hot, schema 16 adds checked, and schema 32 adds pressed.
    for (const int schema : {7, 16, 32}) {
        std::vector<BYTE> old = bytes;
        // Only the number changes. The data for all five states is still there, so a state missing
        // after loading was skipped because of the schema.
        old[schemaAt] = BYTE(schema);
        CSTKImageManager loaded;
        // Pasted icons get a new id, with 0 meaning failure, so the lookups below use the result
        // and not 5.
        const UINT id = loaded.PasteIconsFromData(old.data(), old.size());
        ASSERT_NE(id, 0u) << schema;
        CSTKImageManagerIcon* icon = loaded.GetImage(id, 16);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(pixelOf(icon->GetCheckedIcon()), schema > 7 ? bgra(200, 0, 0, 255) : bgra(0, 200, 0, 255));
        EXPECT_EQ(pixelOf(icon->GetPressedIcon()), schema > 16 ? bgra(50, 50, 50, 255) : bgra(0, 200, 0, 255));
    }
}

TEST(ImageManagerTest, ClipboardPastesUnderNewIds) {
    // The clipboard format has to be registered before anything can be copied or pasted under it.
    registerToolkitCommon();
    ASSERT_NE(STKIconClipboardFormat, 0u);
    CSTKImageManager manager;
    fillStates(manager);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The clipboard stays open through the copy and both pastes, and the data survives the first
    // paste.
    ASSERT_TRUE(manager.CopyIconsToClipboard(5));
    const UINT first = manager.PasteIconsFromClipboard();
    const UINT second = manager.PasteIconsFromClipboard();
    CloseClipboard();
    EXPECT_GT(first, 0x10AAAu);
    // Each paste takes a higher id, so the second copy does not replace the first.
    EXPECT_GT(second, first);
    ASSERT_NE(manager.GetImage(second, 24), nullptr);
    EXPECT_EQ(pixelOf(manager.GetImage(second, 24)->GetIcon()), bgra(0, 0, 200, 255));
}

TEST(ImageManagerTest, DamagedIconDataFailsOnlyThatData) {
    CSTKImageManager saved;
    fillStates(saved);
    const std::vector<BYTE> bytes = storeOneCommand(saved, 5);
    // One manager takes all the damaged input, so anything an earlier attempt left behind is still
    // there for the next.
    CSTKImageManager loaded;
    // Cut anywhere: a clear failure or a readable prefix, never a crash.
    for (std::size_t cut = 0; cut < bytes.size(); cut += bytes.size() / 40 + 1) {
        std::vector<BYTE> part(bytes.begin(), bytes.begin() + long(cut));
        loaded.PasteIconsFromData(part.data(), part.size());
    }
    // A bitmap header that promises more pixels than it holds.
    std::vector<BYTE> bad = bytes;
    // Offset 44, where the final 4 steps over the size field at the start of the bitmap header.
    const std::size_t widthAt = 22 + 2 + 4 + 2 + 8 + 2 + 4;
    // The width 16 is stored low byte first as 10 00, so changing the second byte makes it 0x1010
    // = 4112.
    bad[widthAt + 1] = 0x10;  // width 4096 + 16
    const UINT id = loaded.PasteIconsFromData(bad.data(), bad.size());
    // Two outcomes are accepted: the paste fails as a whole, or it gives an id whose 16-pixel
    // image is missing or empty.
    if (id) {
        EXPECT_TRUE(loaded.GetImage(id, 16) == nullptr || loaded.GetImage(id, 16)->GetIcon().IsEmpty());
    }
    // A string with its length in front, 3 characters long where the real check string has 21.
    const BYTE wrongCheck[] = {3, 'a', 'b', 'c'};
    EXPECT_EQ(loaded.PasteIconsFromData(wrongCheck, sizeof wrongCheck), 0u);
}

}  // namespace
