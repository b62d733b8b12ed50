// The caption bar above the Properties pane: it names what is selected in
// the active document, "Part \"Brick\"" for one instance, the class, the
// common Name and the count for several ("Part \"Brick\" - 3 items",
// "Part - 3 items", "2 items"). Selection changes arrive on any thread; the
// first of a burst posts one message and the text is recomputed once, on
// the user-interface thread, from the whole selection. A selected
// instance's rename is such a change too.
#pragma once

#include "core/Instance.h"
#include "core/Notifier.h"
#include "toolkit/controls/caption/Caption.h"
#include "documentgame/ActiveDocView.h"
#include "world/interfaces/ISelection.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VNT {

class DataModel;
class Selection;

class CSelectionCaption : public CSTCaption,
                          public ActiveDocView,
                          public Listener<ISelection, SelectionChanged>,
                          public Listener<Instance, PropertyChanged> {
public:
    // The message that brings a burst of changes to the window.
    static constexpr win::UINT kUpdateMessage = 1126;

    CSelectionCaption() = default;
    ~CSelectionCaption() override;

    void onActiveDocChanged(const std::shared_ptr<DataModel>& current,
                            const std::shared_ptr<DataModel>& previous) override;
    void onEvent(ISelection* source, const SelectionChanged& event) override;
    // A selected instance's new Name is shown as a selection change is.
    void onEvent(Instance* source, const PropertyChanged& event) override;

    // Recomputes the text from the selection.
    void UpdateText();
    const std::string& text() const { return m_strText; }
    // How many times the text was recomputed.
    int updateCount() const { return updates; }

    // The text for a selection (empty for none), from the string table.
    static std::string captionFor(const std::vector<Instance*>& selected);

    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    void detach();
    // Hears the Name changes of the selected instances (and no others).
    void watch(const std::vector<Instance*>& selected);
    void postUpdate();

    std::weak_ptr<DataModel> model;
    std::shared_ptr<Selection> selection;
    std::vector<std::shared_ptr<Instance>> watched;
    std::mutex postMutex;
    bool posted = false;
    int updates = 0;
};

}  // namespace VNT
