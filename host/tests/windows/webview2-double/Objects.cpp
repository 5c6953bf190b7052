// What every object of the double shares: IUnknown over a C vtable, and the handler lists of
// the events the view raises.
#include "Double.h"

namespace webview2_double {

HRESULT STDMETHODCALLTYPE query(void* p, REFIID riid, void** out) {
  auto* object = self<Object>(p);
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(riid, IID_IUnknown)) {
    *out = object;
  } else {
    for (const IID* iid : object->iids) {
      if (IsEqualIID(riid, *iid)) *out = object;
    }
  }
  if (*out == nullptr) {
    // Only what a script can make the double lack is worth a line.
    if (IsEqualIID(riid, IID_ICoreWebView2_19)) {
      note(std::string("no interface ICoreWebView2_19 on ") + object->name);
    }
    return E_NOINTERFACE;
  }
  ++object->refs;
  return S_OK;
}
ULONG STDMETHODCALLTYPE add_ref(void* p) { return static_cast<ULONG>(++self<Object>(p)->refs); }
// The double keeps its objects until the process ends: nothing it hands out dangles. A release
// of a reference the shell does not hold would free the runtime's object under someone else.
ULONG STDMETHODCALLTYPE release(void* p) {
  auto* object = self<Object>(p);
  if (object->refs <= 0) {
    fail(std::string(object->name) + " released once more than it was referenced");
    return 0;
  }
  return static_cast<ULONG>(--object->refs);
}

namespace {
INT64 next_token = 1;
}  // namespace

HRESULT add_handler(Event& event, IUnknown* handler, EventRegistrationToken* token) {
  if (handler == nullptr || token == nullptr) return E_POINTER;
  handler->lpVtbl->AddRef(handler);
  token->value = next_token++;
  event.handlers[token->value] = handler;
  note(std::string("handler added ") + event.name);
  return S_OK;
}

HRESULT remove_handler(Event& event, EventRegistrationToken token) {
  auto found = event.handlers.find(token.value);
  if (found == event.handlers.end()) return S_OK;  // removing twice is allowed
  found->second->lpVtbl->Release(found->second);
  event.handlers.erase(found);
  note(std::string("handler removed ") + event.name);
  return S_OK;
}

}  // namespace webview2_double
