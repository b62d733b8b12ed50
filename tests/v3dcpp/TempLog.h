// A library log in a fresh temporary folder, removed afterwards. Made before
// any other log, it is the common log that failure reports go to.
#pragma once

#include "V3D/Log.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

class TempLog {
public:
    TempLog() {
        char folder[] = "/tmp/v3dlogXXXXXX";
        dir = mkdtemp(folder);
        path = dir + "/test_log.txt";
        log = std::make_unique<V3D::Log>(path);
    }
    ~TempLog() {
        log.reset();
        std::remove(path.c_str());
        rmdir(dir.c_str());
    }

    // The file as written so far.
    std::string contents() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string dir, path;
    std::unique_ptr<V3D::Log> log;
};
