// A widget whose click runs a verb, enabled while the verb is. The verb
// belongs to its container; a widget without one is never enabled.
#pragma once

#include "gui/widgets/Widget.h"

namespace VNT {

class Verb;

class VerbWidget : public Widget {
public:
    explicit VerbWidget(Verb* verb) : verb(verb) {}

    void onClick(const UserInputEvent& event) override;
    bool isEnabled() const override;
    Verb* getVerb() const { return verb; }

protected:
    Verb* verb;
};

}  // namespace VNT
