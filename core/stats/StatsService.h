// The statistics service "Stats" of a data model: the root of its tree of
// statistics items. It is not made by class name; the provider's typed
// accessor creates it on first request.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Service.h"

namespace VNT {
namespace Stats {

extern const char sStats[];

class StatsService : public DescribedNonCreatable<StatsService, Instance, sStats>, public Service {
public:
    StatsService();

    // Only statistics items go under the service.
    bool askAddChild(const Instance* child) const override;

    // Live figures of this process: neither the service nor any item under
    // it is written to a place, the clipboard or a settings file.
    SavedForm savedForm() const override { return SavedForm::Nothing; }
};

}  // namespace Stats
}  // namespace VNT
