// The studio document's command ids bound to verbs by name: the editing
// verbs of the document's verb set, verbs named by fixed text, and the
// clipboard and insert verbs the document makes itself. Ids absent from the
// table reach the document's own message map.
#pragma once

#include "studio/frame/ViewCommandBinding.h"

namespace VNT {

// The whole table, each id bound to the interned name of its verb.
CommandBindings bindDocumentCommands();

}  // namespace VNT
