/*
 * Creates a tab's groups: AddGroup links each group back to its tab, stores it by shared pointer
 * and returns a borrowed pointer.
 */
#include "toolkit/ribbon/bar/RibbonTab.h"

namespace VNT {

CSTKRibbonTab::CSTKRibbonTab(int id, std::string caption) : id(id), caption(std::move(caption)) {}

CSTKRibbonGroup* CSTKRibbonTab::AddGroup(int groupId, const std::string& text) {
    auto group = std::make_shared<CSTKRibbonGroup>(groupId, text);
    group->tab = this;
    m_groups.Items().push_back(group);
    return group.get();
}

}  // namespace VNT
