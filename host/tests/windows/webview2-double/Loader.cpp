// The double's WebView2Loader.dll: the two functions yanhai.exe asks the loader for, handed to
// the double's runtime part, which stays loaded as the real runtime's client does.
//
// Rule: code that the runtime calls back lives in the loader. The real loader is an in-process
// module that makes COM objects of its own (it wraps the completion handlers it is given and
// counts them as its module's objects), and nothing in WebView2.idl lets a program free the
// loader while the runtime can still call one of them. So every completion handler of an
// environment or a controller creation reaches the shell through a relay whose code is here: a
// program that frees this DLL while a creation is pending crashes when the creation completes,
// as it would on Windows.
#include <windows.h>

#include <atomic>

namespace {

using BrowserVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);
using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, void*, void*);
using Unloaded = void (*)();

HMODULE runtime() {
  static HMODULE module = LoadLibraryW(L"yanhai-webview2-double.dll");
  return module;
}

template <typename F>
F find(const char* name) {
  HMODULE module = runtime();
  return module == nullptr
             ? nullptr
             : reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A relay: a one-method completion handler (IUnknown's three, then Invoke(HRESULT, IUnknown*))
// that hands the call on to the shell's handler of the same interface.
struct Relay;
struct RelayVtbl {
  HRESULT(STDMETHODCALLTYPE* QueryInterface)(Relay*, REFIID, void**);
  ULONG(STDMETHODCALLTYPE* AddRef)(Relay*);
  ULONG(STDMETHODCALLTYPE* Release)(Relay*);
  HRESULT(STDMETHODCALLTYPE* Invoke)(Relay*, HRESULT, IUnknown*);
};
struct Target {
  const struct {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(Target*, REFIID, void**);
    ULONG(STDMETHODCALLTYPE* AddRef)(Target*);
    ULONG(STDMETHODCALLTYPE* Release)(Target*);
    HRESULT(STDMETHODCALLTYPE* Invoke)(Target*, HRESULT, IUnknown*);
  } * vtbl;
};
struct Relay {
  const RelayVtbl* vtbl;
  std::atomic<ULONG> refs;
  Target* target;
};

HRESULT STDMETHODCALLTYPE relay_query(Relay* self, REFIID, void** out) {
  // The runtime asks nothing of a handler but Invoke.
  *out = self;
  self->refs++;
  return S_OK;
}
ULONG STDMETHODCALLTYPE relay_add_ref(Relay* self) { return ++self->refs; }
ULONG STDMETHODCALLTYPE relay_release(Relay* self) {
  ULONG left = --self->refs;
  if (left == 0) {
    self->target->vtbl->Release(self->target);
    delete self;
  }
  return left;
}
HRESULT STDMETHODCALLTYPE relay_invoke(Relay* self, HRESULT result, IUnknown* made) {
  return self->target->vtbl->Invoke(self->target, result, made);
}
const RelayVtbl relay_vtbl{&relay_query, &relay_add_ref, &relay_release, &relay_invoke};

}  // namespace

// The runtime part wraps every creation's handler here, while the loader is still loaded.
extern "C" __declspec(dllexport) void* double_relay(void* handler) {
  auto* target = static_cast<Target*>(handler);
  target->vtbl->AddRef(target);
  return new Relay{&relay_vtbl, 1, target};
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    GetAvailableCoreWebView2BrowserVersionString(PCWSTR folder, LPWSTR* version) {
  auto f = find<BrowserVersion>("double_browser_version");
  return f == nullptr ? E_FAIL : f(folder, version);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    CreateCoreWebView2EnvironmentWithOptions(PCWSTR folder, PCWSTR profile, void* options,
                                             void* handler) {
  auto f = find<CreateEnvironment>("double_create_environment");
  if (f == nullptr) return E_FAIL;
  if (handler == nullptr) return E_POINTER;
  void* relay = double_relay(handler);
  HRESULT result = f(folder, profile, options, relay);
  reinterpret_cast<Relay*>(relay)->vtbl->Release(reinterpret_cast<Relay*>(relay));
  return result;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // reserved is null when FreeLibrary unloads us, not the process ending.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    HMODULE module = GetModuleHandleW(L"yanhai-webview2-double.dll");
    if (module != nullptr) {
      auto f = reinterpret_cast<Unloaded>(
          reinterpret_cast<void*>(GetProcAddress(module, "double_loader_unloaded")));
      if (f != nullptr) f();
    }
  }
  return TRUE;
}
