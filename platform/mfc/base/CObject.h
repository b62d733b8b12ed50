// The root of the framework's classes and their run-time class records.
// A class that declares itself dynamic (DECLARE_DYNAMIC) answers IsKindOf;
// a creatable one (DECLARE_DYNCREATE) can be made from its record or, once
// registered in a module, from its name; a serial one (DECLARE_SERIAL)
// carries a schema number and can be written to and read from archives.
#pragma once

#include "platform/win/WinBase.h"

namespace win {

class CObject;
class CArchive;

// The schema of classes that are not serial; a serial schema with this
// bit set accepts older stored schemas (the class reads GetObjectSchema).
constexpr UINT kNoSchema = 0xFFFF;
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;

    // A new object of the class; null for a class that is not creatable.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;

    // The registered class of exactly this name: the application module's
    // classes first, then each library module's in the order they joined.
    static CRuntimeClass* FromName(const char* name);
    static CObject* CreateObject(const char* name);

    // The class's archive form: 16-bit schema, 16-bit name length, name.
    void Store(CArchive& ar) const;
    // Reads that form and answers the registered class of the name (null
    // when none is registered), with the stored schema.
    static CRuntimeClass* Load(CArchive& ar, UINT* schema);
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* cls) const;
    BOOL IsSerializable() const;
    virtual void Serialize(CArchive& ar);

    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass() { return &classCObject; }

protected:
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

}  // namespace win

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                            \
public:                                                                        \
    static ::win::CRuntimeClass class##class_name;                             \
    static ::win::CRuntimeClass* GetThisClass() { return &class##class_name; } \
    ::win::CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static ::win::CObject* CreateObject();

#define DECLARE_SERIAL(class_name) \
    DECLARE_DYNCREATE(class_name)  \
    friend ::win::CArchive& operator>>(::win::CArchive& ar, class_name*& object);

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, create)                                          \
    ::win::CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), schema, \
                                                          create, RUNTIME_CLASS(base_class_name)};                   \
    ::win::CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, ::win::kNoSchema, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                  \
    ::win::CObject* class_name::CreateObject() { return new class_name; } \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, ::win::kNoSchema, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                             \
    ::win::CObject* class_name::CreateObject() { return new class_name; }                 \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, class_name::CreateObject) \
    ::win::CArchive& operator>>(::win::CArchive& ar, class_name*& object) {               \
        object = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));      \
        return ar;                                                                        \
    }
