/*
 * Runs a table of Windows and Unix style names through parseFilename and compares the root, folder
 * list, base and extension it returns. Both separators count, even mixed in one name, and only a
 * dot after the last separator starts an extension: "release.2/file" has none, while "a.b.c"
 * splits into "a.b" and "c".
 */
#include "V3D/Filename.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Filename, SplitsIntoRootFoldersBaseAndExtension) {
    struct Case {
        std::string name;
        std::string root;
        std::vector<std::string> parts;
        std::string base, ext;
    };
    const Case cases[] = {
        {"C:\\dir\\sub\\name.tga", "C:\\", {"dir", "sub"}, "name", "tga"},
        {"\\\\server\\share\\a.b.c", "\\\\", {"server", "share"}, "a.b", "c"},
        {"name", "", {}, "name", ""},
        {"C:name", "C:", {}, "name", ""},
        {"C:", "C:", {}, "", ""},
        {"C:/a/b.c", "C:/", {"a"}, "b", "c"},
        {"dir/", "", {"dir"}, "", ""},
        {"release.2/file", "", {"release.2"}, "file", ""},
        {"a/b.c/", "", {"a", "b.c"}, "", ""},
        {"/usr/share/x.png", "/", {"usr", "share"}, "x", "png"},
        {"//host/x", "//", {"host"}, "x", ""},
        {"dir\\sub/name", "", {"dir", "sub"}, "name", ""},
        {"\\dir\\file.", "\\", {"dir"}, "file", ""},
        {".hidden", "", {}, "", "hidden"},
        {"a//b", "", {"a"}, "b", ""},
        {"a//b/c", "", {"a", "/b"}, "c", ""},
        {"/", "/", {}, "", ""},
        {"", "", {}, "", ""},
    };
    for (const Case& c : cases) {
        // The outputs start with leftovers, so a case with empty results passes only if the parser
        // clears or overwrites what it was given.
        std::string root = "x", base = "x", ext = "x";
        V3D::Array<std::string> parts;
        parts.append("stale");
        V3D::parseFilename(c.name, root, parts, base, ext);
        std::vector<std::string> found;
        for (int i = 0; i < parts.size(); ++i)
            found.push_back(parts[i]);
        EXPECT_EQ(root, c.root) << c.name;
        EXPECT_EQ(found, c.parts) << c.name;
        EXPECT_EQ(base, c.base) << c.name;
        EXPECT_EQ(ext, c.ext) << c.name;
    }
}

}  // namespace
