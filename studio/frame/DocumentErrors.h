// How start-up, the document managers and the documents report failures:
// the exception's text as an error line of the output, and the pending
// document error through which a view that fails while it is being made
// passes its text up to the code that asked for the document.
#pragma once

#include <exception>

#include "platform/win/WinBase.h"

namespace VNT {

// Message box icons.
constexpr win::UINT kIconError = 0x10;
constexpr win::UINT kIconExclamation = 0x30;

void reportException(const std::exception& e);

// Replaces the pending error with one carrying the exception's text.
void storeDocumentError(const std::exception& e);
// Takes the pending error out and throws it (a std::runtime_error); does
// nothing when there is none.
void rethrowDocumentError();
void clearDocumentError();

}  // namespace VNT
