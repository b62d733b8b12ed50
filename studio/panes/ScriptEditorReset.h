// The script editors of a game through its Reset: told before the game is
// emptied and after its copy is back (DocumentRunControl's observer), each
// editor of that game follows its script to the copy at the same place in
// the tree, and stays open with it.
#pragma once

namespace VNT {

class DataModel;

void followScriptEditorsThroughReset(DataModel& dataModel, bool reloaded);

}  // namespace VNT
