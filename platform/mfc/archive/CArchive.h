// CArchive: the framework's binary stream over a file. Numbers are stored
// little-endian in their own width; counts, strings, classes and objects in
// the framework's tagged forms:
//   count      < 0xFFFF: 16 bits; else 0xFFFF and 32 bits; else 0xFFFF,
//              0xFFFFFFFF and 64 bits.
//   string     length < 0xFF: 8 bits; < 0xFFFE: 0xFF and 16 bits; else 0xFF,
//              0xFFFF and 32 bits; then the bytes. A wide string is marked
//              by 0xFF 0xFFFE before its length and holds UTF-16 units.
//   class      0xFFFF (new class), then schema (16 bits), name length (16
//              bits) and name; or 0x8000 | map index of a class written
//              before.
//   object     0 for null; the map index of an object written before; or
//              its class followed by what its Serialize writes.
// Indexes from 0x7FFF on are written as 0x7FFF and 32 bits (with the top
// bit for classes). Classes and objects share one map, numbered from 1.
//
// Reading never passes the end of the file (CArchiveException endOfFile)
// and checks lengths and counts against the bytes left before it
// allocates; an unknown class name fails with badClass.
#pragma once

#include "platform/mfc/base/CObject.h"
#include "platform/mfc/strings/CString.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace win {

class CFile;

class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return loading; }
    BOOL IsStoring() const { return !loading; }
    CFile* GetFile() const { return m_pFile; }

    // The schema of the object being read, once: later calls answer
    // (UINT)-1 until the next object.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT schema) { m_nObjectSchema = schema; }

    // Raw bytes. Read answers how many it read, fewer at the end.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    // Copies up to `count` of the next bytes (at most the buffer size)
    // without consuming them; answers how many there were.
    UINT Peek(void* buffer, UINT count);

    // Writes what is buffered to the file; Close does so and lets the file
    // go; Abort lets it go without writing.
    void Flush();
    void Close();
    void Abort();

    void WriteCount(std::uint64_t count);
    std::uint64_t ReadCount();

    void WriteStringLength(std::uint64_t length, BOOL wide);
    // The length that follows, and whether the string is wide.
    std::uint64_t ReadStringLength(BOOL& wide);
    // Writes a string in the wide form (UTF-16), as wide-text programs do.
    void WriteWideString(const CString& text);

    void WriteObject(const CObject* object);
    // An object of the class (or a class derived from it) or null.
    CObject* ReadObject(const CRuntimeClass* requested);
    void WriteClass(const CRuntimeClass* cls);
    // With `objectTag`, a reference to an object answers null and leaves
    // its map index there; without one it fails with badIndex.
    CRuntimeClass* ReadClass(const CRuntimeClass* requested = nullptr, UINT* schema = nullptr,
                             DWORD* objectTag = nullptr);
    void SerializeClass(const CRuntimeClass* cls);
    // Enters an object in the map as writing or reading it would, so that
    // later references to it resolve.
    void MapObject(const CObject* object);

    // Bytes between the reading position and the end of the file; fails
    // with endOfFile when fewer than `bytes` are left.
    std::uint64_t BytesLeft() const;
    void RequireBytes(std::uint64_t bytes) const;

    CArchive& operator<<(BYTE v);
    CArchive& operator<<(char v) { return *this << static_cast<BYTE>(v); }
    CArchive& operator<<(WORD v);
    CArchive& operator<<(short v) { return *this << static_cast<WORD>(v); }
    CArchive& operator<<(DWORD v);
    CArchive& operator<<(LONG v) { return *this << static_cast<DWORD>(v); }
    CArchive& operator<<(std::uint64_t v);
    CArchive& operator<<(std::int64_t v) { return *this << static_cast<std::uint64_t>(v); }
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(const CObject* object) {
        WriteObject(object);
        return *this;
    }

    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(char& v);
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(short& v);
    CArchive& operator>>(DWORD& v);
    CArchive& operator>>(LONG& v);
    CArchive& operator>>(std::uint64_t& v);
    CArchive& operator>>(std::int64_t& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(CObject*& object) {
        object = ReadObject(nullptr);
        return *this;
    }

    CString m_strFileName;

private:
    void readExact(void* buffer, UINT count);
    void requireStoring() const;
    void requireLoading() const;
    void fill();
    void writeMapIndex(DWORD index, bool isClass);
    void addToLoadMap(void* entry, bool isClass);
    DWORD nextMapIndex();

    CFile* m_pFile;
    bool loading;
    UINT mode;
    std::vector<BYTE> buffer;
    std::size_t bufferAt = 0;   // next byte to read
    std::size_t bufferEnd = 0;  // bytes held (loading) or waiting (storing)
    UINT m_nObjectSchema = static_cast<UINT>(-1);

    struct LoadEntry {
        void* pointer;
        bool isClass;
    };
    std::unordered_map<const void*, DWORD> storeMap;
    std::vector<LoadEntry> loadMap;
    std::unordered_map<const CRuntimeClass*, UINT> loadedSchemas;
    DWORD mapCount = 1;
};

CArchive& operator<<(CArchive& ar, const CString& text);
CArchive& operator>>(CArchive& ar, CString& text);

}  // namespace win
