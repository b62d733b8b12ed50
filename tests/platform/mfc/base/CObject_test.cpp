/*
 * Checks run-time class records: lookup by name across modules, creation of objects, and kinship
 * along the base links. Two classes share the name "TestCircle", so what a lookup returns depends
 * on which modules hold them. The steps of the first test must keep their order, as each
 * registration changes the answer to the same lookup.
 */
#include "platform/mfc/MfcClasses.h"
#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/base/RuntimeClassModule.h"

#include <gtest/gtest.h>

#include <memory>

using namespace win;

namespace {

class TestShape : public CCmdTarget {
    DECLARE_DYNAMIC(TestShape)
};
IMPLEMENT_DYNAMIC(TestShape, CCmdTarget)

class TestCircle : public TestShape {
    DECLARE_DYNCREATE(TestCircle)
public:
    int libraryMade = 0;
};
IMPLEMENT_DYNCREATE(TestCircle, TestShape)

// Another class that calls itself "TestCircle", as a library might.
namespace library {
class TestCircle : public CObject {
    DECLARE_DYNCREATE(TestCircle)
};
IMPLEMENT_DYNCREATE(TestCircle, CObject)
}  // namespace library

}  // namespace

TEST(CRuntimeClass, FindsRegisteredClassesByNameApplicationFirst) {
    // Declaring and implementing a class does not make it findable; its record must first be added
    // to a module.
    EXPECT_EQ(CRuntimeClass::FromName("TestCircle"), nullptr) << "not registered yet";

    RuntimeClassModule extension("extension");
    extension.add(library::TestCircle::GetThisClass());
    EXPECT_EQ(CRuntimeClass::FromName("TestCircle"), library::TestCircle::GetThisClass());

    RuntimeClassModule::application().add(RUNTIME_CLASS(TestCircle));
    CRuntimeClass* found = CRuntimeClass::FromName("TestCircle");
    ASSERT_EQ(found, RUNTIME_CLASS(TestCircle)) << "the application module is searched first";
    // CreateObject hands over a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<CObject> made(found->CreateObject());
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(TestShape)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    // Kinship compares class records, not names, so the namesake in the other namespace is no
    // relative.
    EXPECT_FALSE(made->IsKindOf(library::TestCircle::GetThisClass()));

    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("testcircle"), nullptr) << "names match exactly";
    EXPECT_EQ(RUNTIME_CLASS(TestShape)->CreateObject(), nullptr) << "a dynamic class is not creatable";
}

TEST(CRuntimeClass, FrameworkClassesAreRegisteredWithTheirBases) {
    RegisterMfcClasses();
    CRuntimeClass* cls = CRuntimeClass::FromName("CSharedFile");
    ASSERT_NE(cls, nullptr);
    // Each record points to its base's record, and IsDerivedFrom follows these links up to
    // CObject.
    EXPECT_STREQ(cls->m_pBaseClass->m_lpszClassName, "CMemFile");
    EXPECT_TRUE(cls->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    EXPECT_EQ(CRuntimeClass::FromName("CObArray")->m_wSchema, 0u);
    // kNoSchema marks a class without serialization support, whereas 0 is a real schema number.
    EXPECT_EQ(CRuntimeClass::FromName("CCmdTarget")->m_wSchema, kNoSchema);
}
