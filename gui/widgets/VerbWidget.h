// A widget whose click runs a verb, enabled while the verb is. The widget
// keeps the verb's container and name, not the verb: it runs whichever
// verb the container holds under that name at the time. The verbs of a
// window or a view go before the game's GUI does (and may be made anew
// for the same game), so a widget that held the verb itself would run or
// ask freed memory; this one finds the new verb, or none and is disabled.
// The container (the game's workspace or data model) outlives the widget.
// A widget without a verb is never enabled.
#pragma once

#include "gui/widgets/Widget.h"

namespace VNT {

class Name;
class Verb;
class VerbContainer;

class VerbWidget : public Widget {
public:
    explicit VerbWidget(Verb* verb);

    void onClick(const UserInputEvent& event) override;
    bool isEnabled() const override;
    // The verb the widget runs now; null when there is none of its name.
    Verb* getVerb() const;

private:
    VerbContainer* container = nullptr;
    const Name* name = nullptr;
};

}  // namespace VNT
