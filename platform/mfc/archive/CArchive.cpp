/*
 * Stores and loads numbers, strings and object graphs through one buffer over a CFile, in the
 * direction fixed at construction. Values pass through Write or readExact, so byte order and
 * end-of-file checks sit in few places. Classes and objects share one run of indexes: the first
 * mention is written in full and later ones as an index, and loading must assign the indexes in
 * the same order as storing. When storing, bytes reach the file only on Flush, on Close or when
 * the buffer fills. Failed checks throw archive exceptions.
 */
#include "platform/mfc/archive/CArchive.h"

#include "platform/com/Utf16.h"
#include "platform/mfc/archive/CArchiveException.h"
#include "platform/mfc/files/CFile.h"

#include <algorithm>
#include <cstring>

namespace win {

namespace {

constexpr WORD kNullTag = 0;
// The tag word sorts what follows: 0 is a null object, 0xFFFF a class written in full, 0x7FFF an
// index too big for a word. Otherwise the top bit tells a class index from an object index.
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000u;
constexpr DWORD kMaxMapCount = 0x3FFFFFFE;

}  // namespace

CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void*) : m_pFile(file), loading(mode & load), mode(mode) {
    buffer.resize(static_cast<std::size_t>(bufferSize < 128 ? 128 : bufferSize));
    // Slot 0 stands for null, so tag 0 loads as a null object without a special case, and index 0
    // is never a class.
    loadMap.push_back({nullptr, false});
    if (file)
        m_strFileName = file->GetFilePath();
}

CArchive::~CArchive() {
    if (!m_pFile)
        return;
    // With this flag, bytes still in the buffer are dropped, not written.
    if (mode & bNoFlushOnDelete) {
        Abort();
        return;
    }
    try {
        Close();
    } catch (CException* e) {
        // An exception leaving a destructor would end the program, so a failed last flush is
        // discarded here. Callers who need to know of it must call Close themselves.
        e->Delete();
    }
}

UINT CArchive::GetObjectSchema() {
    const UINT schema = m_nObjectSchema;
    // The schema can be taken once per object: a second call gets -1 until another class is read.
    m_nObjectSchema = static_cast<UINT>(-1);
    return schema;
}

void CArchive::requireStoring() const {
    if (loading)
        AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
    if (!m_pFile)
        AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
}

void CArchive::requireLoading() const {
    if (!loading)
        AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
    if (!m_pFile)
        AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
}

void CArchive::fill() {
    bufferAt = 0;
    // Overwrites the whole buffer, so it may run only when all buffered bytes are consumed.
    // bufferEnd 0 afterwards means end of file.
    bufferEnd = m_pFile->Read(buffer.data(), static_cast<UINT>(buffer.size()));
}

UINT CArchive::Read(void* out, UINT count) {
    requireLoading();
    UINT done = 0;
    while (done < count) {
        if (bufferAt == bufferEnd) {
            fill();
            if (bufferEnd == 0)
                break;
        }
        const std::size_t n = std::min<std::size_t>(count - done, bufferEnd - bufferAt);
        std::memcpy(static_cast<BYTE*>(out) + done, buffer.data() + bufferAt, n);
        bufferAt += n;
        done += static_cast<UINT>(n);
    }
    // May be less than count at the end of the file; readExact turns that into an exception.
    return done;
}

UINT CArchive::Peek(void* out, UINT count) {
    requireLoading();
    // No more than one buffer can be peeked, since the bytes must stay there for the next Read.
    count = static_cast<UINT>(std::min<std::size_t>(count, buffer.size()));
    if (bufferEnd - bufferAt < count) {
        // Unread bytes move to the front to make room behind them. With bufferAt 100 and bufferEnd
        // 128, 28 bytes move and the file fills on from 28.
        std::memmove(buffer.data(), buffer.data() + bufferAt, bufferEnd - bufferAt);
        bufferEnd -= bufferAt;
        bufferAt = 0;
        while (bufferEnd < count) {
            const UINT n = m_pFile->Read(buffer.data() + bufferEnd, static_cast<UINT>(buffer.size() - bufferEnd));
            if (n == 0)
                break;
            bufferEnd += n;
        }
    }
    const std::size_t n = std::min<std::size_t>(count, bufferEnd - bufferAt);
    std::memcpy(out, buffer.data() + bufferAt, n);
    return static_cast<UINT>(n);
}

void CArchive::readExact(void* out, UINT count) {
    if (Read(out, count) != count)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

void CArchive::Write(const void* data, UINT count) {
    requireStoring();
    const BYTE* bytes = static_cast<const BYTE*>(data);
    while (count) {
        // A full buffer is flushed only when more bytes come, so data that exactly fills it waits
        // for the next Write, Flush or Close.
        if (bufferEnd == buffer.size())
            Flush();
        const std::size_t n = std::min<std::size_t>(count, buffer.size() - bufferEnd);
        std::memcpy(buffer.data() + bufferEnd, bytes, n);
        bufferEnd += n;
        bytes += n;
        count -= static_cast<UINT>(n);
    }
}

void CArchive::Flush() {
    if (loading || !m_pFile || bufferEnd == 0)
        return;
    const std::size_t n = bufferEnd;
    // Emptied before the write, so if the file throws, a later Flush or Close does not send the
    // same bytes again.
    bufferEnd = 0;
    m_pFile->Write(buffer.data(), static_cast<UINT>(n));
}

void CArchive::Close() {
    if (!m_pFile)
        return;
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort() {
    m_pFile = nullptr;
    bufferAt = bufferEnd = 0;
}

std::uint64_t CArchive::BytesLeft() const {
    if (!loading || !m_pFile)
        return 0;
    const std::uint64_t length = m_pFile->GetLength();
    const std::uint64_t position = m_pFile->GetPosition();
    // Bytes read ahead are already behind the file's position, so they are added back. With 412
    // unread in the buffer, position 512 and length 1000, 412 + 488 = 900 are left.
    return (bufferEnd - bufferAt) + (length > position ? length - position : 0);
}

void CArchive::RequireBytes(std::uint64_t bytes) const {
    if (bytes > BytesLeft())
        AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

// Numbers: little-endian, whatever this machine's order.

CArchive& CArchive::operator<<(BYTE v) {
    Write(&v, 1);
    return *this;
}

CArchive& CArchive::operator<<(WORD v) {
    const BYTE b[2] = {BYTE(v), BYTE(v >> 8)};
    Write(b, 2);
    return *this;
}

CArchive& CArchive::operator<<(DWORD v) {
    const BYTE b[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
    Write(b, 4);
    return *this;
}

CArchive& CArchive::operator<<(std::uint64_t v) {
    *this << static_cast<DWORD>(v);
    return *this << static_cast<DWORD>(v >> 32);
}

CArchive& CArchive::operator<<(float v) {
    DWORD bits;
    // The bit pattern is copied, not the value converted, so the float comes back exactly.
    std::memcpy(&bits, &v, 4);
    return *this << bits;
}

CArchive& CArchive::operator<<(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return *this << bits;
}

CArchive& CArchive::operator>>(BYTE& v) {
    readExact(&v, 1);
    return *this;
}

CArchive& CArchive::operator>>(char& v) {
    BYTE b;
    *this >> b;
    v = static_cast<char>(b);
    return *this;
}

CArchive& CArchive::operator>>(WORD& v) {
    BYTE b[2];
    readExact(b, 2);
    v = static_cast<WORD>(b[0] | (b[1] << 8));
    return *this;
}

CArchive& CArchive::operator>>(short& v) {
    WORD w;
    *this >> w;
    v = static_cast<short>(w);
    return *this;
}

CArchive& CArchive::operator>>(DWORD& v) {
    BYTE b[4];
    readExact(b, 4);
    v = DWORD(b[0]) | (DWORD(b[1]) << 8) | (DWORD(b[2]) << 16) | (DWORD(b[3]) << 24);
    return *this;
}

CArchive& CArchive::operator>>(LONG& v) {
    DWORD d;
    *this >> d;
    v = static_cast<LONG>(d);
    return *this;
}

CArchive& CArchive::operator>>(std::uint64_t& v) {
    // The low half comes first, matching the order in which the 64-bit store writes its two
    // DWORDs.
    DWORD lo, hi;
    *this >> lo >> hi;
    v = lo | (std::uint64_t(hi) << 32);
    return *this;
}

CArchive& CArchive::operator>>(std::int64_t& v) {
    std::uint64_t u;
    *this >> u;
    v = static_cast<std::int64_t>(u);
    return *this;
}

CArchive& CArchive::operator>>(float& v) {
    DWORD bits;
    *this >> bits;
    std::memcpy(&v, &bits, 4);
    return *this;
}

CArchive& CArchive::operator>>(double& v) {
    std::uint64_t bits;
    *this >> bits;
    std::memcpy(&v, &bits, 8);
    return *this;
}

void CArchive::WriteCount(std::uint64_t count) {
    // 0xFFFF is the sign that a longer form follows, so a count of exactly 0xFFFF needs that form
    // too. 70000 becomes FF FF, then 70 11 01 00.
    if (count < 0xFFFF) {
        *this << static_cast<WORD>(count);
        return;
    }
    *this << static_cast<WORD>(0xFFFF);
    if (count < 0xFFFFFFFFu) {
        *this << static_cast<DWORD>(count);
        return;
    }
    *this << static_cast<DWORD>(0xFFFFFFFFu) << count;
}

std::uint64_t CArchive::ReadCount() {
    WORD w;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD d;
    *this >> d;
    if (d != 0xFFFFFFFFu)
        return d;
    std::uint64_t q;
    *this >> q;
    return q;
}

void CArchive::WriteStringLength(std::uint64_t length, BOOL wide) {
    // The marker FF FE FF says that the length counts 16-bit units; the length itself follows in
    // the usual form.
    if (wide)
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFE);
    // Each form stops short of the value that announces the next: 254 is one byte, 300 is FF 2C
    // 01. The word form ends before 0xFFFE because that word is the wide marker.
    if (length < 0xFF) {
        *this << static_cast<BYTE>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    } else if (length < 0xFFFFFFFFu) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(length);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(0xFFFFFFFFu) << length;
    }
}

std::uint64_t CArchive::ReadStringLength(BOOL& wide) {
    wide = FALSE;
    BYTE b;
    *this >> b;
    if (b < 0xFF)
        return b;
    WORD w;
    *this >> w;
    if (w == 0xFFFE) {
        // The wide marker; the length follows in the same form (a second
        // marker would be damage).
        wide = TRUE;
        *this >> b;
        if (b < 0xFF)
            return b;
        *this >> w;
        if (w == 0xFFFE)
            AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
    }
    if (w < 0xFFFF)
        return w;
    DWORD d;
    *this >> d;
    if (d < 0xFFFFFFFFu)
        return d;
    std::uint64_t q;
    *this >> q;
    return q;
}

void CArchive::WriteWideString(const CString& text) {
    const std::u16string wide = Utf16FromUtf8(text.str());
    // The length is in UTF-16 units, not characters: one outside the basic plane counts as two.
    WriteStringLength(wide.size(), TRUE);
    for (char16_t c : wide)
        *this << static_cast<WORD>(c);
}

CArchive& operator<<(CArchive& ar, const CString& text) {
    ar.WriteStringLength(static_cast<std::uint64_t>(text.GetLength()), FALSE);
    ar.Write(text.GetString(), static_cast<UINT>(text.GetLength()));
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& text) {
    BOOL wide = FALSE;
    const std::uint64_t length = ar.ReadStringLength(wide);
    const std::uint64_t unit = wide ? 2 : 1;
    // Keeps the byte count within a UINT: a wide length of 0x80000000 would need 0x100000000 bytes
    // and is refused.
    if (length > UINT32_MAX / unit)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    // Checked before the allocation, so a damaged length cannot ask for gigabytes that the file
    // does not hold.
    ar.RequireBytes(length * unit);
    std::string bytes(static_cast<std::size_t>(length * unit), '\0');
    if (ar.Read(&bytes[0], static_cast<UINT>(bytes.size())) != bytes.size())
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    if (!wide) {
        text = CString(bytes);
        return ar;
    }
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    // Units are joined low byte first whatever the machine's order: 41 00 becomes 0x0041.
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<BYTE>(bytes[2 * i]) | (static_cast<BYTE>(bytes[2 * i + 1]) << 8));
    text = CString(Utf8FromUtf16(units));
    return ar;
}

DWORD CArchive::nextMapIndex() {
    if (mapCount >= kMaxMapCount)
        AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    return mapCount++;
}

void CArchive::writeMapIndex(DWORD index, bool isClass) {
    // Index 5 goes out as 0x0005 for an object and 0x8005 for a class. 0x7FFF cannot use the short
    // form: it is the big-index marker itself, and with the class bit it would read as the
    // new-class tag. As a class it becomes 0x7FFF, then 0x80007FFF.
    if (index < kBigObjectTag) {
        *this << static_cast<WORD>(isClass ? (kClassTag | index) : index);
    } else {
        *this << kBigObjectTag << static_cast<DWORD>(isClass ? (kBigClassTag | index) : index);
    }
}

void CArchive::addToLoadMap(void* entry, bool isClass) {
    // Counts first, so a full map throws before an entry is added.
    nextMapIndex();
    loadMap.push_back({entry, isClass});
}

void CArchive::WriteClass(const CRuntimeClass* cls) {
    requireStoring();
    auto found = storeMap.find(cls);
    if (found != storeMap.end()) {
        writeMapIndex(found->second, true);
        return;
    }
    *this << kNewClassTag;
    cls->Store(*this);
    // Numbered only after its description is written; ReadClass likewise adds the class once it
    // has loaded and passed the schema check.
    storeMap.emplace(cls, nextMapIndex());
}

void CArchive::WriteObject(const CObject* object) {
    requireStoring();
    if (!object) {
        *this << kNullTag;
        return;
    }
    auto found = storeMap.find(object);
    if (found != storeMap.end()) {
        writeMapIndex(found->second, false);
        return;
    }
    WriteClass(object->GetRuntimeClass());
    // The object gets its index before Serialize, so a cycle back to it writes the index instead
    // of recursing for ever. If the next index is 1, the first object makes its class 1 and itself
    // 2; another of that class writes 0x8001 and becomes 3.
    storeMap.emplace(object, nextMapIndex());
    const_cast<CObject*>(object)->Serialize(*this);
}

void CArchive::MapObject(const CObject* object) {
    // Numbers an object that is not written through WriteObject, so that later references to it
    // can use an index. Storing and loading must call this at the same point, or all later indexes
    // shift.
    if (loading) {
        addToLoadMap(const_cast<CObject*>(object), false);
    } else if (object && storeMap.find(object) == storeMap.end()) {
        storeMap.emplace(object, nextMapIndex());
    }
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, UINT* schema, DWORD* objectTag) {
    requireLoading();
    WORD tag;
    *this >> tag;
    DWORD fullTag;
    if (tag == kBigObjectTag) {
        *this >> fullTag;
    } else {
        // Widens a short tag to the big form by moving the class bit to the top: 0x8005 becomes
        // 0x80000005, while object tag 0x0005 stays 5.
        fullTag = (DWORD(tag & kClassTag) << 16) | (tag & ~kClassTag);
    }
    CRuntimeClass* cls = nullptr;
    UINT storedSchema = 0;
    if (tag == kNewClassTag) {
        cls = CRuntimeClass::Load(*this, &storedSchema);
        if (!cls)
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        const UINT own = cls->m_wSchema & ~VERSIONABLE_SCHEMA;
        const bool versionable = (cls->m_wSchema & VERSIONABLE_SCHEMA) != 0;
        // A versionable class reads its older schemas; no class reads a
        // schema newer than its own.
        if (versionable ? storedSchema > own : storedSchema != own)
            AfxThrowArchiveException(CArchiveException::badSchema, m_strFileName);
        addToLoadMap(cls, true);
        loadedSchemas[cls] = storedSchema;
    } else if (fullTag & kBigClassTag) {
        const DWORD index = fullTag & ~kBigClassTag;
        // The entry must be a class, because the map holds untyped pointers and the cast below
        // cannot tell an object from one.
        if (index == 0 || index >= loadMap.size() || !loadMap[index].isClass)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        cls = static_cast<CRuntimeClass*>(loadMap[index].pointer);
        // Only the first mention of a class carries its schema, so back references take it from
        // the table.
        storedSchema = loadedSchemas[cls];
    } else {
        // A caller that gives no place for an object tag accepts only a class here.
        if (!objectTag)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        *objectTag = fullTag;
        return nullptr;
    }
    if (requested && !cls->IsDerivedFrom(requested))
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    m_nObjectSchema = storedSchema;
    if (schema)
        *schema = storedSchema;
    return cls;
}

void CArchive::SerializeClass(const CRuntimeClass* cls) {
    if (loading)
        ReadClass(cls);
    else
        WriteClass(cls);
}

CObject* CArchive::ReadObject(const CRuntimeClass* requested) {
    UINT schema = 0;
    DWORD objectTag = 0;
    CRuntimeClass* cls = ReadClass(requested, &schema, &objectTag);
    if (!cls) {
        // Tag 0 passes and returns the null in slot 0. A class slot is refused, since its pointer
        // is no CObject.
        if (objectTag >= loadMap.size() || loadMap[objectTag].isClass)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        CObject* object = static_cast<CObject*>(loadMap[objectTag].pointer);
        if (object && requested && !object->IsKindOf(requested))
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        return object;
    }
    CObject* object = cls->CreateObject();
    if (!object)
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    const std::size_t slot = loadMap.size();
    try {
        // Entered before Serialize, as in WriteObject, so that references from inside the object
        // to itself resolve. Such a reference sees an object only partly loaded.
        addToLoadMap(object, false);
        m_nObjectSchema = schema;
        object->Serialize(*this);
    } catch (...) {
        // The object never reached its owner: it goes, and a later
        // reference to its slot finds null.
        if (slot < loadMap.size())
            loadMap[slot].pointer = nullptr;
        delete object;
        throw;
    }
    return object;
}

}  // namespace win
