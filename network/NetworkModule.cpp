/*
 * Keeps the version text in a function-local static, built on first use, and orders start-up: the
 * text is stored under the mutex, which is released before registration and the settings singleton
 * follow.
 */
#include "network/NetworkModule.h"

#include "network/NetworkSettings.h"
#include "network/registerNetwork.h"

#include <mutex>

namespace VNT {
namespace Network {

namespace {

std::mutex versionMutex;

std::string& versionText() {
    static std::string text;
    return text;
}

}  // namespace

void initializeModule(const std::string& version) {
    {
        std::lock_guard<std::mutex> lock(versionMutex);
        versionText() = version;
    }
    registerNetwork();
    NetworkSettings::singleton();
}

const std::string& networkVersion() {
    std::lock_guard<std::mutex> lock(versionMutex);
    return versionText();
}

}  // namespace Network
}  // namespace VNT
