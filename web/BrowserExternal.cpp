/*
 * Runs a page's calls on its external object against IDispatch objects and turns the answers into
 * values the page can hold. A call goes through a fixed sequence: external object present, address
 * trusted, site updated, handle and member resolved, arguments converted, Invoke, answer
 * converted. An object in an answer is stored in handles_, and the page gets a number it can send
 * back as a call target or an argument. handles_, root_ and site_ hold references of their own.
 * newPage has to run when the page changes, because it ends the old handles and the old site.
 */
#include "web/BrowserExternal.h"

#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "web/BrowserNavigation.h"
#include "web/TrustPolicy.h"

#include <cmath>
#include <cstdio>

namespace VNT {

namespace {

std::string browserHresultText(win::HRESULT hr) {
    // The longest text is "0x" and eight digits, so 32 bytes leave room. The cast makes a negative
    // code print as its bit pattern, for example 0x80020005 for DISP_E_TYPEMISMATCH.
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

// A bridge value as a call argument; false for a handle the page does not
// hold and for a list.
bool browserArgument(const web::BridgeValue& v, const std::vector<win::IDispatch*>& handles, win::IDispatch* root,
                     win::VARIANT* out) {
    win::VariantInit(out);
    switch (v.type) {
    case web::BridgeValue::Type::Null: out->vt = win::VT_NULL; return true;
    case web::BridgeValue::Type::Boolean:
        out->vt = win::VT_BOOL;
        out->boolVal = v.boolean ? win::VARIANT_TRUE : win::VARIANT_FALSE;
        return true;
    case web::BridgeValue::Type::Number:
        // Whole numbers in the 32-bit range go as VT_I4: 3.0 becomes the integer 3, while 2.5 and
        // 2147483648.0 stay VT_R8. NaN fails the first comparison and infinity fails the range, so
        // the cast to LONG never sees either.
        if (v.number == std::floor(v.number) && v.number >= -2147483648.0 && v.number <= 2147483647.0) {
            out->vt = win::VT_I4;
            out->lVal = static_cast<win::LONG>(v.number);
        } else {
            out->vt = win::VT_R8;
            out->dblVal = v.number;
        }
        return true;
    case web::BridgeValue::Type::String:
        out->vt = win::VT_BSTR;
        out->bstrVal = win::SysAllocStringUtf8(v.text);
        return true;
    case web::BridgeValue::Type::Handle: {
        // Handles count from 1 and the vector from 0: with two objects held, handle 2 is
        // handles[1] and handle 3 gives null. Handle 0 also gives null when there is no root.
        win::IDispatch* object = v.handle == 0 ? root : v.handle <= handles.size() ? handles[v.handle - 1] : nullptr;
        if (!object)
            return false;
        // The VARIANT owns this reference; the VariantClear in call() gives it back after the
        // Invoke.
        object->AddRef();
        out->vt = win::VT_DISPATCH;
        out->punkVal = object;
        return true;
    }
    case web::BridgeValue::Type::Array:
        // Lists come only in answers; a page's call never carries one
        // (the message reader makes none), and one would be a mismatch.
        return false;
    }
    return false;
}

}  // namespace

CBrowserExternalBridge::~CBrowserExternalBridge() {
    newPage();
    if (root_)
        root_->Release();
}

void CBrowserExternalBridge::setExternal(win::IDispatch* external) {
    // The new reference is taken before the old one is dropped, so setting the object already held
    // cannot destroy it in between.
    if (external)
        external->AddRef();
    if (root_)
        root_->Release();
    root_ = external;
}

void CBrowserExternalBridge::newPage() {
    for (win::IDispatch* d : handles_)
        d->Release();
    // Clearing the list restarts the numbering, so the next object handed out is handle 1 again.
    handles_.clear();
    // A new page gets a site of its own; objects still held elsewhere keep
    // the old page's address.
    if (site_)
        site_->Release();
    site_ = nullptr;
}

// Converts by the VARIANT's type and calls itself for list elements, with depth counting the
// nesting. *result is set only on success. The caller keeps ownership of the answer and clears it
// afterwards.
bool CBrowserExternalBridge::answerValue(const win::VARIANT& answer, const std::string& member, int depth,
                                         web::BridgeValue* result, std::string* error) {
    switch (answer.vt) {
    case win::VT_EMPTY:
    case win::VT_NULL: *result = web::BridgeValue::null(); return true;
    case win::VT_BOOL: *result = web::BridgeValue::of(answer.boolVal != win::VARIANT_FALSE); return true;
    case win::VT_I2: *result = web::BridgeValue::of(static_cast<double>(answer.iVal)); return true;
    case win::VT_I4:
    case win::VT_INT: *result = web::BridgeValue::of(static_cast<double>(answer.lVal)); return true;
    case win::VT_UI4:
    case win::VT_UINT: *result = web::BridgeValue::of(static_cast<double>(answer.ulVal)); return true;
    case win::VT_R4: *result = web::BridgeValue::of(static_cast<double>(answer.fltVal)); return true;
    case win::VT_R8: *result = web::BridgeValue::of(answer.dblVal); return true;
    case win::VT_BSTR: *result = web::BridgeValue::of(win::Utf8FromBstr(answer.bstrVal)); return true;
    case win::VT_DISPATCH: {
        auto* object = static_cast<win::IDispatch*>(answer.punkVal);
        // A VT_DISPATCH with no object becomes the page's null and uses up no handle.
        if (!object) {
            *result = web::BridgeValue::null();
            return true;
        }
        // Checked before the push: with 1023 objects held one more fits and becomes handle 1024,
        // the last one.
        if (handles_.size() >= kBrowserExternalHandlesMax) {
            *error = "this page holds too many objects";
            return false;
        }
        if (!hostOnPage(object)) {
            *error = member + " answered an object this page may not script";
            return false;
        }
        // The caller clears the answer, which drops its reference, so the list needs one of its
        // own. An object answered twice is listed twice, under two handles.
        object->AddRef();
        handles_.push_back(object);
        *result = web::BridgeValue::objectHandle(static_cast<std::uint32_t>(handles_.size()));
        return true;
    }
    case win::VT_ARRAY | win::VT_VARIANT: {
        // A list (a script's results): a JavaScript array of its elements.
        win::LONG low = 0, high = -1;
        // An empty array has an upper bound below its lower one and gives an empty list. Otherwise
        // high - low is the element count less one, so ">=" lets through exactly kBridgeListMax
        // elements and refuses one more.
        if (depth >= web::kBridgeListDepthMax || !answer.parray ||
            win::FAILED(win::SafeArrayGetLBound(answer.parray, 1, &low)) ||
            win::FAILED(win::SafeArrayGetUBound(answer.parray, 1, &high)) ||
            (high >= low && static_cast<std::size_t>(high - low) >= web::kBridgeListMax)) {
            *error = member + " answered a list a page cannot take";
            return false;
        }
        std::vector<web::BridgeValue> items;
        for (win::LONG i = low; i <= high; ++i) {
            win::VARIANT element;
            win::VariantInit(&element);
            web::BridgeValue item;
            const bool got = win::SUCCEEDED(win::SafeArrayGetElement(answer.parray, &i, &element)) &&
                             answerValue(element, member, depth + 1, &item, error);
            // SafeArrayGetElement hands out a copy, which is released here whether or not it
            // converted. An object among the elements lives on through the reference handles_
            // took.
            win::VariantClear(&element);
            if (!got) {
                // A nested failure has already given its own reason; the general text covers an
                // element that could not be read.
                if (error->empty())
                    *error = member + " answered a list a page cannot take";
                return false;
            }
            items.push_back(std::move(item));
        }
        *result = web::BridgeValue::list(std::move(items));
        return true;
    }
    default: *error = member + " answered a value a page cannot take"; return false;
    }
}

// Called before an object enters handles_, so a refusal leaves the page without a handle to it.
// With no site_, as for the program's own pages, nothing is asked of the object.
bool CBrowserExternalBridge::hostOnPage(win::IDispatch* object) {
    if (!site_)
        return true;
    void* answered = nullptr;
    // The site is set before the safety options are requested, so the object can already know its
    // page when it answers. An object without this interface simply skips the step.
    if (win::SUCCEEDED(object->QueryInterface(win::IID_IObjectWithSite, &answered)) && answered) {
        auto* sited = static_cast<win::IObjectWithSite*>(answered);
        sited->SetSite(site_);
        sited->Release();
    }
    answered = nullptr;
    if (win::FAILED(object->QueryInterface(win::IID_IObjectSafety, &answered)) || !answered)
        return true;
    auto* safety = static_cast<win::IObjectSafety*>(answered);
    // The first flag argument says which option is to change and the second gives its new value,
    // so this switches that single option on. An object without IObjectSafety was accepted above.
    const win::HRESULT safe = safety->SetInterfaceSafetyOptions(
        win::IID_IDispatch, win::INTERFACESAFE_FOR_UNTRUSTED_CALLER, win::INTERFACESAFE_FOR_UNTRUSTED_CALLER);
    safety->Release();
    return win::SUCCEEDED(safe);
}

bool CBrowserExternalBridge::call(const web::BridgeCall& call, const std::string& pageUri, web::BridgeValue* result,
                                  std::string* error) {
    if (!root_) {
        *error = "this page has no external object";
        return false;
    }
    // The page's own address decides, at the time of every call.
    const bool ownPage = isProgramResourceUrl(pageUri);
    if (!ownPage && win::FAILED(CheckSiteTrust(pageUri, UrlZone(pageUri)))) {
        *error = "Untrusted Site: " + pageUri;
        return false;
    }
    // The site of the objects this page is given follows the page.
    if (ownPage) {
        if (site_)
            site_->Release();
        site_ = nullptr;
    } else if (site_) {
        // Objects handed out earlier hold this same site, so updating it in place gives them the
        // current address too.
        site_->setUrl(pageUri);
    } else {
        site_ = PageSite::create(pageUri);
    }
    win::IDispatch* target = call.handle == 0                 ? root_
                             : call.handle <= handles_.size() ? handles_[call.handle - 1]
                                                              : nullptr;
    if (!target) {
        *error = "no such object";
        return false;
    }
    if (call.kind == web::BridgeCall::Kind::Put) {
        *error = "properties cannot be set from a page";
        return false;
    }
    win::DISPID id = 0;
    if (win::FAILED(target->GetIDsOfNames(call.member, &id))) {
        *error = "no member " + call.member;
        return false;
    }
    std::vector<win::VARIANT> args(call.args.size());
    bool argsOk = true;
    // Counts the arguments converted so far, so the cleanup touches exactly those. If the third of
    // four fails, made is 2 and two are cleared; the failed one holds no reference.
    std::size_t made = 0;
    for (; made < call.args.size(); ++made)
        if (!browserArgument(call.args[made], handles_, root_, &args[made])) {
            argsOk = false;
            break;
        }
    win::VARIANT answer;
    win::VariantInit(&answer);
    // Starts as a failure, so that when an argument is refused and Invoke is skipped, control
    // still reaches the error branch below.
    win::HRESULT hr = win::DISP_E_TYPEMISMATCH;
    win::EXCEPINFO exception;
    if (argsOk) {
        win::DISPPARAMS params{args.empty() ? nullptr : args.data(), static_cast<win::UINT>(args.size())};
        const win::WORD flags =
            call.kind == web::BridgeCall::Kind::Get ? win::DISPATCH_PROPERTYGET : win::DISPATCH_METHOD;
        win::UINT argError = 0;
        hr = target->Invoke(id, flags, &params, &answer, &exception, &argError);
    }
    for (std::size_t i = 0; i < made; ++i)
        win::VariantClear(&args[i]);
    if (win::FAILED(hr)) {
        // The error text goes from the most specific cause to the least: a refused argument, then
        // the object's own description, then the bare code.
        win::VariantClear(&answer);
        if (!argsOk)
            *error = "an argument is no object of this page";
        else if (!exception.bstrDescription.empty())
            *error = exception.bstrDescription;
        else
            *error = call.member + " failed: " + browserHresultText(hr);
        return false;
    }
    // Conversion comes before the clear, because the answer's reference is what keeps a returned
    // object alive until handles_ has its own.
    const bool ok = answerValue(answer, call.member, 0, result, error);
    win::VariantClear(&answer);
    return ok;
}

}  // namespace VNT
