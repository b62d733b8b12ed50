// The data model of one probe run: made empty, loaded from a place file on
// request, and closed when the run ends (after the caller's lock is gone,
// since the lock is declared after the document).
#pragma once

#include "world/model/DataModel.h"

#include <memory>
#include <string>

namespace VNT::Probe {

class ProbeDocument {
public:
    ProbeDocument() : game_(VNT::DataModel::create(false)) {}
    ~ProbeDocument() { VNT::DataModel::close(game_, true); }
    ProbeDocument(const ProbeDocument&) = delete;
    ProbeDocument& operator=(const ProbeDocument&) = delete;

    const std::shared_ptr<VNT::DataModel>& game() const { return game_; }

    // Reads the place into the game (under the caller's lock); throws
    // "Unable to load PATH" when the file cannot be opened.
    void load(const std::string& path);

private:
    std::shared_ptr<VNT::DataModel> game_;
};

}  // namespace VNT::Probe
