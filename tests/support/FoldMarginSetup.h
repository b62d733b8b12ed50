// The code editor's fold margin alone, for the editor's tests: margins 0
// and 1 hidden, margin 2 a 16-pixel symbol margin showing only the folding
// markers, and the fold tree's line markers (sub-tree, tail, middle tail)
// empty symbols in one background colour, so the tree's lines are the
// only pixels of that colour.
#pragma once

#include "platform/editor/EditorMessages.h"

namespace testing_support {

// `send(message, wParam, lParam)` sends a message to the editor.
template <class Send>
void showOnlyTheFoldMargin(const Send& send, win::LPARAM lineColour) {
    send(win::CE_SETMARGINWIDTHN, 0, 0);
    send(win::CE_SETMARGINWIDTHN, 1, 0);
    send(win::CE_SETMARGINWIDTHN, 2, 16);
    send(win::CE_SETMARGINTYPEN, 2, win::CE_MARGIN_SYMBOL);
    send(win::CE_SETMARGINMASKN, 2, static_cast<win::LPARAM>(win::CE_MASK_FOLDERS));
    for (int m : {win::CE_MARKNUM_FOLDERSUB, win::CE_MARKNUM_FOLDERTAIL, win::CE_MARKNUM_FOLDERMIDTAIL}) {
        send(win::CE_MARKERDEFINE, static_cast<win::WPARAM>(m), win::CE_MARK_EMPTY);
        send(win::CE_MARKERSETBACK, static_cast<win::WPARAM>(m), lineColour);
    }
}

}  // namespace testing_support
