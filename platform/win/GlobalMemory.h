// Movable global memory blocks in the shape of GlobalAlloc and its
// companions: the form in which data travels to and from the clipboard.
// A handle is an opaque number, never a pointer; a freed or unknown handle
// is refused by every call.
#pragma once

#include "platform/win/WinBase.h"

#include <cstddef>

namespace win {

using HGLOBAL = void*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = GMEM_SHARE;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
// What GlobalFlags answers for a handle that is not a live block.
constexpr UINT GMEM_INVALID_HANDLE = 0x8000;
// Blocks larger than this are refused.
constexpr std::size_t kLargestGlobalBlock = std::size_t(1) << 28;

// A new block of `bytes` bytes, always zeroed, so that no stale bytes pass
// between users; null when it is larger than kLargestGlobalBlock or the
// memory cannot be had.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);

// The block's memory, counting one more lock; null for a bad handle.
void* GlobalLock(HGLOBAL block);

// Counts one lock less; TRUE while the block is still locked.
BOOL GlobalUnlock(HGLOBAL block);

// The block's size in bytes; 0 for a bad handle.
std::size_t GlobalSize(HGLOBAL block);

// The block's lock count; GMEM_INVALID_HANDLE for a bad handle.
UINT GlobalFlags(HGLOBAL block);

// Frees the block: null on success, the handle itself when it was bad.
HGLOBAL GlobalFree(HGLOBAL block);

}  // namespace win
