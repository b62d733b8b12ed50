/*
 * Exercises a record collection through its indexes, its moves and its stored forms: XML text in
 * memory, a binary archive and a file on disk. The XML tests share one path: storedText saves a
 * small collection, a test may edit that string, and loadText reads it into a collection that
 * already holds a record "old", so a replaced collection can be told from an untouched one. An
 * exchange on an XML node must pass PrepareExchange before records go through it. Records and
 * items handed to a collection are not released by the tests.
 */
#include "toolkit/reportcontrol/records/ReportRecords.h"

#include "toolkit/reportcontrol/ReportFixture.h"
#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/files/CMemFile.h"
#include "toolkit/common/persist/PropExchangeArchive.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/reportcontrol/records/ReportDataAllocator.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace VNT;

namespace {

// A collection owned by the test.
struct Records {
    // The destructor releases the collection even when a failed ASSERT leaves the test early.
    Records() : records(new CSTKReportRecords) {}
    ~Records() { records->InternalRelease(); }
    CSTKReportRecords* operator->() const { return records; }
    CSTKReportRecords* records;
};

TEST(ReportRecords, VirtualModeAnswersOneRecordForEveryIndex) {
    Records records;
    auto* shared = reporttest::textRecord({"one"});
    records->SetVirtualMode(shared, 1000000);
    EXPECT_EQ(records->GetCount(), 1000000);
    for (int i : {0, 17, 999999}) {
        EXPECT_EQ(records->GetAt(i), shared);
        // The same record answers for each index, so GetAt has to set the index on it at each
        // call. An index read from it holds only until the next GetAt.
        EXPECT_EQ(records->GetAt(i)->GetIndex(), i);
    }
}

TEST(ReportRecords, MoveKeepsListOrderAndRenumbers) {
    Records records;
    std::vector<CSTKReportRecord*> r;
    for (const char* name : {"a", "b", "c", "d", "e"})
        r.push_back(records->Add(reporttest::textRecord({name})));
    // The target index counts positions before the move. Taking d and a out of "abcde" leaves
    // "bce"; they go in front of e, which was at 4, in the order of the list and not of the
    // collection: "bcdae".
    records->Move(4, {r[3], r[0]});
    std::string order;
    for (int i = 0; i < records->GetCount(); ++i) {
        order += records->GetAt(i)->GetItem(0)->GetCaption(nullptr).str();
        EXPECT_EQ(records->GetAt(i)->GetIndex(), i);
    }
    EXPECT_EQ(order, "bcdae");
}

// The stored text of a collection: one record with a fixed caption and a child.
std::string storedText() {
    Records records;
    auto* record = reporttest::textRecord({"name"});
    // Differs from the item's text "name", so a loaded caption shows whether the stored caption
    // was read.
    record->GetItem(0)->SetCaption("fixed");
    record->GetChildRecords()->Add(reporttest::textRecord({"child"}));
    records->Add(record);
    // FALSE makes this a saving exchange. The section name becomes the root element, which
    // withSchema searches for.
    CSTKPropExchangeXMLNode out(win::FALSE, nullptr, "Records");
    EXPECT_TRUE(out.PrepareExchange());
    records->DoPropExchange(&out);
    return out.GetDocument()->document.saveText();
}

// Loads the text into a collection that holds one record "old" first.
struct Loaded {
    Records records;
    // False when the text does not parse, when PrepareExchange fails or when STKLoadRecords
    // refuses the data.
    win::BOOL answer;
};

std::unique_ptr<Loaded> loadText(const std::string& text) {
    // Passed on by pointer so that the Records inside is never copied: two copies would each
    // release the same collection.
    auto loaded = std::make_unique<Loaded>();
    loaded->records->Add(reporttest::textRecord({"old"}));
    auto document = std::make_shared<STKXmlDocumentData>();
    if (!document->document.loadText(text)) {
        loaded->answer = win::FALSE;
        return loaded;
    }
    // The root node lives inside the document, so the exchange is given the shared pointer along
    // with the node's address.
    CSTKPropExchangeXMLNode in(win::TRUE, &document->document.root(), "Records", document);
    loaded->answer = in.PrepareExchange() && STKLoadRecords(loaded->records.records, &in);
    return loaded;
}

// The stored text under another schema number (the current one is the
// default and is not written).
std::string withSchema(std::string text, int schema) {
    // The space at the end puts the new attribute straight after the element name, as in <Records
    // Schema="16" ...>. It matches only if the root element already has an attribute; otherwise
    // the text comes back unchanged.
    const std::string root = "<Records ";
    const std::size_t at = text.find(root);
    if (at != std::string::npos)
        text.insert(at + root.size(), "Schema=\"" + std::to_string(schema) + "\" ");
    return text;
}

TEST(ReportRecords, OlderSchemasIgnoreCaptionAndChildren) {
    struct Case {
        int schema;
        const char* caption;
        bool children;
    };
    // The cases sit on both sides of two limits. The stored caption is read from schema 17 on, so
    // 16 shows the item's text "name"; child records are read from 22 on, so 21 loads the record
    // without them.
    const Case cases[] = {{16, "name", false}, {17, "fixed", false}, {21, "fixed", false}, {22, "fixed", true}};
    const std::string text = storedText();
    // If the caption were not in the stored text, the schema 16 case would pass without testing
    // anything.
    ASSERT_NE(text.find("Caption=\"fixed\""), std::string::npos) << text;
    for (const Case& c : cases) {
        auto loaded = loadText(withSchema(text, c.schema));
        ASSERT_TRUE(loaded->answer) << c.schema;
        // The file's record has taken the place of "old"; had it been appended, the count would be
        // 2.
        ASSERT_EQ(loaded->records->GetCount(), 1) << c.schema;
        CSTKReportRecord* record = loaded->records->GetAt(0);
        EXPECT_EQ(record->GetItem(0)->GetCaption(nullptr).str(), c.caption) << c.schema;
        EXPECT_EQ(record->HasChildren() != 0, c.children) << c.schema;
    }
}

// A damaged file loads nothing: the collection keeps what it held.
TEST(ReportRecords, BadFilesLoadNothing) {
    const std::string good = storedText();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        // Just the first match is replaced. A missing match fails the test, so a change in the
        // stored form cannot turn a damaged file into a good one unnoticed.
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    };
    // Children nested one deeper than allowed.
    auto nested = [](int depth) {
        std::string text = "<Records CompactMode=\"1\">";
        for (int i = 0; i < depth; ++i)
            text += "<Record Class=\"CSTKReportRecord\" HasChildren=\"1\"><Children>";
        text += "<Record Class=\"CSTKReportRecord\"><Item Class=\"CSTKReportRecordItemText\" Text=\"leaf\"/></Record>";
        for (int i = 0; i < depth; ++i)
            text += "</Children></Record>";
        return text + "</Records>";
    };
    // The depth counts the records that have children, and the leaf adds one more level: nested(2)
    // holds three levels of records. So kMaxStoredDepth goes one level over the limit, while
    // kMaxStoredDepth - 1, loaded at the end, just fits.
    const std::string deep = nested(CSTKReportRecords::kMaxStoredDepth);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"unknown item class", replaced("CSTKReportRecordItemText", "CSTKNoSuchItem")},
        {"a record class as an item", replaced("CSTKReportRecordItemText", "CSTKReportRecord")},
        {"an item class as a record", replaced("Class=\"CSTKReportRecord\"", "Class=\"CSTKReportRecordItemText\"")},
        {"too deep", deep},
    };
    for (const auto& c : cases) {
        auto loaded = loadText(c.text);
        EXPECT_FALSE(loaded->answer) << c.name;
        ASSERT_EQ(loaded->records->GetCount(), 1) << c.name;
        // The count alone proves little, because the stored text also holds one top-level record;
        // the caption shows that it is still the old one.
        EXPECT_EQ(loaded->records->GetAt(0)->GetItem(0)->GetCaption(nullptr).str(), "old") << c.name;
    }
    // The unedited text must load, which ties the refusals above to the edits.
    EXPECT_TRUE(loadText(good)->answer);
    EXPECT_TRUE(loadText(nested(CSTKReportRecords::kMaxStoredDepth - 1))->answer);
}

TEST(ReportRecords, ArchiveCountBeyondTheDataFails) {
    // Schema signature, schema, then a record count of a million in four bytes.
    const unsigned char bytes[] = {0xBF, 0xAD, 0xF0, 0x0F, 32, 0, 0, 0, 0xFF, 0xFF, 0x40, 0x42, 0x0F, 0x00};
    // CMemFile works directly on a writable buffer, so the constant bytes are copied first. The
    // vector must outlive the file and the archive that read from it.
    std::vector<win::BYTE> data(bytes, bytes + sizeof bytes);
    win::CMemFile file(data.data(), static_cast<win::UINT>(data.size()));
    win::CArchive ar(&file, win::CArchive::load);
    CSTKPropExchangeArchive px(ar);
    Records records;
    // Read after the empty collection exists, so any difference at the end comes from objects the
    // failed load made and did not free.
    const long liveBefore = CSTKReportDataAllocator::GetLiveCount();
    EXPECT_FALSE(STKLoadRecords(records.records, &px));
    EXPECT_EQ(records->GetCount(), 0);
    EXPECT_EQ(CSTKReportDataAllocator::GetLiveCount(), liveBefore);
}

TEST(ReportRecords, FileRoundTripKeepsKindsAndValues) {
    const std::string path = testing::TempDir() + "report-records.xml";
    Records saved;
    auto* record = new CSTKReportRecord;
    record->AddItem(new CSTKReportRecordItemText("text"));
    // AddItem returns the item, so its format can be set in the same statement.
    record->AddItem(new CSTKReportRecordItemNumber(2.5))->SetFormatString("%.1f");
    record->AddItem(new CSTKReportRecordItemDateTime(win::COleDateTime(2009, 3, 5, 14, 7, 0)));
    record->SetPreviewItem(new CSTKReportRecordItemPreview("preview"));
    record->SetLocked(win::TRUE);
    saved->Add(record);
    ASSERT_TRUE(STKSaveRecordsFile(saved.records, path.c_str()));
    Records loaded;
    ASSERT_TRUE(STKLoadRecordsFile(loaded.records, path.c_str()));
    ASSERT_EQ(loaded->GetCount(), 1);
    CSTKReportRecord* got = loaded->GetAt(0);
    // The preview item is kept apart from the ordinary items and is not counted.
    ASSERT_EQ(got->GetItemCount(), 3);
    EXPECT_EQ(got->GetItem(0)->GetCaption(nullptr).str(), "text");
    // Shows that the format came back too: without it the number would be rounded to a whole one.
    EXPECT_EQ(got->GetItem(1)->GetCaption(nullptr).str(), "2.5");
    // GetValue belongs to the concrete kind, so the cast relies on the item having come back from
    // the file as a date item.
    EXPECT_EQ(static_cast<CSTKReportRecordItemDateTime*>(got->GetItem(2))->GetValue(),
              win::COleDateTime(2009, 3, 5, 14, 7, 0));
    ASSERT_NE(got->GetItemPreview(), nullptr);
    EXPECT_EQ(got->GetItemPreview()->GetPreviewText().str(), "preview");
    EXPECT_TRUE(got->IsLocked());
    // A loaded record must point to the collection it was loaded into.
    EXPECT_EQ(got->GetRecords(), loaded.records);
    std::remove(path.c_str());
}

}  // namespace
