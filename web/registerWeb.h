// Declares the reflected classes of the web library ("HtmlWindow",
// "HtmlService" with its creator); called once by the program's start-up
// after the libraries below it, and by the web tests.
#pragma once

namespace VNT {
void registerWeb();
}
