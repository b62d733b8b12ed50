/*
 * Exercises command targets through a test class that counts its final releases, records the
 * commands it handles and exposes one nested interface. The reference-count tests create it with
 * new and let the last release end it, while the command tests use stack objects and leave the
 * count alone. Commands enter through OnCmdMsg, which searches the message map of the object's
 * class and then its base's. CCmdUI::DoUpdate finds the update handlers by the same route.
 */
#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/base/CCmdUI.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;

namespace {

constexpr IID IID_ITestFace = {0x1234, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct ITestFace : IUnknown {
    virtual int Answer() = 0;
};

class TestTarget : public CCmdTarget {
public:
    explicit TestTarget(int* finalReleases = nullptr) : finalReleases(finalReleases) {}
    // The counter goes up before the base call because CCmdTarget's version deletes the object,
    // after which finalReleases could no longer be read.
    void OnFinalRelease() override {
        if (finalReleases)
            ++*finalReleases;
        CCmdTarget::OnFinalRelease();
    }

    std::vector<UINT> calls;
    void OnOpen() { calls.push_back(100); }
    void OnColour(UINT id) { calls.push_back(id); }
    void OnUpdateOpen(CCmdUI* ui) { ui->Enable(FALSE); }
    void OnUpdateColour(CCmdUI* ui) { ui->ContinueRouting(); }

    // The nested object keeps no count of its own. METHOD_PROLOGUE works out pThis from the nested
    // object's address, and the three IUnknown calls go on to the outer target, so a reference to
    // Face keeps the whole TestTarget alive.
    BEGIN_INTERFACE_PART(Face, ITestFace)
        HRESULT QueryInterface(REFIID iid, void** object) override {
            METHOD_PROLOGUE(TestTarget, Face)
            return pThis->ExternalQueryInterface(&iid, object);
        }
        ULONG AddRef() override {
            METHOD_PROLOGUE(TestTarget, Face)
            return pThis->ExternalAddRef();
        }
        ULONG Release() override {
            METHOD_PROLOGUE(TestTarget, Face)
            return pThis->ExternalRelease();
        }
        int Answer() override { return 42; }
    END_INTERFACE_PART(Face)

private:
    int* finalReleases;
    DECLARE_MESSAGE_MAP()
    DECLARE_INTERFACE_MAP()
};

BEGIN_MESSAGE_MAP(TestTarget, CCmdTarget)
    ON_COMMAND(100, OnOpen)
    ON_COMMAND_RANGE(200, 210, OnColour)
    ON_UPDATE_COMMAND_UI(100, OnUpdateOpen)
    ON_UPDATE_COMMAND_UI_RANGE(200, 210, OnUpdateColour)
END_MESSAGE_MAP()

BEGIN_INTERFACE_MAP(TestTarget, CCmdTarget)
    INTERFACE_PART(TestTarget, IID_ITestFace, Face)
END_INTERFACE_MAP()

class DerivedTarget : public TestTarget {
public:
    void OnOpenHere() { calls.push_back(1); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedTarget, TestTarget)
    ON_COMMAND(100, OnOpenHere)
END_MESSAGE_MAP()

struct RecordingUI : CCmdUI {
    // Stays -1 until Enable is called, which tells "never set" apart from FALSE (0) and TRUE (1).
    int enabled = -1;
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        enabled = on;
    }
};

}  // namespace

TEST(CCmdTarget, FinalReleaseRunsOnceWhenTheLastReferenceGoes) {
    int finalReleases = 0;
    auto* target = new TestTarget(&finalReleases);
    // A new target starts with one reference held by its creator, so the first AddRef gives 2. The
    // external and internal calls move the same count here: 2, 3, 2, 1, 0.
    EXPECT_EQ(target->ExternalAddRef(), 2u);
    EXPECT_EQ(target->InternalAddRef(), 3u);
    EXPECT_EQ(target->ExternalRelease(), 2u);
    EXPECT_EQ(target->InternalRelease(), 1u);
    EXPECT_EQ(finalReleases, 0);
    EXPECT_EQ(target->ExternalRelease(), 0u);
    EXPECT_EQ(finalReleases, 1);
}

TEST(CCmdTarget, NestedInterfacesShareTheObjectsCount) {
    int finalReleases = 0;
    auto* target = new TestTarget(&finalReleases);
    void* face = nullptr;
    // Success adds a reference, so there are now two: the creator's and the one held through face.
    ASSERT_EQ(target->ExternalQueryInterface(&IID_ITestFace, &face), S_OK);
    EXPECT_EQ(static_cast<ITestFace*>(face)->Answer(), 42);
    const IID other = {0x9999, 0, 0, {0}};
    void* none = nullptr;
    // A refused query must add no reference, or the two releases below would not bring the count
    // to zero.
    EXPECT_EQ(static_cast<ITestFace*>(face)->QueryInterface(other, &none), E_NOINTERFACE);
    target->InternalRelease();
    EXPECT_EQ(finalReleases, 0);
    static_cast<ITestFace*>(face)->Release();
    EXPECT_EQ(finalReleases, 1);
}

TEST(CCmdTarget, CommandMapsAnswerCommandsAndRanges) {
    TestTarget target;
    EXPECT_TRUE(target.OnCmdMsg(100, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(target.OnCmdMsg(205, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(211, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(target.calls, (std::vector<UINT>{100, 205}));

    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    // Given an info structure, OnCmdMsg only reports who would handle the command, so calls keeps
    // its two earlier entries.
    EXPECT_TRUE(target.OnCmdMsg(200, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &target);
    EXPECT_EQ(target.calls.size(), 2u) << "handler information does not call the handler";

    DerivedTarget derived;
    // Id 100 is found in DerivedTarget's own map and the search stops there. Id 201 is missing
    // from it, so the search goes on to TestTarget's range entry.
    derived.OnCmdMsg(100, CN_COMMAND, nullptr, nullptr);
    derived.OnCmdMsg(201, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(derived.calls, (std::vector<UINT>{1, 201})) << "the derived map comes first, then its base's";
}

TEST(CCmdTarget, UpdateHandlersAndDisablingWhenNothingHandles) {
    TestTarget target;
    RecordingUI open;
    open.m_nID = 100;
    EXPECT_TRUE(open.DoUpdate(&target, TRUE));
    EXPECT_EQ(open.enabled, FALSE) << "its update handler disabled it";

    RecordingUI colour;
    colour.m_nID = 203;
    // ContinueRouting makes DoUpdate report the item as unhandled. As Enable was not called
    // either, DoUpdate looks for a command handler, finds 203 within 200 to 210 and enables the
    // item.
    EXPECT_FALSE(colour.DoUpdate(&target, TRUE)) << "the handler asked to go on routing";
    EXPECT_EQ(colour.enabled, TRUE) << "no state set, but a command handler exists";

    RecordingUI orphan;
    orphan.m_nID = 300;
    EXPECT_FALSE(orphan.DoUpdate(&target, TRUE));
    EXPECT_EQ(orphan.enabled, FALSE);
    RecordingUI untouched;
    // The FALSE argument turns off the automatic disabling, so an id without a handler leaves the
    // item as it was.
    untouched.m_nID = 300;
    untouched.DoUpdate(&target, FALSE);
    EXPECT_EQ(untouched.enabled, -1);
}
