// The MD5 hasher over the platform's crypto hash.
#pragma once

#include "core/content/MD5Hasher.h"
#include "platform/win/Crypt.h"

namespace VNT {

class MD5HasherImpl : public MD5Hasher {
public:
    MD5HasherImpl();
    ~MD5HasherImpl() override;
    MD5HasherImpl(const MD5HasherImpl&) = delete;
    MD5HasherImpl& operator=(const MD5HasherImpl&) = delete;

    void addData(const void* data, std::int32_t length) override;
    void addData(const std::string& data) override;
    void addStream(std::istream& stream) override;
    std::string digest() override;
    const char* toString() override;

private:
    win::HCRYPTHASH hash = nullptr;  // null when it could not be made
    bool finished = false;           // the hash value was taken
    std::string digestText;          // empty until the hash is finished
};

}  // namespace VNT
