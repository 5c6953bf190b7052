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
// No script engine runs here. A script (YANHAI_WEBVIEW2_SCRIPT, one step per line) plays the
// page: it posts what the page's glue would post and loads what the page would load; the double
// writes what the shell did to a transcript (YANHAI_WEBVIEW2_TRANSCRIPT) and checks the
// script's expectations against it. Steps:
//   expect TEXT             wait until a later transcript line contains TEXT
//   absent TEXT             no transcript line so far contains TEXT
//   wait MS                 let time pass
//   hold-controller         controller creation completes only when the parent window goes
//   click TEXT              the user presses the window's button labelled TEXT
//   panel TEXT              wait until the window's own controls show TEXT ("panel: A | B")
//   count-lines LINE N      exactly N transcript lines so far are LINE
//   ctrl-wheel              the user turns the mouse wheel up with Ctrl held, over the page
//   context-menu WHERE      the user asks for the context menu: page (a selection), field, blank
//   unresponsive N          the page's process hangs: N UNRESPONSIVE failures, 300 ms apart
//   get PATH [NAME]         the page loads PATH (or a full address); body saved as NAME
//   post WIRE               the glue posts a wire message, from the current document
//   post-from URI WIRE      the same, the message's source being URI
//   post-bare TEXT          a script without the glue posts TEXT (a subframe, say)
//   drop PATH               files dropped on the page: the glue's drop message with the files
//   navigate URI            the page navigates (a link); reload: the user reloads
//   new-window URI          the page asks for a new window
//   process-failed KIND [REASON]  browser | render: that process of the runtime ends;
//                           REASON crashed (default) | launch-failed | out-of-memory
//   move DX DY / resize W H the parent window is moved / resized
//   minimize / restore / maximize   the parent window is shown so (ShowWindow)
//   second-instance         starts yanhai again and waits for that process to end
//   pixel                   notes the colour at the centre of the parent's client area
//   window-close            the page calls window.close()
//   close                   the user closes the window
// Directives, anywhere in the script, shape the runtime before the shell starts it:
//   hold-controller         as the step above
//   old-runtime             the view lacks ICoreWebView2_19, as runtimes that predate it do
//   memory-target-fails     the view refuses every memory usage target level (E_FAIL)
//   render-launch-fails     every page's render process fails to launch (RENDER_PROCESS_EXITED,
//                           LAUNCH_FAILED), the first one and every one after a recovery
// A failed expectation writes "FAIL: ..." and closes the window; the last line of a finished
// script is "script ended".
#define CINTERFACE
#define COBJMACROS
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
// WebView2.h needs the COM declarations first.
#include <WebView2.h>
// clang-format on

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/win/Wide.h"

namespace {

// ---- text --------------------------------------------------------------------------------------

// The shell may pass no string at all where the interface allows it.
std::string narrow(const wchar_t* text) {
  return text == nullptr ? std::string() : yanhai::win::narrow(text);
}

using yanhai::win::widen;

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

// The runtime's filter syntax: `*` any run of characters, `?` exactly one.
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

// ---- the transcript and the UI thread's queue
// ----------------------------------------------------

struct Transcript {
  std::vector<std::string> lines;
  std::FILE* file = nullptr;

  void note(std::string line) {
    for (char& c : line) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    if (file != nullptr) {
      std::fprintf(file, "%s\n", line.c_str());
      std::fflush(file);
    }
    lines.push_back(std::move(line));
  }
};

Transcript transcript;
void note(std::string line) { transcript.note(std::move(line)); }

constexpr UINT kRunTasks = WM_APP + 7;
constexpr UINT_PTR kScriptTimer = 1;
HWND queue_window = nullptr;
std::vector<std::function<void()>> tasks;

// Runs `task` later on the UI thread, as the runtime runs completions and events.
void later(std::function<void()> task) {
  tasks.push_back(std::move(task));
  PostMessageW(queue_window, kRunTasks, 0, 0);
}

// Runs `task` on the UI thread once `ms` have passed: after whatever is posted meanwhile.
std::vector<std::pair<ULONGLONG, std::function<void()>>> timed;
void later_after(ULONGLONG ms, std::function<void()> task) {
  timed.emplace_back(GetTickCount64() + ms, std::move(task));
}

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

void fail(const std::string& why);

// ---- objects -----------------------------------------------------------------------------------

// Every object: a C vtable pointer first, then what QueryInterface answers and a count of the
// references the shell holds (the double's own is not counted).
struct Object {
  const void* vtbl;
  const char* name;
  std::vector<const IID*> iids;
  LONG refs = 0;
};

template <typename T>
T* self(void* p) {
  return static_cast<T*>(p);
}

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

constexpr std::size_t kMaxSlots = 160;

template <std::size_t N>
HRESULT STDMETHODCALLTYPE not_implemented(void* p) {
  note(std::string("not implemented: ") + self<Object>(p)->name + " slot " + std::to_string(N));
  return E_NOTIMPL;
}

template <std::size_t... I>
std::array<void*, sizeof...(I)> stub_table(std::index_sequence<I...>) {
  return {reinterpret_cast<void*>(&not_implemented<I>)...};
}

// A vtable of type V: IUnknown's three, E_NOTIMPL elsewhere until set.
template <typename V>
V* new_vtable() {
  static_assert(sizeof(V) / sizeof(void*) <= kMaxSlots);
  static const std::array<void*, kMaxSlots> stubs =
      stub_table(std::make_index_sequence<kMaxSlots>());
  auto* v = new V;
  auto** slots = reinterpret_cast<void**>(v);
  for (std::size_t i = 0; i < sizeof(V) / sizeof(void*); ++i) slots[i] = stubs[i];
  slots[0] = reinterpret_cast<void*>(&query);
  slots[1] = reinterpret_cast<void*>(&add_ref);
  slots[2] = reinterpret_cast<void*>(&release);
  return v;
}

template <typename Slot, typename F>
void set(Slot& slot, F f) {
  slot = reinterpret_cast<Slot>(reinterpret_cast<void*>(f));
}

// ---- events ------------------------------------------------------------------------------------

struct Event {
  const char* name;
  std::map<INT64, IUnknown*> handlers;
};

INT64 next_token = 1;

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

// Calls Invoke(sender, args) of every handler, as the typed handler interface H.
template <typename H, typename S, typename A>
void raise(Event& event, S* sender, A* args) {
  auto copy = event.handlers;
  for (auto& [token, handler] : copy) {
    auto* typed = reinterpret_cast<H*>(handler);
    typed->lpVtbl->Invoke(typed, sender, args);
  }
}

// ---- the page: documents and their glue
// ----------------------------------------------------------

struct Document {
  int number = 0;
  std::string uri;
  std::string token;  // the glue's mark for this document
  int next_sequence = 1;
  std::set<std::string> waiting;  // sequence numbers of posts not yet settled
  bool alive = false;
  bool glue = false;  // the shell's script ran in it: window.yanhai exists
};

std::string random_token() {
  static unsigned state = GetTickCount() ^ GetCurrentProcessId();
  std::string out;
  for (int i = 0; i < 32; ++i) {
    state = state * 1103515245u + 12345u;
    out.push_back("0123456789abcdef"[(state >> 16) & 15]);
  }
  return out;
}

// ---- the objects' kinds
// --------------------------------------------------------------------------

struct Filter {
  std::string pattern;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
};

struct View;
struct Controller;
struct Environment;

struct Settings : Object {
  std::map<std::string, BOOL> values;
};

struct Response : Object {
  IStream* content = nullptr;
  int status = 0;
  std::string reason;
  std::string headers;
};

struct Request : Object {
  std::string uri;
};

struct ResourceArgs : Object {
  Request* request = nullptr;
  Response* response = nullptr;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
};

struct NavigationArgs : Object {
  std::string uri;
  BOOL cancel = FALSE;
  BOOL user = TRUE;
};

struct NewWindowArgs : Object {
  std::string uri;
  BOOL handled = FALSE;
  ICoreWebView2* new_window = nullptr;
};

struct File : Object {
  std::string path;
};

struct Collection : Object {
  std::vector<IUnknown*> items;
};

struct MessageArgs : Object {
  std::string source;
  std::string text;
  Collection* objects = nullptr;
};

struct FailureArgs : Object {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind;
  COREWEBVIEW2_PROCESS_FAILED_REASON reason = COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED;
};

struct CompletedArgs : Object {
  BOOL success = TRUE;
  COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
};

struct MenuItem : Object {
  std::string item_name;
};

struct MenuItems : Object {
  std::vector<MenuItem*> items;
};

struct MenuArgs : Object {
  MenuItems* items = nullptr;
  BOOL handled = FALSE;
};

struct View : Object {
  Settings* settings = nullptr;
  Environment* environment = nullptr;
  std::vector<std::string> scripts;
  std::string key;  // the channel key, read from the glue the shell injects
  std::vector<Filter> filters;
  Event messages{"WebMessageReceived", {}};
  Event navigation{"NavigationStarting", {}};
  Event new_window{"NewWindowRequested", {}};
  Event resources{"WebResourceRequested", {}};
  Event failures{"ProcessFailed", {}};
  Event close_requests{"WindowCloseRequested", {}};
  Event completions{"NavigationCompleted", {}};
  Event menus{"ContextMenuRequested", {}};
  Document document;
  std::string address;  // the last address navigated to, which Reload loads again
  bool closed = false;
  bool handlers_released = false;
  COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL memory_target =
      COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_NORMAL;
};

struct Controller : Object {
  View* view = nullptr;
  RECT bounds{};
  bool visible = true;
  bool closed = false;
};

struct Environment : Object {};

// ---- the double's state
// ----------------------------------------------------------------------------

struct State {
  std::vector<std::string> steps;
  std::size_t pc = 0;
  std::size_t cursor = 0;  // the transcript line after the last expectation met
  ULONGLONG step_started = 0;
  bool ended = false;
  bool hold_controller = false;
  bool old_runtime = false;
  bool memory_target_fails = false;
  bool render_launch_fails = false;
  std::string out_folder;
  HWND parent = nullptr;
  Environment* environment = nullptr;
  Controller* controller = nullptr;
  View* view = nullptr;
  int documents = 0;
  ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* held = nullptr;
};

State state;

// ---- resource requests -----------------------------------------------------------------------

std::string read_all(IStream* stream) {
  std::string body;
  if (stream == nullptr) return body;
  LARGE_INTEGER zero{};
  stream->lpVtbl->Seek(stream, zero, STREAM_SEEK_SET, nullptr);
  char buffer[65536];
  ULONG got = 0;
  while (SUCCEEDED(stream->lpVtbl->Read(stream, buffer, sizeof buffer, &got)) && got > 0) {
    body.append(buffer, got);
  }
  return body;
}

bool filtered(const View* view, const std::string& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  for (const Filter& f : view->filters) {
    if ((f.context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || f.context == context) &&
        wildcard_match(f.pattern.c_str(), uri.c_str())) {
      return true;
    }
  }
  return false;
}

Request* new_request(const std::string& uri);
ResourceArgs* new_resource_args(Request* request, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context);

// Asks the shell for `uri` as the runtime does for a filtered address; notes the answer and
// returns its status (0: not answered by the shell).
int fetch(const std::string& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
          const std::string& save) {
  View* view = state.view;
  if (!filtered(view, uri, context)) {
    note("unfiltered " + uri);
    return 0;
  }
  ResourceArgs* args = new_resource_args(new_request(uri), context);
  raise<ICoreWebView2WebResourceRequestedEventHandler>(
      view->resources, reinterpret_cast<ICoreWebView2*>(view),
      reinterpret_cast<ICoreWebView2WebResourceRequestedEventArgs*>(args));
  Response* r = args->response;
  if (r == nullptr) {
    note("response " + uri + " none");
    return 0;
  }
  std::string body = read_all(r->content);
  std::string headers = r->headers;
  for (std::size_t at = headers.find("\r\n"); at != std::string::npos; at = headers.find("\r\n")) {
    headers.replace(at, 2, "|");
  }
  note("response " + uri + " status=" + std::to_string(r->status) + " reason=" + r->reason +
       " bytes=" + std::to_string(body.size()) + " headers=" + headers);
  if (!save.empty() && !state.out_folder.empty()) {
    std::ofstream(std::filesystem::path(widen(state.out_folder + "\\" + save)), std::ios::binary)
        << body;
  }
  return r->status;
}

// ---- navigation and documents ------------------------------------------------------------------

NavigationArgs* new_navigation_args(const std::string& uri, bool user);
void complete_navigation(View* view, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status);
void process_fails(View* view, COREWEBVIEW2_PROCESS_FAILED_KIND kind,
                   COREWEBVIEW2_PROCESS_FAILED_REASON reason);

// The runtime's navigation: NavigationStarting, then (not cancelled) the document's request,
// then a new document into which the scripts that are ready by now are run, then, once its
// content has loaded, NavigationCompleted.
void navigate_to(std::string uri, bool user) {
  View* view = state.view;
  if (view == nullptr || view->closed) return;
  NavigationArgs* args = new_navigation_args(uri, user);
  raise<ICoreWebView2NavigationStartingEventHandler>(
      view->navigation, reinterpret_cast<ICoreWebView2*>(view),
      reinterpret_cast<ICoreWebView2NavigationStartingEventArgs*>(args));
  note("navigation-starting " + uri + (args->cancel ? " cancelled" : ""));
  if (args->cancel) {
    complete_navigation(view, FALSE, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
    return;
  }
  view->address = uri;
  if (state.render_launch_fails) {
    // The page's process does not start: the navigation ends in the runtime's error page.
    view->document.alive = false;
    note("process ended: render (launch-failed)");
    complete_navigation(view, FALSE, COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR);
    process_fails(view, COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
                  COREWEBVIEW2_PROCESS_FAILED_REASON_LAUNCH_FAILED);
    return;
  }
  int status = fetch(uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT, "");
  Document& d = view->document;
  d = Document{};
  d.number = ++state.documents;
  d.uri = uri;
  d.token = random_token();
  d.alive = true;
  d.glue = !view->key.empty();
  note("document " + std::to_string(d.number) + " " + uri + " status=" + std::to_string(status) +
       " scripts=" + std::to_string(view->scripts.size()) +
       (d.glue ? " with-glue" : " without-glue"));
  complete_navigation(view, status >= 200 && status < 300 ? TRUE : FALSE,
                      status == 0 ? COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED
                                  : COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN);
}

// What the page receives from PostWebMessageAsString, handled as the glue would: a reply
// settles the post it names, in the document it names, or nothing.
void deliver_to_page(const std::string& text) {
  Document& d = state.view->document;
  if (!d.alive) {
    note("lost " + text);
    return;
  }
  const std::string mark = d.token + " ";
  if (text.compare(0, mark.size(), mark) != 0) {
    std::size_t space = text.find(' ');
    note((space == 32 ? "ignored, another document's: " : "ignored ") + text);
    return;
  }
  std::string rest = text.substr(mark.size());
  std::size_t space = rest.find(' ');
  std::string sequence = rest.substr(0, space);
  if (space == std::string::npos || d.waiting.erase(sequence) == 0) {
    note("unmatched " + text);
    return;
  }
  note("settled doc=" + std::to_string(d.number) + " post=" + sequence + " " +
       rest.substr(space + 1));
}

MessageArgs* new_message_args(const std::string& source, const std::string& text,
                              Collection* objects);
Collection* new_collection();
File* new_file(const std::string& path);

void page_posts(const std::string& source, const std::string& text, Collection* objects) {
  View* view = state.view;
  MessageArgs* args = new_message_args(source, text, objects);
  later([view, args] {
    raise<ICoreWebView2WebMessageReceivedEventHandler>(
        view->messages, reinterpret_cast<ICoreWebView2*>(view),
        reinterpret_cast<ICoreWebView2WebMessageReceivedEventArgs*>(args));
  });
}

// The glue's message for a wire text: the document's mark, the post's number, the key, the wire.
std::string glue_message(const std::string& wire) {
  Document& d = state.view->document;
  std::string sequence = std::to_string(d.next_sequence++);
  d.waiting.insert(sequence);
  note("posted doc=" + std::to_string(d.number) + " post=" + sequence + " " + wire);
  return d.token + " " + sequence + " " + state.view->key + wire;
}

DWORD ui_thread = 0;

// The runtime's objects belong to the UI thread; other threads get RPC_E_WRONG_THREAD.
bool on_ui_thread(const char* what) {
  if (GetCurrentThreadId() == ui_thread) return true;
  fail(std::string(what) + " called off the UI thread");
  return false;
}
#define UI_THREAD_ONLY(WHAT) \
  if (!on_ui_thread(WHAT)) return RPC_E_WRONG_THREAD

// ---- the interfaces' methods -------------------------------------------------------------------

// Settings: every boolean the shell puts is kept and noted.
#define SETTING(NAME)                                                   \
  HRESULT STDMETHODCALLTYPE settings_put_##NAME(void* p, BOOL value) {  \
    UI_THREAD_ONLY("put_" #NAME);                                       \
    self<Settings>(p)->values[#NAME] = value;                           \
    note(std::string("setting " #NAME " ") + (value ? "on" : "off"));   \
    return S_OK;                                                        \
  }                                                                     \
  HRESULT STDMETHODCALLTYPE settings_get_##NAME(void* p, BOOL* value) { \
    auto& values = self<Settings>(p)->values;                           \
    *value = values.count(#NAME) != 0 ? values[#NAME] : TRUE;           \
    return S_OK;                                                        \
  }
SETTING(IsScriptEnabled)
SETTING(IsWebMessageEnabled)
SETTING(AreDefaultScriptDialogsEnabled)
SETTING(IsStatusBarEnabled)
SETTING(AreDevToolsEnabled)
SETTING(AreDefaultContextMenusEnabled)
SETTING(AreHostObjectsAllowed)
SETTING(IsZoomControlEnabled)
SETTING(IsBuiltInErrorPageEnabled)
SETTING(AreBrowserAcceleratorKeysEnabled)

Settings* new_settings() {
  static ICoreWebView2Settings3Vtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2Settings3Vtbl>();
#define BIND(NAME)                          \
  set(t->put_##NAME, &settings_put_##NAME); \
  set(t->get_##NAME, &settings_get_##NAME);
    BIND(IsScriptEnabled)
    BIND(IsWebMessageEnabled)
    BIND(AreDefaultScriptDialogsEnabled)
    BIND(IsStatusBarEnabled)
    BIND(AreDevToolsEnabled)
    BIND(AreDefaultContextMenusEnabled)
    BIND(AreHostObjectsAllowed)
    BIND(IsZoomControlEnabled)
    BIND(IsBuiltInErrorPageEnabled)
    BIND(AreBrowserAcceleratorKeysEnabled)
#undef BIND
    return t;
  }();
  auto* s = new Settings{};
  s->vtbl = v;
  s->name = "ICoreWebView2Settings";
  s->iids = {&IID_ICoreWebView2Settings, &IID_ICoreWebView2Settings2, &IID_ICoreWebView2Settings3};
  return s;
}

// Response, request, resource arguments.
HRESULT STDMETHODCALLTYPE response_get_status(void* p, int* out) {
  *out = self<Response>(p)->status;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE response_get_reason(void* p, LPWSTR* out) {
  *out = co_string(self<Response>(p)->reason);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE response_get_content(void* p, IStream** out) {
  IStream* s = self<Response>(p)->content;
  if (s != nullptr) s->lpVtbl->AddRef(s);
  *out = s;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE environment_create_response(void*, IStream* content, int status,
                                                      LPCWSTR reason, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** out) {
  static ICoreWebView2WebResourceResponseVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2WebResourceResponseVtbl>();
    set(t->get_StatusCode, &response_get_status);
    set(t->get_ReasonPhrase, &response_get_reason);
    set(t->get_Content, &response_get_content);
    return t;
  }();
  auto* r = new Response{};
  r->vtbl = v;
  r->name = "ICoreWebView2WebResourceResponse";
  r->iids = {&IID_ICoreWebView2WebResourceResponse};
  r->refs = 1;
  if (content != nullptr) content->lpVtbl->AddRef(content);
  r->content = content;
  r->status = status;
  r->reason = narrow(reason);
  r->headers = narrow(headers);
  *out = reinterpret_cast<ICoreWebView2WebResourceResponse*>(r);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE request_get_uri(void* p, LPWSTR* out) {
  *out = co_string(self<Request>(p)->uri);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE request_get_method(void*, LPWSTR* out) {
  *out = co_string("GET");
  return S_OK;
}

Request* new_request(const std::string& uri) {
  static ICoreWebView2WebResourceRequestVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2WebResourceRequestVtbl>();
    set(t->get_Uri, &request_get_uri);
    set(t->get_Method, &request_get_method);
    return t;
  }();
  auto* r = new Request{};
  r->vtbl = v;
  r->name = "ICoreWebView2WebResourceRequest";
  r->iids = {&IID_ICoreWebView2WebResourceRequest};
  r->uri = uri;
  return r;
}

HRESULT STDMETHODCALLTYPE resource_get_request(void* p, ICoreWebView2WebResourceRequest** out) {
  auto* r = self<ResourceArgs>(p)->request;
  ++r->refs;
  *out = reinterpret_cast<ICoreWebView2WebResourceRequest*>(r);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE resource_put_response(void* p, ICoreWebView2WebResourceResponse* r) {
  if (r != nullptr) r->lpVtbl->AddRef(r);
  self<ResourceArgs>(p)->response = reinterpret_cast<Response*>(r);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE resource_get_context(void* p, COREWEBVIEW2_WEB_RESOURCE_CONTEXT* out) {
  *out = self<ResourceArgs>(p)->context;
  return S_OK;
}

ResourceArgs* new_resource_args(Request* request, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  static ICoreWebView2WebResourceRequestedEventArgsVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2WebResourceRequestedEventArgsVtbl>();
    set(t->get_Request, &resource_get_request);
    set(t->put_Response, &resource_put_response);
    set(t->get_ResourceContext, &resource_get_context);
    return t;
  }();
  auto* a = new ResourceArgs{};
  a->vtbl = v;
  a->name = "ICoreWebView2WebResourceRequestedEventArgs";
  a->iids = {&IID_ICoreWebView2WebResourceRequestedEventArgs};
  a->request = request;
  a->context = context;
  return a;
}

// Navigation and new-window arguments.
HRESULT STDMETHODCALLTYPE navigation_get_uri(void* p, LPWSTR* out) {
  *out = co_string(self<NavigationArgs>(p)->uri);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE navigation_get_user(void* p, BOOL* out) {
  *out = self<NavigationArgs>(p)->user;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE navigation_put_cancel(void* p, BOOL cancel) {
  self<NavigationArgs>(p)->cancel = cancel;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE navigation_get_cancel(void* p, BOOL* out) {
  *out = self<NavigationArgs>(p)->cancel;
  return S_OK;
}

NavigationArgs* new_navigation_args(const std::string& uri, bool user) {
  static ICoreWebView2NavigationStartingEventArgsVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2NavigationStartingEventArgsVtbl>();
    set(t->get_Uri, &navigation_get_uri);
    set(t->get_IsUserInitiated, &navigation_get_user);
    set(t->put_Cancel, &navigation_put_cancel);
    set(t->get_Cancel, &navigation_get_cancel);
    return t;
  }();
  auto* a = new NavigationArgs{};
  a->vtbl = v;
  a->name = "ICoreWebView2NavigationStartingEventArgs";
  a->iids = {&IID_ICoreWebView2NavigationStartingEventArgs};
  a->uri = uri;
  a->user = user ? TRUE : FALSE;
  return a;
}

HRESULT STDMETHODCALLTYPE new_window_get_uri(void* p, LPWSTR* out) {
  *out = co_string(self<NewWindowArgs>(p)->uri);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE new_window_put_handled(void* p, BOOL handled) {
  self<NewWindowArgs>(p)->handled = handled;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE new_window_get_handled(void* p, BOOL* out) {
  *out = self<NewWindowArgs>(p)->handled;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE new_window_put_window(void* p, ICoreWebView2* window) {
  self<NewWindowArgs>(p)->new_window = window;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE new_window_get_user(void*, BOOL* out) {
  *out = TRUE;
  return S_OK;
}

NewWindowArgs* new_new_window_args(const std::string& uri) {
  static ICoreWebView2NewWindowRequestedEventArgsVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2NewWindowRequestedEventArgsVtbl>();
    set(t->get_Uri, &new_window_get_uri);
    set(t->put_Handled, &new_window_put_handled);
    set(t->get_Handled, &new_window_get_handled);
    set(t->put_NewWindow, &new_window_put_window);
    set(t->get_IsUserInitiated, &new_window_get_user);
    return t;
  }();
  auto* a = new NewWindowArgs{};
  a->vtbl = v;
  a->name = "ICoreWebView2NewWindowRequestedEventArgs";
  a->iids = {&IID_ICoreWebView2NewWindowRequestedEventArgs};
  a->uri = uri;
  return a;
}

// Web messages, with their additional objects.
HRESULT STDMETHODCALLTYPE file_get_path(void* p, LPWSTR* out) {
  *out = co_string(self<File>(p)->path);
  return S_OK;
}

File* new_file(const std::string& path) {
  static ICoreWebView2FileVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2FileVtbl>();
    set(t->get_Path, &file_get_path);
    return t;
  }();
  auto* f = new File{};
  f->vtbl = v;
  f->name = "ICoreWebView2File";
  f->iids = {&IID_ICoreWebView2File};
  f->path = path;
  return f;
}

HRESULT STDMETHODCALLTYPE collection_get_count(void* p, UINT32* out) {
  *out = static_cast<UINT32>(self<Collection>(p)->items.size());
  return S_OK;
}
HRESULT STDMETHODCALLTYPE collection_get_value(void* p, UINT32 index, IUnknown** out) {
  auto& items = self<Collection>(p)->items;
  if (index >= items.size()) return E_INVALIDARG;
  items[index]->lpVtbl->AddRef(items[index]);
  *out = items[index];
  return S_OK;
}

Collection* new_collection() {
  static ICoreWebView2ObjectCollectionViewVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2ObjectCollectionViewVtbl>();
    set(t->get_Count, &collection_get_count);
    set(t->GetValueAtIndex, &collection_get_value);
    return t;
  }();
  auto* c = new Collection{};
  c->vtbl = v;
  c->name = "ICoreWebView2ObjectCollectionView";
  c->iids = {&IID_ICoreWebView2ObjectCollectionView};
  return c;
}

HRESULT STDMETHODCALLTYPE message_get_source(void* p, LPWSTR* out) {
  *out = co_string(self<MessageArgs>(p)->source);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE message_try_string(void* p, LPWSTR* out) {
  *out = co_string(self<MessageArgs>(p)->text);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE message_get_objects(void* p, ICoreWebView2ObjectCollectionView** out) {
  Collection* c = self<MessageArgs>(p)->objects;
  if (c == nullptr) c = new_collection();
  ++c->refs;
  *out = reinterpret_cast<ICoreWebView2ObjectCollectionView*>(c);
  return S_OK;
}

MessageArgs* new_message_args(const std::string& source, const std::string& text,
                              Collection* objects) {
  static ICoreWebView2WebMessageReceivedEventArgs2Vtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2WebMessageReceivedEventArgs2Vtbl>();
    set(t->get_Source, &message_get_source);
    set(t->TryGetWebMessageAsString, &message_try_string);
    set(t->get_AdditionalObjects, &message_get_objects);
    return t;
  }();
  auto* a = new MessageArgs{};
  a->vtbl = v;
  a->name = "ICoreWebView2WebMessageReceivedEventArgs";
  a->iids = {&IID_ICoreWebView2WebMessageReceivedEventArgs,
             &IID_ICoreWebView2WebMessageReceivedEventArgs2};
  a->source = source;
  a->text = text;
  a->objects = objects;
  return a;
}

HRESULT STDMETHODCALLTYPE failure_get_kind(void* p, COREWEBVIEW2_PROCESS_FAILED_KIND* out) {
  *out = self<FailureArgs>(p)->kind;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE failure_get_reason(void* p, COREWEBVIEW2_PROCESS_FAILED_REASON* out) {
  *out = self<FailureArgs>(p)->reason;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE failure_get_exit_code(void*, int* out) {
  *out = 1;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE failure_get_description(void*, LPWSTR* out) {
  *out = co_string("");
  return S_OK;
}

FailureArgs* new_failure_args(COREWEBVIEW2_PROCESS_FAILED_KIND kind,
                              COREWEBVIEW2_PROCESS_FAILED_REASON reason) {
  static ICoreWebView2ProcessFailedEventArgs2Vtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2ProcessFailedEventArgs2Vtbl>();
    set(t->get_ProcessFailedKind, &failure_get_kind);
    set(t->get_Reason, &failure_get_reason);
    set(t->get_ExitCode, &failure_get_exit_code);
    set(t->get_ProcessDescription, &failure_get_description);
    return t;
  }();
  auto* a = new FailureArgs{};
  a->vtbl = v;
  a->name = "ICoreWebView2ProcessFailedEventArgs";
  a->iids = {&IID_ICoreWebView2ProcessFailedEventArgs, &IID_ICoreWebView2ProcessFailedEventArgs2};
  a->kind = kind;
  a->reason = reason;
  return a;
}

const char* failure_name(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
      return "browser";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
      return "render";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
      return "unresponsive";
    default:
      return "other";
  }
}

// Raises ProcessFailed later, as the runtime does once it has seen the process go.
void process_fails(View* view, COREWEBVIEW2_PROCESS_FAILED_KIND kind,
                   COREWEBVIEW2_PROCESS_FAILED_REASON reason) {
  later([view, kind, reason] {
    if (view->closed && kind != COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) return;
    FailureArgs* args = new_failure_args(kind, reason);
    note(std::string("process-failed event ") + failure_name(kind));
    raise<ICoreWebView2ProcessFailedEventHandler>(
        view->failures, reinterpret_cast<ICoreWebView2*>(view),
        reinterpret_cast<ICoreWebView2ProcessFailedEventArgs*>(args));
  });
}

// NavigationCompleted.
HRESULT STDMETHODCALLTYPE completed_get_success(void* p, BOOL* out) {
  *out = self<CompletedArgs>(p)->success;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE completed_get_status(void* p, COREWEBVIEW2_WEB_ERROR_STATUS* out) {
  *out = self<CompletedArgs>(p)->status;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE completed_get_id(void*, UINT64* out) {
  *out = static_cast<UINT64>(state.documents);
  return S_OK;
}

void complete_navigation(View* view, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status) {
  static ICoreWebView2NavigationCompletedEventArgsVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2NavigationCompletedEventArgsVtbl>();
    set(t->get_IsSuccess, &completed_get_success);
    set(t->get_WebErrorStatus, &completed_get_status);
    set(t->get_NavigationId, &completed_get_id);
    return t;
  }();
  auto* a = new CompletedArgs{};
  a->vtbl = v;
  a->name = "ICoreWebView2NavigationCompletedEventArgs";
  a->iids = {&IID_ICoreWebView2NavigationCompletedEventArgs};
  a->success = success ? TRUE : FALSE;
  a->status = status;
  // After the content: the page's own scripts have run by then.
  later_after(50, [view, a] {
    if (view->closed) return;
    note(std::string("navigation-completed ") + (a->success ? "ok" : "failed"));
    raise<ICoreWebView2NavigationCompletedEventHandler>(
        view->completions, reinterpret_cast<ICoreWebView2*>(view),
        reinterpret_cast<ICoreWebView2NavigationCompletedEventArgs*>(a));
  });
}

// The context menu: its items and their collection.
HRESULT STDMETHODCALLTYPE menu_item_get_name(void* p, LPWSTR* out) {
  *out = co_string(self<MenuItem>(p)->item_name);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE menu_item_get_kind(void* p, COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* out) {
  *out = self<MenuItem>(p)->item_name == "separator" ? COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR
                                                     : COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND;
  return S_OK;
}

MenuItem* new_menu_item(const std::string& name) {
  static ICoreWebView2ContextMenuItemVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2ContextMenuItemVtbl>();
    set(t->get_Name, &menu_item_get_name);
    set(t->get_Label, &menu_item_get_name);
    set(t->get_Kind, &menu_item_get_kind);
    return t;
  }();
  auto* m = new MenuItem{};
  m->vtbl = v;
  m->name = "ICoreWebView2ContextMenuItem";
  m->iids = {&IID_ICoreWebView2ContextMenuItem};
  m->item_name = name;
  return m;
}

HRESULT STDMETHODCALLTYPE menu_items_get_count(void* p, UINT32* out) {
  *out = static_cast<UINT32>(self<MenuItems>(p)->items.size());
  return S_OK;
}
HRESULT STDMETHODCALLTYPE menu_items_get(void* p, UINT32 index,
                                         ICoreWebView2ContextMenuItem** out) {
  auto& items = self<MenuItems>(p)->items;
  if (index >= items.size()) return E_INVALIDARG;
  ++items[index]->refs;
  *out = reinterpret_cast<ICoreWebView2ContextMenuItem*>(items[index]);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE menu_items_remove(void* p, UINT32 index) {
  auto& items = self<MenuItems>(p)->items;
  if (index >= items.size()) return E_INVALIDARG;
  items.erase(items.begin() + index);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE menu_get_items(void* p, ICoreWebView2ContextMenuItemCollection** out) {
  MenuItems* items = self<MenuArgs>(p)->items;
  ++items->refs;
  *out = reinterpret_cast<ICoreWebView2ContextMenuItemCollection*>(items);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE menu_put_handled(void* p, BOOL handled) {
  self<MenuArgs>(p)->handled = handled;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE menu_get_handled(void* p, BOOL* out) {
  *out = self<MenuArgs>(p)->handled;
  return S_OK;
}

// The runtime's default menu: where the page has a selection, in a text field, or on the page
// with neither.
MenuArgs* new_menu_args(const std::string& where) {
  static ICoreWebView2ContextMenuItemCollectionVtbl* items_v = [] {
    auto* t = new_vtable<ICoreWebView2ContextMenuItemCollectionVtbl>();
    set(t->get_Count, &menu_items_get_count);
    set(t->GetValueAtIndex, &menu_items_get);
    set(t->RemoveValueAtIndex, &menu_items_remove);
    return t;
  }();
  static ICoreWebView2ContextMenuRequestedEventArgsVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2ContextMenuRequestedEventArgsVtbl>();
    set(t->get_MenuItems, &menu_get_items);
    set(t->put_Handled, &menu_put_handled);
    set(t->get_Handled, &menu_get_handled);
    return t;
  }();
  auto* items = new MenuItems{};
  items->vtbl = items_v;
  items->name = "ICoreWebView2ContextMenuItemCollection";
  items->iids = {&IID_ICoreWebView2ContextMenuItemCollection};
  const std::vector<std::string> names =
      where == "field" ? std::vector<std::string>{"emoji",     "separator", "undo",
                                                  "redo",      "separator", "cut",
                                                  "copy",      "paste",     "pasteAndMatchStyle",
                                                  "selectAll", "separator", "inspectElement"}
      : where == "page"
          ? std::vector<std::string>{"back",      "forward",   "reload",
                                     "separator", "saveAs",    "print",
                                     "separator", "copy",      "copyLinkToHighlight",
                                     "selectAll", "separator", "inspectElement"}
          : std::vector<std::string>{"back",   "forward", "reload",    "separator",
                                     "saveAs", "print",   "separator", "inspectElement"};
  for (const std::string& name : names) items->items.push_back(new_menu_item(name));
  auto* a = new MenuArgs{};
  a->vtbl = v;
  a->name = "ICoreWebView2ContextMenuRequestedEventArgs";
  a->iids = {&IID_ICoreWebView2ContextMenuRequestedEventArgs};
  a->items = items;
  return a;
}

// The view.
const HRESULT kClosed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

HRESULT STDMETHODCALLTYPE view_get_settings(void* p, ICoreWebView2Settings** out) {
  Settings* s = self<View>(p)->settings;
  ++s->refs;
  *out = reinterpret_cast<ICoreWebView2Settings*>(s);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE view_get_source(void* p, LPWSTR* out) {
  *out = co_string(self<View>(p)->document.uri);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE view_navigate(void* p, LPCWSTR uri) {
  UI_THREAD_ONLY("Navigate");
  if (self<View>(p)->closed) return kClosed;
  std::string target = narrow(uri);
  note("navigate " + target);
  later([target] { navigate_to(target, false); });
  return S_OK;
}
HRESULT STDMETHODCALLTYPE view_reload(void* p) {
  UI_THREAD_ONLY("Reload");
  if (self<View>(p)->closed) return kClosed;
  note("reload");
  later([] { navigate_to(state.view->address, false); });
  return S_OK;
}
HRESULT STDMETHODCALLTYPE
view_add_script(void* p, LPCWSTR script,
                ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) {
  UI_THREAD_ONLY("AddScriptToExecuteOnDocumentCreated");
  auto* view = self<View>(p);
  if (view->closed) return kClosed;
  std::string text = narrow(script);
  note("script added, " + std::to_string(text.size()) + " bytes" +
       (text.find("postMessageWithAdditionalObjects") != std::string::npos ? ", sends drops" : ""));
  if (done != nullptr) done->lpVtbl->AddRef(done);
  // Ready only once the completion runs, and that is after any navigation asked for meanwhile.
  later_after(100, [view, text, done] {
    if (view->closed) {
      if (done != nullptr) done->lpVtbl->Release(done);
      return;
    }
    view->scripts.push_back(text);
    // The glue is called as yanhaiChannel('KEY', handler): the key is what the page prefixes.
    const std::string call = "yanhaiChannel('";
    std::size_t at = text.rfind(call);
    if (at != std::string::npos) {
      std::size_t end = text.find('\'', at + call.size());
      view->key = text.substr(at + call.size(), end - at - call.size());
    }
    note("script ready");
    if (done != nullptr) {
      done->lpVtbl->Invoke(done, S_OK, L"script-1");
      done->lpVtbl->Release(done);
    }
  });
  return S_OK;
}
HRESULT STDMETHODCALLTYPE view_execute_script(void* p, LPCWSTR script,
                                              ICoreWebView2ExecuteScriptCompletedHandler* done) {
  if (!on_ui_thread("ExecuteScript")) return RPC_E_WRONG_THREAD;
  if (self<View>(p)->closed) return kClosed;
  note("execute-script " + narrow(script));
  if (done != nullptr) {
    done->lpVtbl->AddRef(done);
    later([done] {
      done->lpVtbl->Invoke(done, S_OK, L"null");
      done->lpVtbl->Release(done);
    });
  }
  return S_OK;
}
HRESULT STDMETHODCALLTYPE view_post_string(void* p, LPCWSTR message) {
  if (!on_ui_thread("PostWebMessageAsString")) return RPC_E_WRONG_THREAD;
  if (self<View>(p)->closed) return kClosed;
  std::string text = narrow(message);
  note("reply " + text);
  later([text] { deliver_to_page(text); });
  return S_OK;
}
HRESULT STDMETHODCALLTYPE view_post_json(void* p, LPCWSTR message) {
  if (self<View>(p)->closed) return kClosed;
  note("reply-json " + narrow(message));
  return S_OK;
}
HRESULT STDMETHODCALLTYPE view_add_filter(void* p, LPCWSTR uri,
                                          COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  UI_THREAD_ONLY("AddWebResourceRequestedFilter");
  auto* view = self<View>(p);
  view->filters.push_back({narrow(uri), context});
  note("filter " + narrow(uri) + " context=" + std::to_string(static_cast<int>(context)));
  return S_OK;
}
HRESULT STDMETHODCALLTYPE view_remove_filter(void* p, LPCWSTR uri,
                                             COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  auto& filters = self<View>(p)->filters;
  std::string pattern = narrow(uri);
  for (auto f = filters.begin(); f != filters.end(); ++f) {
    if (f->pattern == pattern && f->context == context) {
      filters.erase(f);
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

HRESULT STDMETHODCALLTYPE view_put_memory_target(void* p,
                                                 COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL level) {
  auto* view = self<View>(p);
  if (view->closed) return kClosed;
  const char* name = level == COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_LOW      ? "low"
                     : level == COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_NORMAL ? "normal"
                                                                              : "unknown";
  if (state.memory_target_fails) {
    note(std::string("refused memory-target ") + name);
    return E_FAIL;
  }
  view->memory_target = level;
  note(std::string("memory-target ") + name);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE view_get_memory_target(void* p,
                                                 COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL* out) {
  if (out == nullptr) return E_POINTER;
  *out = self<View>(p)->memory_target;
  return S_OK;
}

#define VIEW_EVENT(NAME, MEMBER)                                                    \
  HRESULT STDMETHODCALLTYPE view_add_##NAME(void* p, IUnknown* handler,             \
                                            EventRegistrationToken* t) {            \
    UI_THREAD_ONLY("add_" #NAME);                                                   \
    if (self<View>(p)->closed) return kClosed;                                      \
    return add_handler(self<View>(p)->MEMBER, handler, t);                          \
  }                                                                                 \
  HRESULT STDMETHODCALLTYPE view_remove_##NAME(void* p, EventRegistrationToken t) { \
    return remove_handler(self<View>(p)->MEMBER, t);                                \
  }
VIEW_EVENT(WebMessageReceived, messages)
VIEW_EVENT(NavigationStarting, navigation)
VIEW_EVENT(NewWindowRequested, new_window)
VIEW_EVENT(WebResourceRequested, resources)
VIEW_EVENT(ProcessFailed, failures)
VIEW_EVENT(WindowCloseRequested, close_requests)
VIEW_EVENT(NavigationCompleted, completions)
VIEW_EVENT(ContextMenuRequested, menus)

View* new_view(Environment* environment) {
  static ICoreWebView2_19Vtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2_19Vtbl>();
    set(t->get_Settings, &view_get_settings);
    set(t->get_Source, &view_get_source);
    set(t->Navigate, &view_navigate);
    set(t->Reload, &view_reload);
    set(t->AddScriptToExecuteOnDocumentCreated, &view_add_script);
    set(t->ExecuteScript, &view_execute_script);
    set(t->PostWebMessageAsString, &view_post_string);
    set(t->PostWebMessageAsJson, &view_post_json);
    set(t->AddWebResourceRequestedFilter, &view_add_filter);
    set(t->RemoveWebResourceRequestedFilter, &view_remove_filter);
#define BIND(NAME)                      \
  set(t->add_##NAME, &view_add_##NAME); \
  set(t->remove_##NAME, &view_remove_##NAME);
    BIND(WebMessageReceived)
    BIND(NavigationStarting)
    BIND(NewWindowRequested)
    BIND(WebResourceRequested)
    BIND(ProcessFailed)
    BIND(WindowCloseRequested)
    BIND(NavigationCompleted)
    BIND(ContextMenuRequested)
#undef BIND
    set(t->put_MemoryUsageTargetLevel, &view_put_memory_target);
    set(t->get_MemoryUsageTargetLevel, &view_get_memory_target);
    return t;
  }();
  auto* view = new View{};
  view->vtbl = v;
  view->name = "ICoreWebView2";
  // Every level up to the one the vtable is, as the runtime's view answers them.
  view->iids = {&IID_ICoreWebView2,    &IID_ICoreWebView2_2,  &IID_ICoreWebView2_3,
                &IID_ICoreWebView2_4,  &IID_ICoreWebView2_5,  &IID_ICoreWebView2_6,
                &IID_ICoreWebView2_7,  &IID_ICoreWebView2_8,  &IID_ICoreWebView2_9,
                &IID_ICoreWebView2_10, &IID_ICoreWebView2_11, &IID_ICoreWebView2_12,
                &IID_ICoreWebView2_13, &IID_ICoreWebView2_14, &IID_ICoreWebView2_15,
                &IID_ICoreWebView2_16, &IID_ICoreWebView2_17, &IID_ICoreWebView2_18};
  if (!state.old_runtime) view->iids.push_back(&IID_ICoreWebView2_19);
  view->settings = new_settings();
  view->environment = environment;
  return view;
}

// The controller.
HRESULT STDMETHODCALLTYPE controller_get_view(void* p, ICoreWebView2** out) {
  auto* c = self<Controller>(p);
  if (c->closed) return kClosed;
  ++c->view->refs;
  *out = reinterpret_cast<ICoreWebView2*>(c->view);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_put_bounds(void* p, RECT bounds) {
  UI_THREAD_ONLY("put_Bounds");
  auto* c = self<Controller>(p);
  if (c->closed) return kClosed;
  c->bounds = bounds;
  note("bounds " + std::to_string(bounds.left) + " " + std::to_string(bounds.top) + " " +
       std::to_string(bounds.right) + " " + std::to_string(bounds.bottom));
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_get_bounds(void* p, RECT* out) {
  *out = self<Controller>(p)->bounds;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_put_visible(void* p, BOOL visible) {
  UI_THREAD_ONLY("put_IsVisible");
  auto* c = self<Controller>(p);
  if (c->closed) return kClosed;
  note(std::string("visible ") + (visible ? "yes" : "no"));
  if (c->visible != (visible != FALSE)) {
    c->visible = visible != FALSE;
    // Hidden, the page's animations and timers are throttled (document.hidden).
    note(c->visible ? "page shown" : "page hidden");
  }
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_get_visible(void* p, BOOL* out) {
  *out = self<Controller>(p)->visible ? TRUE : FALSE;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_move_focus(void* p, COREWEBVIEW2_MOVE_FOCUS_REASON) {
  if (self<Controller>(p)->closed) return kClosed;
  note("focus");
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_notify_position(void* p) {
  if (self<Controller>(p)->closed) return kClosed;
  note("parent-position-changed");
  return S_OK;
}
void release_handlers(View* view) {
  for (Event* event : {&view->messages, &view->navigation, &view->new_window, &view->resources,
                       &view->failures, &view->close_requests, &view->completions, &view->menus}) {
    for (auto& [token, handler] : std::exchange(event->handlers, {})) {
      handler->lpVtbl->Release(handler);
    }
  }
}

HRESULT STDMETHODCALLTYPE controller_close(void* p) {
  UI_THREAD_ONLY("Close");
  auto* c = self<Controller>(p);
  if (c->closed && c->view->handlers_released) return S_OK;
  c->closed = true;
  c->view->closed = true;
  c->view->document.alive = false;
  c->view->handlers_released = true;
  release_handlers(c->view);
  note("controller closed");
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_put_background(void*, COREWEBVIEW2_COLOR color) {
  note("background " + std::to_string(color.A) + " " + std::to_string(color.R) + " " +
       std::to_string(color.G) + " " + std::to_string(color.B));
  return S_OK;
}

Controller* new_controller(View* view) {
  static ICoreWebView2Controller2Vtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2Controller2Vtbl>();
    set(t->get_CoreWebView2, &controller_get_view);
    set(t->put_Bounds, &controller_put_bounds);
    set(t->get_Bounds, &controller_get_bounds);
    set(t->put_IsVisible, &controller_put_visible);
    set(t->get_IsVisible, &controller_get_visible);
    set(t->MoveFocus, &controller_move_focus);
    set(t->NotifyParentWindowPositionChanged, &controller_notify_position);
    set(t->Close, &controller_close);
    set(t->put_DefaultBackgroundColor, &controller_put_background);
    return t;
  }();
  auto* c = new Controller{};
  c->vtbl = v;
  c->name = "ICoreWebView2Controller";
  c->iids = {&IID_ICoreWebView2Controller, &IID_ICoreWebView2Controller2};
  c->view = view;
  return c;
}

// The parent window, watched as the runtime watches it: a controller still being created when
// the window goes completes with E_ABORT there.
LRESULT CALLBACK watch_parent(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, &watch_parent, 1);
    if (state.held != nullptr) {
      auto* handler = std::exchange(state.held, nullptr);
      note("controller creation aborted");
      handler->lpVtbl->Invoke(handler, E_ABORT, nullptr);
      handler->lpVtbl->Release(handler);
    }
    // The shell's part is over: whatever it still holds of the runtime's is a leak.
    auto held = [](const Object* o) { return o == nullptr ? 0L : o->refs; };
    note("window gone; the shell still holds environment=" +
         std::to_string(held(state.environment)) + " controller=" +
         std::to_string(held(state.controller)) + " view=" + std::to_string(held(state.view)));
  }
  return DefSubclassProc(window, message, w, l);
}

// What the view shows before the page paints: white, unless the environment variable gave a
// colour when the runtime started ("#AARRGGBB"), or the shell's DefaultBackgroundColor later.
std::string first_frame = "white";

void complete_controller(Environment* environment,
                         ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  View* view = new_view(environment);
  Controller* controller = new_controller(view);
  state.view = view;
  state.controller = controller;
  note("controller created; first frame " + first_frame);
  handler->lpVtbl->Invoke(handler, S_OK, reinterpret_cast<ICoreWebView2Controller*>(controller));
  handler->lpVtbl->Release(handler);
}

// The shell's handler behind a relay of the loader (Loader.cpp), made while the loader is here.
ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* through_loader(
    ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  using Relay = void* (*)(void*);
  HMODULE loader = GetModuleHandleW(L"WebView2Loader.dll");
  auto relay = loader == nullptr ? nullptr
                                 : reinterpret_cast<Relay>(reinterpret_cast<void*>(
                                       GetProcAddress(loader, "double_relay")));
  if (relay == nullptr) {
    fail("the loader is not loaded while the runtime is used");
    handler->lpVtbl->AddRef(handler);
    return handler;
  }
  return static_cast<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*>(relay(handler));
}

HRESULT STDMETHODCALLTYPE environment_create_controller(
    void* p, HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* shell) {
  UI_THREAD_ONLY("CreateCoreWebView2Controller");
  if (shell == nullptr) return E_POINTER;
  auto* environment = self<Environment>(p);
  state.parent = parent;
  SetWindowSubclass(parent, &watch_parent, 1, 0);
  ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler = through_loader(shell);
  note("controller requested");
  if (state.hold_controller) {
    state.held = handler;
    return S_OK;
  }
  later([environment, handler] { complete_controller(environment, handler); });
  return S_OK;
}

Environment* new_environment() {
  static ICoreWebView2EnvironmentVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2EnvironmentVtbl>();
    set(t->CreateCoreWebView2Controller, &environment_create_controller);
    set(t->CreateWebResourceResponse, &environment_create_response);
    return t;
  }();
  auto* e = new Environment{};
  e->vtbl = v;
  e->name = "ICoreWebView2Environment";
  e->iids = {&IID_ICoreWebView2Environment};
  return e;
}

// ---- the script
// ----------------------------------------------------------------------------------

void fail(const std::string& why) {
  note("FAIL: " + why);
  state.ended = true;
  state.pc = state.steps.size();
  if (state.parent != nullptr) PostMessageW(state.parent, WM_CLOSE, 0, 0);
}

std::pair<std::string, std::string> split(const std::string& line) {
  std::size_t space = line.find(' ');
  if (space == std::string::npos) return {line, ""};
  return {line.substr(0, space), line.substr(space + 1)};
}

std::string absolute(const std::string& address) {
  if (address.find("://") != std::string::npos) return address;
  return origin_of(state.view->document.uri) + address;
}

// One step; false while it waits.
bool run_step(const std::string& line) {
  auto [verb, rest] = split(line);
  if (verb == "expect") {
    for (std::size_t i = state.cursor; i < transcript.lines.size(); ++i) {
      if (transcript.lines[i].find(rest) != std::string::npos) {
        state.cursor = i + 1;
        return true;
      }
    }
    return false;
  }
  if (verb == "absent") {
    for (const std::string& seen : transcript.lines) {
      if (seen.find(rest) != std::string::npos && seen.rfind("step ", 0) != 0) {
        fail("\"" + rest + "\" was seen: " + seen);
        return true;
      }
    }
    return true;
  }
  if (verb == "wait") return GetTickCount64() - state.step_started >= std::stoull(rest);
  if (verb == "hold-controller") {
    state.hold_controller = true;
    return true;
  }
  if (verb == "close") {
    PostMessageW(state.parent, WM_CLOSE, 0, 0);
    return true;
  }
  if (verb == "move" || verb == "resize") {
    auto [a, b] = split(rest);
    RECT r;
    GetWindowRect(state.parent, &r);
    if (verb == "move") {
      SetWindowPos(state.parent, nullptr, r.left + std::stoi(a), r.top + std::stoi(b), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      SetWindowPos(state.parent, nullptr, 0, 0, std::stoi(a), std::stoi(b),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
  }
  if (verb == "minimize" || verb == "restore" || verb == "maximize") {
    // Through Win32, as the title bar's buttons or the taskbar do: the shell sees its WM_SIZE.
    ShowWindow(state.parent, verb == "minimize"  ? SW_MINIMIZE
                             : verb == "restore" ? SW_RESTORE
                                                 : SW_MAXIMIZE);
    note("window " + verb + (IsIconic(state.parent) ? ", iconic" : ", shown"));
    return true;
  }
  if (verb == "second-instance") {
    // The user starts yanhai again while it runs. The second process gets no script.
    static HANDLE process = nullptr;
    if (process == nullptr) {
      wchar_t exe[MAX_PATH];
      GetModuleFileNameW(nullptr, exe, MAX_PATH);
      SetEnvironmentVariableW(L"YANHAI_WEBVIEW2_SCRIPT", nullptr);
      SetEnvironmentVariableW(L"YANHAI_WEBVIEW2_TRANSCRIPT", nullptr);
      STARTUPINFOW start{};
      start.cb = sizeof start;
      PROCESS_INFORMATION info{};
      std::wstring command = L"\"" + std::wstring(exe) + L"\"";
      if (!CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                          &info)) {
        fail("the second instance cannot be started");
        return true;
      }
      CloseHandle(info.hThread);
      process = info.hProcess;
    }
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) return false;
    DWORD status = 0;
    GetExitCodeProcess(process, &status);
    CloseHandle(process);
    int windows = 0;
    for (HWND w = FindWindowW(L"yanhai.MainWindow", nullptr); w != nullptr;
         w = FindWindowExW(nullptr, w, L"yanhai.MainWindow", nullptr)) {
      ++windows;
    }
    note("second instance ended with status " + std::to_string(status) +
         "; main windows: " + std::to_string(windows));
    return true;
  }
  if (verb == "count-lines") {
    std::size_t space = rest.rfind(' ');
    const std::string wanted = rest.substr(0, space);
    const long want = std::stol(rest.substr(space + 1));
    long seen = 0;
    for (const std::string& seen_line : transcript.lines) seen += seen_line == wanted ? 1 : 0;
    if (seen != want) {
      fail("\"" + wanted + "\" " + std::to_string(seen) + " times, not " + std::to_string(want));
    }
    return true;
  }
  if (verb == "click" || verb == "panel") {
    // The window's own controls over the view: what the user sees there, and presses.
    std::vector<HWND> children;
    EnumChildWindows(
        state.parent,
        [](HWND child, LPARAM list) -> BOOL {
          if (IsWindowVisible(child)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    std::string texts;
    for (HWND child : children) {
      wchar_t text[256];
      GetWindowTextW(child, text, 256);
      std::string label = narrow(text);
      if (verb == "click" && label == rest) {
        note("clicked " + rest);
        PostMessageW(state.parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(child), BN_CLICKED),
                     reinterpret_cast<LPARAM>(child));
        return true;
      }
      texts += (texts.empty() ? "" : " | ") + label;
    }
    if (verb == "click") {
      fail("no button \"" + rest + "\" in the window");
      return true;
    }
    const std::string shown = "panel: " + (texts.empty() ? std::string("none") : texts);
    if (shown.find(rest) == std::string::npos) return false;
    note(shown);
    return true;
  }
  if (verb == "pixel") {
    // What the window shows where the view is not painting yet: its client area's centre.
    RECT area;
    GetClientRect(state.parent, &area);
    HDC dc = GetDC(state.parent);
    COLORREF c = GetPixel(dc, area.right / 2, area.bottom / 2);
    ReleaseDC(state.parent, dc);
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    note(std::string("client pixel ") + text);
    return true;
  }
  View* view = state.view;
  if (view == nullptr || !view->document.alive) {
    fail("no page for \"" + line + "\"");
    return true;
  }
  if (verb == "get") {
    auto [address, save] = split(rest);
    later([uri = absolute(address), save] {
      fetch(uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH, save);
    });
  } else if ((verb == "post" || verb == "post-from" || verb == "drop") && !view->document.glue) {
    fail("document " + std::to_string(view->document.number) +
         " has no glue: window.yanhai is undefined and every call of the page fails");
  } else if (verb == "post") {
    page_posts(view->document.uri, glue_message(rest), nullptr);
  } else if (verb == "post-from") {
    auto [source, wire] = split(rest);
    page_posts(source, glue_message(wire), nullptr);
  } else if (verb == "post-bare") {
    page_posts(view->document.uri, rest, nullptr);
  } else if (verb == "drop") {
    // The glue's drop listener: the event's files go as the message's additional objects.
    Collection* files = new_collection();
    files->items.push_back(reinterpret_cast<IUnknown*>(new_file(rest)));
    Document& d = view->document;
    page_posts(d.uri, d.token + " 0 " + view->key + "drop", files);
  } else if (verb == "navigate") {
    later([uri = absolute(rest)] { navigate_to(uri, true); });
  } else if (verb == "reload") {
    later([] { navigate_to(state.view->address, true); });
  } else if (verb == "new-window") {
    later([view, uri = rest] {
      NewWindowArgs* args = new_new_window_args(uri);
      raise<ICoreWebView2NewWindowRequestedEventHandler>(
          view->new_window, reinterpret_cast<ICoreWebView2*>(view),
          reinterpret_cast<ICoreWebView2NewWindowRequestedEventArgs*>(args));
      note("new-window " + uri +
           (args->handled      ? " handled"
            : args->new_window ? " given"
                               : " OPENED"));
    });
  } else if (verb == "window-close") {
    later([view] {
      raise<ICoreWebView2WindowCloseRequestedEventHandler>(view->close_requests,
                                                           reinterpret_cast<ICoreWebView2*>(view),
                                                           static_cast<IUnknown*>(nullptr));
      note("window-close requested");
    });
  } else if (verb == "process-failed") {
    auto [kind, why] = split(rest);
    bool browser = kind == "browser";
    COREWEBVIEW2_PROCESS_FAILED_REASON reason =
        why == "launch-failed"   ? COREWEBVIEW2_PROCESS_FAILED_REASON_LAUNCH_FAILED
        : why == "out-of-memory" ? COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY
                                 : COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED;
    // The page is gone at once; the event follows.
    view->document.alive = false;
    note(std::string("process ended: ") + rest);
    if (browser) {
      // "The WebView automatically moves to the Closed state."
      view->closed = true;
      state.controller->closed = true;
    }
    process_fails(view,
                  browser ? COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED
                          : COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
                  reason);
  } else if (verb == "unresponsive") {
    // The page hangs; the runtime says so every few seconds until it answers again.
    note("page hangs");
    const int times = std::stoi(rest);
    for (int i = 0; i < times; ++i) {
      later_after(300 * static_cast<ULONGLONG>(i), [view] {
        process_fails(view, COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE,
                      COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE);
      });
    }
  } else if (verb == "ctrl-wheel") {
    later([view] {
      auto& values = view->settings->values;
      const bool runtime_zooms =
          values.count("IsZoomControlEnabled") == 0 || values["IsZoomControlEnabled"] != FALSE;
      note(runtime_zooms ? "the runtime zoomed the view; the page still says 100 %"
                         : "the page gets ctrl+wheel");
    });
  } else if (verb == "context-menu") {
    later([view, where = rest] {
      MenuArgs* args = new_menu_args(where);
      raise<ICoreWebView2ContextMenuRequestedEventHandler>(
          view->menus, reinterpret_cast<ICoreWebView2*>(view),
          reinterpret_cast<ICoreWebView2ContextMenuRequestedEventArgs*>(args));
      std::string shown;
      for (const MenuItem* item : args->items->items) {
        shown += (shown.empty() ? "" : ",") + item->item_name;
      }
      note(args->handled ? std::string("context menu: none shown")
                         : "context menu: " + (shown.empty() ? std::string("empty") : shown));
    });
  } else {
    fail("unknown step \"" + line + "\"");
  }
  return true;
}

void advance() {
  while (!state.ended && state.pc < state.steps.size()) {
    const std::string& line = state.steps[state.pc];
    if (!run_step(line)) {
      if (GetTickCount64() - state.step_started > 30000) fail("timed out at \"" + line + "\"");
      return;
    }
    if (state.ended) return;
    ++state.pc;
    state.step_started = GetTickCount64();
  }
  if (!state.ended) {
    state.ended = true;
    note("script ended");
  }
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
