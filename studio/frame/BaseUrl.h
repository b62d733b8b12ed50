// The base URL of the web service: one process-wide text, empty at start,
// filled by the command line and the settings load; every web feature
// appends its paths to it, and its host and port are trusted like the
// product's domain.
#pragma once

#include <string>

namespace VNT {

std::string baseUrl();
void setBaseUrl(const std::string& url);

}  // namespace VNT
