// The double's WebView2Loader.dll: the two functions yanhai.exe asks the loader for, handed to
// the double's runtime part, which stays loaded as the real runtime's client does. When the shell
// frees this loader, the runtime part notes which of its objects the shell still holds.
#include <windows.h>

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

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    GetAvailableCoreWebView2BrowserVersionString(PCWSTR folder, LPWSTR* version) {
  auto f = find<BrowserVersion>("double_browser_version");
  return f == nullptr ? E_FAIL : f(folder, version);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    CreateCoreWebView2EnvironmentWithOptions(PCWSTR folder, PCWSTR profile, void* options,
                                             void* handler) {
  auto f = find<CreateEnvironment>("double_create_environment");
  return f == nullptr ? E_FAIL : f(folder, profile, options, handler);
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
