// The Properties pane's window: a splitter of two rows, the selection
// caption above (28 pixels, not draggable) and the property grid of the
// active document's selection below, with the grid's sort toolbar. The
// window owns both and deletes itself when destroyed.
#pragma once

#include "toolkit/controls/splitter/SplitterWnd.h"

#include <memory>
#include <string>
#include <vector>

namespace VNT {

class CDataModelPropGrid;
class CSelectionCaption;

class CPropertiesPaneWnd : public CSTSplitterWnd {
public:
    // Makes the pane inside the parent; null when a window cannot be made.
    static CPropertiesPaneWnd* create(win::CWnd* parent);
    // The pane that exists (the first made), null when none.
    static CPropertiesPaneWnd* current();

    ~CPropertiesPaneWnd() override;

    CSelectionCaption& caption() { return *captionBar; }
    CDataModelPropGrid& grid() { return *propertyGrid; }
    // The caption line, then the grid's categories and rows.
    std::vector<std::string> describe();

protected:
    void PostNcDestroy() override;

private:
    CPropertiesPaneWnd();

    std::unique_ptr<CSelectionCaption> captionBar;
    std::unique_ptr<CDataModelPropGrid> propertyGrid;
};

// Registers the Properties pane's window with the main frame.
void registerPropertiesPane();

// The lines of `vntui grid`; false with a message without a pane. While
// the settings dialog shows, "settings" and the rows of its grid instead.
bool describePropertiesPane(std::vector<std::string>* lines, std::string* error);

}  // namespace VNT
