/*
 * Orders peer addresses and converts them to and from text; parsing splits the text at its first
 * colon and sets address and port independently, so either half may be left out.
 */
#include "transport/net/PeerAddress.h"

#include "platform/net/Winsock.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace VNT {

namespace {

constexpr std::size_t maximumHostChars = 22;
constexpr std::size_t maximumPortChars = 10;
constexpr std::size_t maximumTextChars = 32;

bool startsWithLocalhost(const char* text) {
    static const char name[] = "localhost";
    for (std::size_t i = 0; i < 9; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != name[i])
            return false;
    return true;
}

}  // namespace

int PeerAddress::Compare(const PeerAddress& a, const PeerAddress& b) {
    if (a.binaryAddress != b.binaryAddress)
        return a.binaryAddress < b.binaryAddress ? -1 : 1;
    if (a.port != b.port)
        return a.port < b.port ? -1 : 1;
    return 0;
}

std::string PeerAddress::ToString(bool withPort) const {
    std::string text = win::inet_ntoa(binaryAddress);
    if (withPort)
        text += ":" + std::to_string(port);
    return text;
}

void PeerAddress::SetFromText(const char* text) {
    if (!text)
        return;
    const std::size_t length = std::strlen(text);
    const char* colon = std::strchr(text, ':');
    const std::size_t hostEnd = colon ? std::size_t(colon - text) : length;

    char host[maximumHostChars + 1];
    const std::size_t hostChars = hostEnd < maximumHostChars ? hostEnd : maximumHostChars;
    std::memcpy(host, text, hostChars);
    host[hostChars] = '\0';

    char portText[maximumPortChars + 1] = "";
    if (colon) {
        const std::size_t start = hostEnd + 1;
        std::size_t end = length < maximumTextChars ? length : maximumTextChars;
        if (end > start + maximumPortChars)
            end = start + maximumPortChars;
        if (end > start) {
            std::memcpy(portText, text + start, end - start);
            portText[end - start] = '\0';
        }
    }

    // A prefix test on the whole text, so "LocalHost:7777" matches with its port still attached.
    if (length >= 9 && startsWithLocalhost(text))
        binaryAddress = win::inet_addr("127.0.0.1");
    else if (hostChars > 0)
        binaryAddress = win::inet_addr(host);
    if (portText[0] != '\0')
        port = static_cast<std::uint16_t>(std::strtoul(portText, nullptr, 10));
}

}  // namespace VNT
