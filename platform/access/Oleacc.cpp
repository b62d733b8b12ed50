/*
 * Passes accessible objects from a window to whoever asks for them, as numbers that fit a message
 * result. A window answers WM_GETOBJECT with a number from LresultFromObject, which parks the
 * object in a shared table; ObjectFromLresult trades that number for the object, once.
 * AccessibleObjectFromWindow does the asking and the trade in one call, and installOleacc offers
 * the three entry points under the library's name.
 */
#include "platform/access/Oleacc.h"

#include "platform/window/Messaging.h"
#include "platform/window/Modules.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <cstring>
#include <map>

namespace a11y {

using namespace win;

namespace {

// Objects handed out by LresultFromObject and not yet taken, by number.
// Numbers are positive (a window's answer of zero or less means "none") and
// are never reused while an object waits under them.
struct Waiting {
    // Each entry owns one reference, taken by QueryInterface in LresultFromObject and released in
    // ObjectFromLresult.
    std::map<LRESULT, IUnknown*> objects;
    LRESULT next = 1;
};

Waiting& waiting() {
    static Waiting* all = new Waiting;
    return *all;
}

template <class F>
FARPROC entry(F* f) {
    return reinterpret_cast<FARPROC>(f);
}

FARPROC lookup(const char* name) {
    static const struct {
        const char* name;
        FARPROC proc;
    } kEntries[] = {
        {"LresultFromObject", entry(&LresultFromObject)},
        {"ObjectFromLresult", entry(&ObjectFromLresult)},
        {"AccessibleObjectFromWindow", entry(&AccessibleObjectFromWindow)},
    };
    for (const auto& e : kEntries)
        if (std::strcmp(e.name, name) == 0)
            return e.proc;
    return nullptr;
}

void onLoad() {}

}  // namespace

void installOleacc() { addSystemLibrary("OLEACC", &onLoad, &lookup); }

LRESULT LresultFromObject(const IID& iid, WPARAM, IUnknown* object) {
    if (!object)
        return E_INVALIDARG;
    void* face = nullptr;
    if (FAILED(object->QueryInterface(iid, &face)) || !face)
        return E_NOINTERFACE;
    Waiting& w = waiting();
    // Skips numbers still in use after a wrap: past 0x7FFFFFFF counting starts again at 1, so a
    // number is never zero or negative.
    while (w.objects.count(w.next))
        w.next = w.next >= 0x7FFFFFFF ? 1 : w.next + 1;
    const LRESULT number = w.next;
    w.next = w.next >= 0x7FFFFFFF ? 1 : w.next + 1;
    w.objects[number] = static_cast<IUnknown*>(face);
    return number;
}

HRESULT ObjectFromLresult(LRESULT result, const IID& iid, WPARAM, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    Waiting& w = waiting();
    const auto found = w.objects.find(result);
    if (result <= 0 || found == w.objects.end())
        return E_INVALIDARG;
    IUnknown* kept = found->second;
    // The number is spent from here on, even if the QueryInterface below fails; a second try with
    // it gets E_INVALIDARG.
    w.objects.erase(found);
    const HRESULT hr = kept->QueryInterface(iid, object);
    // Released only after QueryInterface has given the caller a reference of its own, or the
    // object could be destroyed in between.
    kept->Release();
    return hr;
}

HRESULT AccessibleObjectFromWindow(HWND hwnd, DWORD objectId, const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsWindow(hwnd))
        return E_FAIL;
    // The cast through LONG keeps the sign of the object id: OBJID_CLIENT, 0xFFFFFFFC, arrives as
    // -4 and not as 4294967292 where LPARAM has 64 bits.
    const LRESULT answer = SendMessage(hwnd, WM_GETOBJECT, 0, static_cast<LPARAM>(static_cast<LONG>(objectId)));
    return answer > 0 ? ObjectFromLresult(answer, iid, 0, object) : E_FAIL;
}

// The caller owns the returned reference and has to release it; null covers every kind of failure.
IAccessible* accessibleObjectOfWindow(HWND hwnd, long objectId) {
    void* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(objectId), IID_IAccessible, &object)))
        return nullptr;
    return static_cast<IAccessible*>(object);
}

}  // namespace a11y
