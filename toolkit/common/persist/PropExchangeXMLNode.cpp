/*
 * Resolves each section to its element on first use and then exchanges values with the tree.
 * ExchangeProp, HasProperty, GetSection and SaveToFile all go through PrepareExchange, which
 * caches m_sectionNode; findValueNode then picks the attribute or child element for a name. Child
 * sections hold plain node pointers and share ownership of the document, which keeps those nodes
 * alive. EmptySection and LoadFromFile clear the cached node and m_bInitialized together, so that
 * the next exchange resolves the section afresh.
 */
#include "toolkit/common/persist/PropExchangeXMLNode.h"

#include "toolkit/common/persist/PropExchangeText.h"

#include <sys/stat.h>

#include <algorithm>

namespace VNT {

using namespace win;

CSTKPropExchangeXMLNode::CSTKPropExchangeXMLNode(BOOL loading, XmlNode* parentNode, const char* sectionName,
                                                 STKXmlDocumentPtr document)
    : m_document(std::move(document)), m_parentNode(parentNode), m_strSectionName(sectionName) {
    m_bLoading = loading;
}

// Finds or makes the section's element once and repeats that outcome on later calls, a failure
// included, until m_bInitialized is cleared.
BOOL CSTKPropExchangeXMLNode::PrepareExchange() {
    if (m_bInitialized)
        return m_document && m_parentNode && m_sectionNode;
    // Set before the work, because the PX_Bool exchange below works on this same section and must
    // find it already prepared.
    m_bInitialized = TRUE;
    if (!m_document && !m_bChildSection) {
        m_document = std::make_shared<STKXmlDocumentData>();
        m_parentNode = &m_document->document.root();
    }
    if (!m_document || !m_parentNode)
        return FALSE;
    const std::string name = m_strSectionName.str();
    m_sectionNode = m_parentNode->firstChildElement(name);
    // The element is made while loading too: asking for an absent section adds an empty element to
    // the tree in memory.
    if (!m_sectionNode) {
        // A document holds one root element: a file whose root has another
        // name gives this section nothing.
        if (!XmlDocument::isValidName(name) ||
            (m_parentNode->type() == XmlNodeType::Document && m_parentNode->childElement("*", 0)))
            return FALSE;
        m_sectionNode = m_parentNode->appendChild(m_document->document.createElement(name));
    }
    // Only the root exchanges the mode, and looks it up in the mode in force at that moment. While
    // saving, FALSE equals the default and is left out if defaults are in use; TRUE is written.
    if (!m_bChildSection)
        PX_Bool(this, "CompactMode", m_bCompactMode, FALSE);
    return m_sectionNode != nullptr;
}

XmlNode* CSTKPropExchangeXMLNode::findValueNode(const char* name, bool create) {
    // An empty name stands for the section's own element, so the value becomes that element's
    // text.
    if (!name || !*name)
        return m_sectionNode;
    if (!XmlDocument::isValidName(name))
        return nullptr;
    if (m_bCompactMode) {
        XmlNode* node = m_sectionNode->attribute(name);
        return node || !create ? node : m_sectionNode->setAttribute(name, std::string());
    }
    XmlNode* node = m_sectionNode->firstChildElement(name);
    return node || !create ? node : m_sectionNode->appendChild(m_document->document.createElement(name));
}

BOOL CSTKPropExchangeXMLNode::ExchangeProp(const char* name, int type, void* value, const void* defaultValue) {
    if (m_bLoading) {
        const void* def = m_bUseDefaultOnLoad ? defaultValue : nullptr;
        if (!PrepareExchange())
            return CopyPropValue(type, value, def);
        XmlNode* node = findValueNode(name, false);
        if (!node)
            return CopyPropValue(type, value, def);
        return STKTextToValue(type, node->text(), value, def) ? TRUE : FALSE;
    }
    const void* def = m_bUseDefaultOnSave ? defaultValue : nullptr;
    // A value equal to its default succeeds before PrepareExchange runs, so it creates neither a
    // node nor the section.
    if (def && IsSamePropValue(type, value, def))
        return TRUE;
    if (!PrepareExchange())
        return FALSE;
    XmlNode* node = findValueNode(name, true);
    if (!node)
        return FALSE;
    std::string text;
    if (!STKValueToText(type, value, text))
        return FALSE;
    node->setText(text);
    return TRUE;
}

BOOL CSTKPropExchangeXMLNode::HasProperty(const char* name) {
    return PrepareExchange() && findValueNode(name, false) != nullptr;
}

CSTKPropExchange* CSTKPropExchangeXMLNode::GetSection(const char* name) {
    // Must come before the child is built: it supplies the parent node and, in a root, may change
    // the mode copied below. If it fails, the child gets a null parent and its own PrepareExchange
    // fails.
    PrepareExchange();
    auto* section = new CSTKPropExchangeXMLNode(m_bLoading, m_sectionNode, name, m_document);
    section->m_bCompactMode = m_bCompactMode;
    section->InitSection(this);
    return section;
}

void CSTKPropExchangeXMLNode::EmptySection() {
    CSTKPropExchange::EmptySection();
    PrepareExchange();
    if (m_sectionNode && m_parentNode) {
        // The removed element moves to the document's list instead of being destroyed, since child
        // sections may still point at it or below it.
        std::unique_ptr<XmlNode> removed = m_parentNode->removeChild(m_sectionNode);
        if (removed)
            m_document->detached.push_back(std::move(removed));
    }
    m_sectionNode = nullptr;
    m_bInitialized = FALSE;
}

// Caps a stored count by what the section can hold: 1000 over 3 child elements gives 3. This is an
// upper bound only, as value elements count too when the mode is not compact.
DWORD CSTKPropExchangeXMLNode::ReadCount() {
    const DWORD count = CSTKPropExchange::ReadCount();
    if (!m_bLoading || !m_sectionNode)
        return count;
    DWORD elements = 0;
    for (const auto& child : m_sectionNode->children())
        if (child->type() == XmlNodeType::Element)
            ++elements;
    return std::min(count, elements);
}

CSTKPropExchangeEnumerator* CSTKPropExchangeXMLNode::GetEnumerator(const char* itemName) {
    // A stored count selects the base enumerator; without one, the items are found by walking the
    // repeated elements.
    if (m_bLoading && HasProperty("Count"))
        return new CSTKPropExchangeEnumerator(this, itemName);
    return new CXMLEnumerator(this, itemName);
}

CSTKPropExchangeXMLNode::CXMLEnumerator::CXMLEnumerator(CSTKPropExchangeXMLNode* exchange, const char* itemName)
    : CSTKPropExchangeEnumerator(exchange, itemName) {}

std::string CSTKPropExchangeXMLNode::CXMLEnumerator::itemPattern() const {
    return m_strSectionName.IsEmpty() ? std::string("*") : m_strSectionName.str();
}

// Positions are 1-based and 0 ends the walk.
std::uintptr_t CSTKPropExchangeXMLNode::CXMLEnumerator::GetPosition(DWORD count, BOOL) {
    m_nCount = count;
    if (!m_pContainer)
        return 0;
    if (!m_pContainer->IsLoading())
        return 1;
    CSTKPropExchangeXMLNode* container = xmlContainer();
    if (!container->PrepareExchange())
        return 0;
    m_nextNode = container->m_sectionNode->childElement(itemPattern(), 0);
    return m_nextNode ? 1 : 0;
}

// With three items, loading goes through positions 1, 2, 3 and then 0: at position 1 it returns
// the first element and fetches the one at index 1 for the next call. Saving counts up until the
// position passes m_nCount.
CSTKPropExchange* CSTKPropExchangeXMLNode::CXMLEnumerator::GetNext(std::uintptr_t& position) {
    CSTKPropExchangeXMLNode* container = xmlContainer();
    auto* section = static_cast<CSTKPropExchangeXMLNode*>(container->GetSection(m_strSectionName));
    if (container->IsLoading()) {
        section->m_sectionNode = m_nextNode;
        m_nextNode =
            container->m_sectionNode ? container->m_sectionNode->childElement(itemPattern(), position) : nullptr;
        position = m_nextNode ? position + 1 : 0;
    } else {
        // Appends a new element for each item; a lookup by name would give every item the first
        // one.
        if (container->m_sectionNode && XmlDocument::isValidName(m_strSectionName.str()))
            section->m_sectionNode = container->m_sectionNode->appendChild(
                container->m_document->document.createElement(m_strSectionName.str()));
        ++position;
        if (position > m_nCount)
            position = 0;
    }
    // Marks the section as prepared, so that PrepareExchange keeps the node assigned here instead
    // of searching by name.
    section->m_bInitialized = TRUE;
    return section;
}

BOOL CSTKPropExchangeXMLNode::LoadFromFile(const char* fileName) {
    struct stat info;
    if (!fileName || stat(fileName, &info) != 0 || S_ISDIR(info.st_mode))
        return FALSE;
    // Parsed into a separate document, so a failed load leaves the current tree in place.
    auto document = std::make_shared<STKXmlDocumentData>();
    if (!document->document.load(fileName))
        return FALSE;
    m_document = std::move(document);
    m_parentNode = &m_document->document.root();
    m_sectionNode = nullptr;
    m_bInitialized = FALSE;
    return TRUE;
}

HRESULT CSTKPropExchangeXMLNode::SaveToFile(const char* fileName, BOOL format) {
    if (!PrepareExchange())
        return E_FAIL;
    XmlDocument& document = m_document->document;
    XmlNode* first = document.firstNode();
    if (!first || first->name() != "xml")
        document.root().insertBefore(
            document.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"" + m_strEncoding.str() + "\""),
            first);
    if (!document.save(fileName))
        return E_FAIL;
    // A failure here comes after the document has already been saved, so E_FAIL does not mean that
    // nothing was written.
    if (format && !FormatFile(fileName))
        return E_FAIL;
    return S_OK;
}

}  // namespace VNT
