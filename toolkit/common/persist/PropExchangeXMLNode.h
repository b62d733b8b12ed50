// The XML flavour of the property exchange: each section is an element,
// each value an attribute of it (compact mode, the default) or a child
// element holding the value as text, and lists are repeated child elements.
// The layout file "IDESettings.xml" is written and read through it: a root
// section "IDE" carrying CompactMode="1", saved with a declaration and then
// re-indented by FormatFile (one tag per line, a tab per level, CR LF line
// ends).
//
// Sections of one file share one document. Elements a section let go of
// (EmptySection) stay alive with the document, so sections made from them
// earlier never point at freed nodes.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/xml/XmlDocument.h"
#include "toolkit/common/persist/PropExchange.h"

#include <memory>
#include <vector>

namespace VNT {

struct STKXmlDocumentData {
    win::XmlDocument document;
    std::vector<std::unique_ptr<win::XmlNode>> detached;
};
using STKXmlDocumentPtr = std::shared_ptr<STKXmlDocumentData>;

class CSTKPropExchangeXMLNode : public CSTKPropExchange {
public:
    // With a parent node (an element or the document node of `document`)
    // the section lives below it; without one the exchange makes its own
    // document on first use and is the file's root section.
    CSTKPropExchangeXMLNode(BOOL loading, win::XmlNode* parentNode, const char* sectionName,
                            STKXmlDocumentPtr document = nullptr);

    // Values as attributes (TRUE) or child elements; set before the first
    // exchange.
    void SetCompactMode(BOOL compact) { m_bCompactMode = compact; }
    BOOL GetCompactMode() const { return m_bCompactMode; }

    BOOL LoadFromFile(const char* fileName);
    // Adds the declaration unless the document starts with one, writes the
    // file atomically and, with `format`, re-indents it. E_FAIL when the
    // section cannot be made or a write fails.
    win::HRESULT SaveToFile(const char* fileName, BOOL format);
    BOOL HasProperty(const char* name);

    BOOL ExchangeProp(const char* name, int type, void* value, const void* defaultValue) override;
    CSTKPropExchange* GetSection(const char* name) override;
    void EmptySection() override;
    BOOL PrepareExchange() override;
    CSTKPropExchangeEnumerator* GetEnumerator(const char* itemName) override;
    // While loading, no more items than the section has child elements.
    DWORD ReadCount() override;

    // Re-indents a saved file: every tag starts a line, one tab per level.
    // The file is replaced atomically; false when it cannot be read or
    // written (a file shorter than 3 bytes is left alone and answers true).
    static bool FormatFile(const char* fileName);
    // The same pass over text.
    static std::string FormatText(const std::string& text);

    const STKXmlDocumentPtr& GetDocument() const { return m_document; }
    win::XmlNode* GetSectionNode() const { return m_sectionNode; }

    class CXMLEnumerator : public CSTKPropExchangeEnumerator {
    public:
        CXMLEnumerator(CSTKPropExchangeXMLNode* exchange, const char* itemName);
        std::uintptr_t GetPosition(DWORD count = 0, BOOL useCountOperations = TRUE) override;
        CSTKPropExchange* GetNext(std::uintptr_t& position) override;

    private:
        CSTKPropExchangeXMLNode* xmlContainer() const { return static_cast<CSTKPropExchangeXMLNode*>(m_pContainer); }
        std::string itemPattern() const;
        win::XmlNode* m_nextNode = nullptr;
    };

private:
    win::XmlNode* findValueNode(const char* name, bool create);

    STKXmlDocumentPtr m_document;
    win::XmlNode* m_parentNode;
    win::XmlNode* m_sectionNode = nullptr;
    CString m_strSectionName;
    CString m_strEncoding = "UTF-8";
    BOOL m_bCompactMode = TRUE;
};

}  // namespace VNT
