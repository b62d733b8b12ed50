// The formats of record item captions. A format may come from a stored or
// pasted record, so it is checked before it reaches the C formatter: it must
// hold exactly one conversion of the item's own kind (a string for text, a
// floating-point number for numbers), with flags, a width and a precision of
// at most three digits each, no '*', no %n and no length other than 'l' for
// numbers; "%%" may stand anywhere. A format that fails the check
// shows the plain value instead.
#pragma once

#include "platform/mfc/strings/CString.h"

namespace VNT {

enum class STKItemFormatKind { Text, Number };

bool STKIsSafeItemFormat(const char* format, STKItemFormatKind kind);

// The text through the format; the text itself when the format is unsafe.
win::CString STKFormatItemText(const char* format, const char* text);
// The number through the format; its shortest plain form ("%.15g") when
// the format is unsafe.
win::CString STKFormatItemNumber(const char* format, double value);

}  // namespace VNT
