// The fold margin's tree: the folding marker each line shows and the
// lines drawn for them.
#include "platform/editor/FoldTree.h"

#include "platform/editor/EditorMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace win {
namespace editor {
namespace {

constexpr std::uint32_t bit(int marker) { return 1u << marker; }

TEST(FoldTree, EachLineShowsItsPlaceInTheTree) {
    CodeDocument doc;
    doc.setLexer(CE_LEXER_LUA);
    doc.setKeywords(0, "end function if then");
    doc.setProperty("fold", "1");
    doc.setText("function f()\n"  // 0: an outer fold opens
                "  if x then\n"   // 1: an inner one opens inside it
                "    y()\n"       // 2
                "  end\n"         // 3: the inner fold ends, the outer goes on
                "  z()\n"         // 4
                "end\n"           // 5: the outer fold ends
                "w = 1");         // 6: outside every fold
    const std::uint32_t expected[] = {
        bit(CE_MARKNUM_FOLDEROPEN),
        bit(CE_MARKNUM_FOLDEROPEN) | bit(CE_MARKNUM_FOLDERSUB),
        bit(CE_MARKNUM_FOLDERSUB),
        bit(CE_MARKNUM_FOLDERMIDTAIL),
        bit(CE_MARKNUM_FOLDERSUB),
        bit(CE_MARKNUM_FOLDERTAIL),
        0,
    };
    for (int line = 0; line < 7; ++line)
        EXPECT_EQ(foldTreeMarkers(doc, line), expected[line]) << "line " << line;
    doc.toggleFold(1);
    EXPECT_EQ(foldTreeMarkers(doc, 1), bit(CE_MARKNUM_FOLDER) | bit(CE_MARKNUM_FOLDERSUB));
    doc.setProperty("fold", "0");
    EXPECT_EQ(foldTreeMarkers(doc, 0), 0u) << "no folding, no tree";
    EXPECT_EQ(foldTreeMarkers(doc, 99), 0u);
}

TEST(FoldTree, StrokesJoinTheCellsOfOneFold) {
    struct Case {
        const char* what;
        std::uint32_t markers;
        std::vector<FoldStroke> strokes;
    };
    // A 16 x 14 cell with a 12-pixel box: the middle is (8, 7).
    const std::vector<Case> cases = {
        {"inside a fold", bit(CE_MARKNUM_FOLDERSUB), {{8, 0, 8, 13, CE_MARKNUM_FOLDERSUB}}},
        {"the last line",
         bit(CE_MARKNUM_FOLDERTAIL),
         {{8, 0, 8, 7, CE_MARKNUM_FOLDERTAIL}, {8, 7, 14, 7, CE_MARKNUM_FOLDERTAIL}}},
        {"an inner fold's last line",
         bit(CE_MARKNUM_FOLDERMIDTAIL),
         {{8, 0, 8, 13, CE_MARKNUM_FOLDERMIDTAIL}, {8, 7, 14, 7, CE_MARKNUM_FOLDERMIDTAIL}}},
        {"an open header", bit(CE_MARKNUM_FOLDEROPEN), {{8, 7, 8, 13, CE_MARKNUM_FOLDERSUB}}},
        {"a closed header", bit(CE_MARKNUM_FOLDER), {}},
        {"no fold", bit(0), {}},
    };
    for (const Case& c : cases) {
        const std::vector<FoldStroke> got = foldTreeStrokes(c.markers, 16, 14, 12);
        ASSERT_EQ(got.size(), c.strokes.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const FoldStroke& a = got[i];
            const FoldStroke& b = c.strokes[i];
            EXPECT_TRUE(a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.marker == b.marker)
                << c.what << " stroke " << i << ": " << a.x0 << "," << a.y0 << " " << a.x1 << "," << a.y1 << " "
                << a.marker;
        }
    }
}

}  // namespace
}  // namespace editor
}  // namespace win
