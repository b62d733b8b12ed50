// Base64 in the standard alphabet, as embedded content travels inside
// instance documents.
#pragma once

#include <iosfwd>
#include <string>

namespace VNT {

// Decodes text: bytes outside the alphabet (line breaks, blanks) are
// skipped and "=" ends the data. A final group of two or three characters
// gives its one or two whole bytes; a single leftover character gives none.
std::string base64Decode(const std::string& text);

// Encodes the rest of the stream with "=" as fill at the end, writing a
// carriage return and line feed after every 72 characters of output.
void base64Encode(std::istream& in, std::ostream& out);

}  // namespace VNT
