// The WebView2 runtime double's runtime part (yanhai-webview2-double.dll), for tests only.
//
// It implements, over the pinned SDK's C interface declarations, the objects yanhai.exe uses:
// the environment, the controller, the view, its settings and the event arguments. It is as
// unkind as the runtime may be by WebView2.idl, and each rule below quotes the sentence it
// models. Every other method answers E_NOTIMPL and is noted.
//
// Rules:
// - Completions and events never run inside the call that causes them: they are posted to the
//   UI thread ("This method runs asynchronously", of every method with a completion handler).
// - An added script is ready only when its completion has run, later than a navigation asked for
//   meanwhile: "This method runs asynchronously, and you must wait for the completion handler to
//   finish before the injected script is ready to run." A document made before then has no glue.
// - Creation completions reach the shell through code of the loader DLL (Loader.cpp).
// - "The WebView2 environment and all other WebView2 objects are single threaded": a call from
//   another thread is refused with RPC_E_WRONG_THREAD and fails the script.
// - Close: "the WebView releases the associated references to any associated event handlers
//   when `Close` is run"; "After running `Close`, most methods will fail and event handlers stop
//   running." A Release below zero fails the script.
// - IsVisible FALSE hides the page: "There are CPU and memory benefits when the page is hidden.
//   For instance, Chromium has code that throttles activities on the page like animations".
//   Bounds are noted as they are put, 0 x 0 included: the page lays out at that size.
// - ProcessFailed, every kind the shell may meet: BROWSER_PROCESS_EXITED ("The app has to
//   recreate a new WebView to recover"), RENDER_PROCESS_EXITED ("A new render process is
//   created automatically and navigated to an error page"), RENDER_PROCESS_UNRESPONSIVE ("will
//   continue to be raised every few seconds until the renderer process has become responsive
//   again"), each with a reason of ICoreWebView2ProcessFailedEventArgs2 (LAUNCH_FAILED: "The
//   process failed to launch"; OUT_OF_MEMORY) that may come again after every recovery.
// - NavigationCompleted "runs when the WebView has completely loaded (concurrently when
//   `body.onload` runs)": after the document and its content, never before.
// - Zoom: with IsZoomControlEnabled TRUE (its default) Ctrl+mouse wheel zooms the view itself
//   ("When disabled, the user is not able to zoom using Ctrl++, Ctrl+-, or Ctrl+mouse wheel");
//   only when it is off does the page get the wheel.
// - The context menu: "If the host doesn't handle the event, WebView will display the default
//   context menu", which holds "saveAs", "print" and the like.
// - The first frame before any DefaultBackgroundColor put takes effect is white, unless
//   WEBVIEW2_DEFAULT_BACKGROUND_COLOR is set: "setting the color by API can still leave the app
//   with a white flicker ... Setting the color via environment variable solves this issue."
//
// The double's files: Objects.cpp (IUnknown and the events' handler lists), Arguments.cpp (the
// events' argument objects), View.cpp (the environment, the controller, the view and its
// settings), Events.cpp (what the runtime does on its own: navigations, resource requests,
// messages, process failures), Script.cpp (the script that plays the page), Transcript.cpp (what
// the shell did). This one: text, the UI thread's queue, the start and the DLL's exports.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Double.h"

namespace webview2_double {

// ---- text --------------------------------------------------------------------------------------

std::string narrow(const wchar_t* text) {
  return text == nullptr ? std::string() : yanhai::win::narrow(text);
}

LPWSTR co_string(const std::string& text) {
  std::wstring wide = widen(text);
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(wchar_t)));
  std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  return out;
}

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool wildcard_match(const char* pattern, const char* text) {
  if (*pattern == 0) return *text == 0;
  if (*pattern == '*') {
    for (const char* t = text;; ++t) {
      if (wildcard_match(pattern + 1, t)) return true;
      if (*t == 0) return false;
    }
  }
  if (*text == 0) return false;
  if (*pattern == '?' || *pattern == *text) return wildcard_match(pattern + 1, text + 1);
  return false;
}

std::string origin_of(const std::string& uri) {
  std::size_t scheme = uri.find("://");
  if (scheme == std::string::npos) return uri;
  std::size_t end = uri.find('/', scheme + 3);
  return end == std::string::npos ? uri : uri.substr(0, end);
}

std::string random_token() {
  static unsigned state = GetTickCount() ^ GetCurrentProcessId();
  std::string out;
  for (int i = 0; i < 32; ++i) {
    state = state * 1103515245u + 12345u;
    out.push_back("0123456789abcdef"[(state >> 16) & 15]);
  }
  return out;
}

// ---- the double's state and the UI thread's queue ----------------------------------------------

State state;

namespace {

constexpr UINT kRunTasks = WM_APP + 7;
constexpr UINT_PTR kScriptTimer = 1;
HWND queue_window = nullptr;
std::vector<std::function<void()>> tasks;
std::vector<std::pair<ULONGLONG, std::function<void()>>> timed;
DWORD ui_thread = 0;

}  // namespace

void later(std::function<void()> task) {
  tasks.push_back(std::move(task));
  PostMessageW(queue_window, kRunTasks, 0, 0);
}

void later_after(ULONGLONG ms, std::function<void()> task) {
  timed.emplace_back(GetTickCount64() + ms, std::move(task));
}

bool on_ui_thread(const char* what) {
  if (GetCurrentThreadId() == ui_thread) return true;
  fail(std::string(what) + " called off the UI thread");
  return false;
}

namespace {

void run_due_tasks() {
  const ULONGLONG now = GetTickCount64();
  std::vector<std::function<void()>> due;
  for (auto at = timed.begin(); at != timed.end();) {
    if (at->first <= now) {
      due.push_back(std::move(at->second));
      at = timed.erase(at);
    } else {
      ++at;
    }
  }
  for (auto& task : due) task();
}

LRESULT CALLBACK queue_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == kRunTasks) {
    auto now = std::exchange(tasks, {});
    for (auto& task : now) task();
    return 0;
  }
  if (message == WM_TIMER && w == kScriptTimer) {
    run_due_tasks();
    advance();
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

// On the UI thread, at the shell's first call: the queue's window, the transcript, the script.
void start() {
  if (queue_window != nullptr) return;
  ui_thread = GetCurrentThreadId();
  WNDCLASSW cls{};
  cls.lpfnWndProc = &queue_procedure;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.lpszClassName = L"yanhai.webview2-double";
  RegisterClassW(&cls);
  queue_window = CreateWindowExW(0, cls.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 cls.hInstance, nullptr);
  std::string path = env("YANHAI_WEBVIEW2_TRANSCRIPT");
  if (!path.empty()) transcript.file = _wfopen(widen(path).c_str(), L"wb");
  state.out_folder = env("YANHAI_WEBVIEW2_OUT");
  std::ifstream script(std::filesystem::path(widen(env("YANHAI_WEBVIEW2_SCRIPT"))));
  for (std::string line; std::getline(script, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Directives that shape the start run before it.
    if (line == "hold-controller") {
      state.hold_controller = true;
      continue;
    }
    if (line == "old-runtime") {
      state.old_runtime = true;
      continue;
    }
    if (line == "memory-target-fails") {
      state.memory_target_fails = true;
      continue;
    }
    if (line == "render-launch-fails") {
      state.render_launch_fails = true;
      continue;
    }
    state.steps.push_back(line);
  }
  note("script of " + std::to_string(state.steps.size()) + " steps");
  state.step_started = GetTickCount64();
  SetTimer(queue_window, kScriptTimer, 10, nullptr);
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    double_browser_version(PCWSTR, LPWSTR* out) {
  start();
  note("version asked");
  *out = co_string("130.0.2849.0 (double)");
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    double_create_environment(PCWSTR, PCWSTR profile, void*,
                              ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  start();
  if (handler == nullptr) return E_POINTER;
  note("environment requested, profile " + narrow(profile));
  // The browser process reads the variable from the environment it inherits.
  wchar_t colour[32];
  DWORD length = GetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", colour, 32);
  if (length > 0 && length < 32) {
    first_frame = "#" + narrow(colour);
    note("WEBVIEW2_DEFAULT_BACKGROUND_COLOR=" + narrow(colour));
  }
  Environment* environment = new_environment();
  state.environment = environment;
  handler->lpVtbl->AddRef(handler);
  later([environment, handler] {
    handler->lpVtbl->Invoke(handler, S_OK,
                            reinterpret_cast<ICoreWebView2Environment*>(environment));
    handler->lpVtbl->Release(handler);
  });
  return S_OK;
}

// The shell freed the loader, whose code the runtime may still call.
extern "C" __declspec(dllexport) void double_loader_unloaded() { note("loader freed"); }

}  // namespace webview2_double
