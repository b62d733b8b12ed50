// The names of a dropped uri-list: local files only, escapes decoded, every
// bound held.
#include "platform/window/UriList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The count argument is left out, so these calls also cover a caller that does not ask how many
// names there were.
std::vector<std::string> files(const std::string& list) { return win::filesOfUriList(list.data(), list.size()); }

TEST(UriList, KeepsTheLocalFilesInOrder) {
    // A bad line costs only itself: a cut or non-hex escape and %00 each drop their name, and /ok
    // after them is still kept. An escaped slash is decoded like any other byte.
    const struct {
        const char* list;
        Names expected;
    } cases[] = {
        {"file:///home/a/Place.vntl\r\n", {"/home/a/Place.vntl"}},
        {"file:///a.vntl\r\nfile:///b.vntm", {"/a.vntl", "/b.vntm"}},  // the last line without its end
        {"file:///a.vntl\nfile:///b.vntl\n", {"/a.vntl", "/b.vntl"}},  // bare line feeds
        {"# a comment\r\nfile:///a.vntl\r\n\r\n", {"/a.vntl"}},
        {"FILE://LocalHost/a%20b/%C3%A9t%c3%a9.vntl\r\n", {"/a b/\xC3\xA9t\xC3\xA9.vntl"}},
        {"file:///a%2Fb\r\n", {"/a/b"}},
        {"http://example.com/a.vntl\r\nfile://otherhost/a.vntl\r\nfile://localhostx/a\r\n", {}},
        {"file:a.vntl\r\nfile://\r\nfile:///\r\n", {"/"}},
        {"file:///bad%2\r\nfile:///bad%zz\r\nfile:///nul%00here\r\nfile:///ok\r\n", {"/ok"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(files(c.list), c.expected) << c.list;
}

TEST(UriList, BoundsTheListTheNamesAndTheirLength) {
    // The names past the bound are left out but counted.
    std::string many = "file://otherhost/a\r\n";
    // Each file is followed by a comment line, and a foreign host leads the list; neither may
    // count, so named is 10000, not 10001 or more.
    for (std::size_t i = 0; i < 10000; ++i)
        many += "file:///f" + std::to_string(i) + "\r\n#\r\n";
    std::size_t named = 0;
    const Names kept = win::filesOfUriList(many.data(), many.size(), &named);
    ASSERT_EQ(kept.size(), win::kMaxDroppedFiles);
    EXPECT_EQ(kept.back(), "/f" + std::to_string(win::kMaxDroppedFiles - 1));
    EXPECT_EQ(named, 10000u);
    EXPECT_EQ(files(many), kept);

    // One slash and kMaxDroppedPath - 1 letters make exactly the longest name allowed; one more x
    // drops it.
    const std::string longest = "/" + std::string(win::kMaxDroppedPath - 1, 'x');
    EXPECT_EQ(files("file://" + longest + "\r\n"), Names{longest});
    EXPECT_EQ(files("file://" + longest + "x\r\nfile:///ok\r\n"), Names{"/ok"});

    std::string huge = "file:///ok\r\n";
    // The list opens with a good file, so the empty result shows that an oversized list is refused
    // whole, not cut.
    huge.resize(win::kMaxUriListBytes + 1, '#');
    EXPECT_EQ(files(huge), Names{});
    EXPECT_EQ(win::filesOfUriList(nullptr, 10), Names{});
}

}  // namespace
