// The system's print queues, where a print server answers (`lpstat`, `lp`
// on PATH): printers besides "Vantor PDF" whose documents are PDF files
// handed to the queue. Without a server, or when it does not answer within
// three seconds, there are none.
#pragma once

#include <string>
#include <vector>

namespace win {

// The queues' names (at most 256, each a plain name of up to 127 bytes),
// asked again after ten seconds or when PATH changes.
std::vector<std::string> PrintQueues();
// Hands a PDF file to a queue; false with an errno value when the queue
// refuses it or does not answer within thirty seconds.
bool SendToQueue(const std::string& queue, const std::string& pdf, const std::string& title, int copies, int* error);

}  // namespace win
