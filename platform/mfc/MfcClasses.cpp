/*
 * Adds the run-time class records of the framework's base, exception, file, array, list and map
 * classes, one by one, to a module named "mfc".
 */
#include "platform/mfc/MfcClasses.h"

#include "platform/mfc/archive/CArchiveException.h"
#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/base/RuntimeClassModule.h"
#include "platform/mfc/collections/TypedCollections.h"
#include "platform/mfc/files/CFileException.h"
#include "platform/mfc/files/CSharedFile.h"
#include "platform/mfc/ole/COleException.h"

namespace win {

void RegisterMfcClasses() {
    // Static, so that the module outlives this call. It is built on the first call only, while the
    // loop runs on every call.
    static RuntimeClassModule module("mfc");
    // The module receives pointers to the classes' own records; a framework class left out of this
    // list is not added here.
    for (CRuntimeClass* cls : {
             RUNTIME_CLASS(CObject),
             RUNTIME_CLASS(CCmdTarget),
             RUNTIME_CLASS(CException),
             RUNTIME_CLASS(CMemoryException),
             RUNTIME_CLASS(CFileException),
             RUNTIME_CLASS(CArchiveException),
             RUNTIME_CLASS(COleException),
             RUNTIME_CLASS(CFile),
             RUNTIME_CLASS(CMemFile),
             RUNTIME_CLASS(CSharedFile),
             RUNTIME_CLASS(CPtrArray),
             RUNTIME_CLASS(CUIntArray),
             RUNTIME_CLASS(CObArray),
             RUNTIME_CLASS(CStringArray),
             RUNTIME_CLASS(CPtrList),
             RUNTIME_CLASS(CStringList),
             RUNTIME_CLASS(CMapPtrToPtr),
             RUNTIME_CLASS(CMapStringToPtr),
         })
        module.add(cls);
}

}  // namespace win
