// The editor's text as a text widget holds it: valid UTF-8 without zero
// bytes. Each byte that does not start a valid UTF-8 sequence (and each
// zero byte) shows as U+FFFD, and so does U+2029 (a line break to the
// view, none to the model), so one character of the shown text stands
// for one sequence or one bad byte of the model's bytes; the positions of
// the two are converted through that correspondence.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace win {
namespace editor {

// The length in bytes of the valid UTF-8 sequence at `at` (not a zero
// byte), or 0 when the byte stands alone as U+FFFD.
int sequenceLength(const std::string& bytes, std::size_t at);

std::string shownText(const std::string& bytes);

// The number of shown characters before the byte position (a position
// inside a sequence counts the sequence as before it).
std::size_t characterOfByte(const std::string& bytes, std::size_t position);
// The byte position of the shown character; past the end gives the length.
std::size_t byteOfCharacter(const std::string& bytes, std::size_t character);
// characterOfByte for many positions in one pass: `positions` must be in
// ascending order; each becomes its character count.
void charactersOfBytes(const std::string& bytes, std::vector<std::size_t>& positions);

}  // namespace editor
}  // namespace win
