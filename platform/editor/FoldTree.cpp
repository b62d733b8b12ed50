/*
 * Turns a document's fold levels into the lines of a fold margin. foldTreeMarkers reduces one line
 * to a bit mask of marker numbers, and foldTreeStrokes turns such a mask into segments inside a
 * width by height cell. Neither keeps state between calls.
 */
#include "platform/editor/FoldTree.h"

#include "platform/editor/EditorMessages.h"

#include <algorithm>

namespace win {
namespace editor {

namespace {

int depthOf(CodeDocument& doc, int line) {
    return (doc.foldLevel(line) & kFoldNumberMask) - (kFoldBase & kFoldNumberMask);
}

}  // namespace

std::uint32_t foldTreeMarkers(CodeDocument& doc, int line) {
    if (line < 0 || line >= doc.lineCount())
        return 0;
    const int level = doc.foldLevel(line);
    const int depth = depthOf(doc, line);
    std::uint32_t m = 0;
    if (level & kFoldHeader) {
        m |= 1u << (doc.foldExpanded(line) ? CE_MARKNUM_FOLDEROPEN : CE_MARKNUM_FOLDER);
        if (depth > 0)
            m |= 1u << CE_MARKNUM_FOLDERSUB;
        return m;
    }
    if (depth <= 0)
        return 0;
    // Past the last line the depth counts as 0, so a fold still open there ends in a tail. From
    // depth 2, a next line at 2 gives the plain bar, at 1 the mid tail, at 0 the tail.
    const int next = line + 1 < doc.lineCount() ? depthOf(doc, line + 1) : 0;
    if (next >= depth)
        return 1u << CE_MARKNUM_FOLDERSUB;
    return 1u << (next > 0 ? CE_MARKNUM_FOLDERMIDTAIL : CE_MARKNUM_FOLDERTAIL);
}

std::vector<FoldStroke> foldTreeStrokes(std::uint32_t markers, int width, int height, int box) {
    std::vector<FoldStroke> out;
    const int cx = width / 2, cy = height / 2, bottom = height - 1;
    // Clamped to the cell's last column: with width 16, box 8 gives 12, while box 20 would give 18
    // and stops at 15.
    const int arm = std::min(width - 1, cx + box / 2);
    const auto has = [&](int marker) { return (markers >> marker) & 1u; };
    if (has(CE_MARKNUM_FOLDERSUB))
        out.push_back({cx, 0, cx, bottom, CE_MARKNUM_FOLDERSUB});
    if (has(CE_MARKNUM_FOLDERMIDTAIL)) {
        out.push_back({cx, 0, cx, bottom, CE_MARKNUM_FOLDERMIDTAIL});
        out.push_back({cx, cy, arm, cy, CE_MARKNUM_FOLDERMIDTAIL});
    }
    if (has(CE_MARKNUM_FOLDERTAIL)) {
        out.push_back({cx, 0, cx, cy, CE_MARKNUM_FOLDERTAIL});
        out.push_back({cx, cy, arm, cy, CE_MARKNUM_FOLDERTAIL});
    }
    // An open folder joins the fold below it in the sub-tree's colour.
    if (has(CE_MARKNUM_FOLDEROPEN))
        out.push_back({cx, cy, cx, bottom, CE_MARKNUM_FOLDERSUB});
    return out;
}

}  // namespace editor
}  // namespace win
