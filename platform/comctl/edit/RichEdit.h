// The rich-edit classes "RichEdit20A" (RICHED20.DLL) and "RICHEDIT"
// (RICHED32.DLL): EDIT with EM_SETCHARFORMAT, EM_GETCHARFORMAT,
// EM_SETBKGNDCOLOR, EM_SETEVENTMASK and EM_SETTEXTMODE. One character
// format holds for the whole text whatever range the caller names (colour,
// face, size, bold and italic); there is no RTF and no embedded object.
// Unlike EDIT, EN_CHANGE, EN_UPDATE and the scroll codes reach the parent
// only when the event mask asks for them (the mask starts empty).
#pragma once

namespace win {

// Registers both classes; idempotent. Called when either library is loaded.
void registerRichEditClasses();

}  // namespace win
