/*
 * Hands out the table behind one process-wide pointer, which starts at the platform table and is
 * never null, so callers need no check.
 */
#include "toolkit/common/system/SystemLibraries.h"

namespace VNT {

namespace {

const STKSystemLibraries kPlatform{&win::LoadLibrary, &win::GetModuleHandle, &win::FreeLibrary, &win::GetProcAddress};
const STKSystemLibraries* current = &kPlatform;

}  // namespace

const STKSystemLibraries& STKSystemLibraryTable() { return *current; }

void STKSetSystemLibraryTable(const STKSystemLibraries* table) { current = table ? table : &kPlatform; }

}  // namespace VNT
