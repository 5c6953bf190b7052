// The parts of the WebView2 runtime double (Runtime.cpp says what it models) that its files
// share: the objects' kinds, the double's state, the UI thread's queue and the transcript.
// Test code only, private to yanhai-webview2-double.dll.
#pragma once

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
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/win/Wide.h"

namespace webview2_double {

// ---- text (Runtime.cpp) ------------------------------------------------------------------------

// The shell may pass no string at all where the interface allows it.
std::string narrow(const wchar_t* text);
using yanhai::win::widen;
LPWSTR co_string(const std::string& text);
std::string env(const char* name);
// The runtime's filter syntax: `*` any run of characters, `?` exactly one.
bool wildcard_match(const char* pattern, const char* text);
std::string origin_of(const std::string& uri);
std::string random_token();

// ---- the transcript (Transcript.cpp) -----------------------------------------------------------

struct Transcript {
  std::vector<std::string> lines;
  std::FILE* file = nullptr;

  void note(std::string line);
};

extern Transcript transcript;
void note(std::string line);

// ---- the UI thread and its queue (Runtime.cpp) -------------------------------------------------

// Runs `task` later on the UI thread, as the runtime runs completions and events.
void later(std::function<void()> task);
// Runs `task` on the UI thread once `ms` have passed: after whatever is posted meanwhile.
void later_after(ULONGLONG ms, std::function<void()> task);

// The runtime's objects belong to the UI thread; other threads get RPC_E_WRONG_THREAD.
bool on_ui_thread(const char* what);
#define UI_THREAD_ONLY(WHAT) \
  if (!on_ui_thread(WHAT)) return RPC_E_WRONG_THREAD

// ---- objects (Objects.cpp) ---------------------------------------------------------------------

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

HRESULT STDMETHODCALLTYPE query(void* p, REFIID riid, void** out);
ULONG STDMETHODCALLTYPE add_ref(void* p);
ULONG STDMETHODCALLTYPE release(void* p);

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

// ---- events' handlers (Objects.cpp) ------------------------------------------------------------

struct Event {
  const char* name;
  std::map<INT64, IUnknown*> handlers;
};

HRESULT add_handler(Event& event, IUnknown* handler, EventRegistrationToken* token);
HRESULT remove_handler(Event& event, EventRegistrationToken token);

// Calls Invoke(sender, args) of every handler, as the typed handler interface H.
template <typename H, typename S, typename A>
void raise(Event& event, S* sender, A* args) {
  auto copy = event.handlers;
  for (auto& [token, handler] : copy) {
    auto* typed = reinterpret_cast<H*>(handler);
    typed->lpVtbl->Invoke(typed, sender, args);
  }
}

// ---- the page: documents and their glue --------------------------------------------------------

struct Document {
  int number = 0;
  std::string uri;
  std::string token;  // the glue's mark for this document
  int next_sequence = 1;
  std::set<std::string> waiting;  // sequence numbers of posts not yet settled
  bool alive = false;
  bool glue = false;  // the shell's script ran in it: window.yanhai exists
};

// ---- the objects' kinds -----------------------------------------------------------------------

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

// ---- the double's state (Runtime.cpp) ---------------------------------------------------------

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

extern State state;

// ---- the objects' makers (Arguments.cpp, View.cpp) --------------------------------------------

Settings* new_settings();
HRESULT STDMETHODCALLTYPE environment_create_response(void*, IStream* content, int status,
                                                      LPCWSTR reason, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** out);
Request* new_request(const std::string& uri);
ResourceArgs* new_resource_args(Request* request, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context);
NavigationArgs* new_navigation_args(const std::string& uri, bool user);
NewWindowArgs* new_new_window_args(const std::string& uri);
File* new_file(const std::string& path);
Collection* new_collection();
MessageArgs* new_message_args(const std::string& source, const std::string& text,
                              Collection* objects);
FailureArgs* new_failure_args(COREWEBVIEW2_PROCESS_FAILED_KIND kind,
                              COREWEBVIEW2_PROCESS_FAILED_REASON reason);
CompletedArgs* new_completed_args(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status);
MenuArgs* new_menu_args(const std::string& where);
Environment* new_environment();

// What the view shows before the page paints (View.cpp).
extern std::string first_frame;

// ---- what the runtime does on its own (Events.cpp) ---------------------------------------------

// Asks the shell for `uri` as the runtime does for a filtered address; notes the answer and
// returns its status (0: not answered by the shell).
int fetch(const std::string& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
          const std::string& save);
void navigate_to(std::string uri, bool user);
void deliver_to_page(const std::string& text);
void page_posts(const std::string& source, const std::string& text, Collection* objects);
std::string glue_message(const std::string& wire);
void complete_navigation(View* view, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status);
void process_fails(View* view, COREWEBVIEW2_PROCESS_FAILED_KIND kind,
                   COREWEBVIEW2_PROCESS_FAILED_REASON reason);

// ---- the script (Script.cpp) -------------------------------------------------------------------

// Notes the failure, ends the script and closes the window.
void fail(const std::string& why);
// Runs the script's steps until one waits.
void advance();

}  // namespace webview2_double
