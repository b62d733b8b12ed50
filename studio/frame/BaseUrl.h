// The base URL of the web service: one process-wide text, empty at start,
// filled by the command line and the settings load; every web feature
// appends its paths to it.
#pragma once

#include <string>

namespace VNT {

std::string baseUrl();
void setBaseUrl(const std::string& url);

}  // namespace VNT
