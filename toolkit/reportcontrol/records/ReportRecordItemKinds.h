// The kinds of record items: text, number, date-time, preview and variant.
// Each adds one value after the base item's fields and its own caption,
// comparison, exchange key and edited-text handling.
#pragma once

#include "platform/mfc/ole/COleDateTime.h"
#include "platform/mfc/ole/COleVariant.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"

namespace VNT {

class CSTKReportRecordItemText : public CSTKReportRecordItem {
    DECLARE_DYNCREATE(CSTKReportRecordItemText)
public:
    explicit CSTKReportRecordItemText(const char* text = "") : m_strText(text) {}

    win::CString GetCaption(CSTKReportColumn* column) override;
    int Compare(CSTKReportColumn* column, CSTKReportRecordItem* item) override;
    void DoPropExchange(CSTKPropExchange* px) override;
    void OnEditChanged(STK_REPORTRECORDITEM_ARGS* args, const char* text) override;

    const char* GetPlainCaption() const override;

    void SetValue(const char* text) { m_strText.assign(text); }
    const char* GetValue() const { return m_strText.c_str(); }

private:
    CSTKReportItemText m_strText;
};

class CSTKReportRecordItemNumber : public CSTKReportRecordItem {
    DECLARE_DYNCREATE(CSTKReportRecordItemNumber)
public:
    explicit CSTKReportRecordItemNumber(double value = 0) : m_dValue(value) {}

    win::CString GetCaption(CSTKReportColumn* column) override;
    int Compare(CSTKReportColumn* column, CSTKReportRecordItem* item) override;
    void DoPropExchange(CSTKPropExchange* px) override;
    // Stores the number the text starts with (0 when none).
    void OnEditChanged(STK_REPORTRECORDITEM_ARGS* args, const char* text) override;

    void SetValue(double value) { m_dValue = value; }
    double GetValue() const { return m_dValue; }

protected:
    const win::CString& DefaultFormat() const override;

private:
    double m_dValue;
};

class CSTKReportRecordItemDateTime : public CSTKReportRecordItem {
    DECLARE_DYNCREATE(CSTKReportRecordItemDateTime)
public:
    CSTKReportRecordItemDateTime() : CSTKReportRecordItemDateTime(win::COleDateTime(0.0)) {}
    explicit CSTKReportRecordItemDateTime(const win::COleDateTime& value);

    win::CString GetCaption(CSTKReportColumn* column) override;
    int Compare(CSTKReportColumn* column, CSTKReportRecordItem* item) override;
    void DoPropExchange(CSTKPropExchange* px) override;
    // Parses the text as a date; text that is no date leaves the value invalid.
    void OnEditChanged(STK_REPORTRECORDITEM_ARGS* args, const char* text) override;

    void SetValue(const win::COleDateTime& value);
    win::COleDateTime GetValue() const;

protected:
    const win::CString& DefaultFormat() const override;

private:
    double m_dtValue;
};

// The paragraph shown under a record's row; its caption is always its text.
class CSTKReportRecordItemPreview : public CSTKReportRecordItem {
    DECLARE_DYNCREATE(CSTKReportRecordItemPreview)
public:
    explicit CSTKReportRecordItemPreview(const char* text = "") : m_strPreviewText(text) {}

    win::CString GetCaption(CSTKReportColumn* column) override;
    win::BOOL IsPreviewItem() override { return win::TRUE; }
    void DoPropExchange(CSTKPropExchange* px) override;
    void OnEditChanged(STK_REPORTRECORDITEM_ARGS* args, const char* text) override;

    virtual win::CString GetPreviewText();
    void GetItemMetrics(STK_REPORTRECORDITEM_ARGS* args, STK_REPORTRECORDITEM_METRICS* metrics) override;
    void GetCaptionRect(STK_REPORTRECORDITEM_ARGS* args, win::RECT& rect) override;
    void OnDrawCaption(STK_REPORTRECORDITEM_DRAWARGS* args, STK_REPORTRECORDITEM_METRICS* metrics) override;
    // The band's height for the width: 0 for an empty text, else its lines
    // (at most the maximum) in the preview font plus the top and bottom
    // indents.
    virtual int GetPreviewHeight(win::CDC* dc, CSTKReportRow* row, int width);
    void SetPreviewText(const char* text) { m_strPreviewText.assign(text); }

private:
    CSTKReportItemText m_strPreviewText;
};

class CSTKReportRecordItemVariant : public CSTKReportRecordItem {
    DECLARE_DYNCREATE(CSTKReportRecordItemVariant)
public:
    CSTKReportRecordItemVariant();
    // A by-reference value is copied as the value it refers to.
    explicit CSTKReportRecordItemVariant(const win::VARIANT& value);

    win::CString GetCaption(CSTKReportColumn* column) override;
    int Compare(CSTKReportColumn* column, CSTKReportRecordItem* item) override;
    void DoPropExchange(CSTKPropExchange* px) override;
    // Converts the text to the value's type; a failed conversion leaves it.
    void OnEditChanged(STK_REPORTRECORDITEM_ARGS* args, const char* text) override;
    void OnConstraintChanged(STK_REPORTRECORDITEM_ARGS* args, CSTKReportRecordItemConstraint* constraint) override;
    int GetSelectedConstraintData(STK_REPORTRECORDITEM_ARGS* args) override;
    virtual win::BOOL OnValueChanging(STK_REPORTRECORDITEM_ARGS* args, const win::VARIANT& value);

    void SetValue(const win::VARIANT& value);
    const win::COleVariant& GetValue() const { return m_oleValue; }

private:
    win::COleVariant m_oleValue;
};

}  // namespace VNT
