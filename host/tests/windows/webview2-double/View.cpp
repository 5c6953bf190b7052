// The objects the shell creates and drives: the environment, the controller, the view and its
// settings. Each call is noted in the transcript; the rules of Runtime.cpp hold for each.
#include "Double.h"

namespace webview2_double {

namespace {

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
// Each line below makes a put and get pair. The name itself becomes the key in values, and the
// ctrl-wheel step looks up "IsZoomControlEnabled" by that same text. A setting the shell never put
// reads as TRUE.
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
  // The table is built once, at the first call, and shared by every Settings object. What belongs
  // to one view lives in the object's values, never in the table.
  static ICoreWebView2Settings3Vtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2Settings3Vtbl>();
// A name bound here needs its SETTING line above, since the macro pastes the names of both
// generated functions. The same name must also be a property of the vtable type.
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
  // query answers for exactly these and IUnknown. All three levels can share one pointer because
  // each later interface only appends methods to the earlier one's table.
  s->iids = {&IID_ICoreWebView2Settings, &IID_ICoreWebView2Settings2, &IID_ICoreWebView2Settings3};
  return s;
}

// The view.
const HRESULT kClosed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

// Every call hands out the view's one Settings object, so a value put through one pointer is read
// through any other. The added reference belongs to the caller, who must release it.
HRESULT STDMETHODCALLTYPE view_get_settings(void* p, ICoreWebView2Settings** out) {
  Settings* s = self<View>(p)->settings;
  ++s->refs;
  *out = reinterpret_cast<ICoreWebView2Settings*>(s);
  return S_OK;
}
// The answer is the current document's address, not the view's address field that a reload uses.
// co_string allocates with CoTaskMemAlloc, so the caller frees the text with CoTaskMemFree.
HRESULT STDMETHODCALLTYPE view_get_source(void* p, LPWSTR* out) {
  *out = co_string(self<View>(p)->document.uri);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE view_navigate(void* p, LPCWSTR uri) {
  UI_THREAD_ONLY("Navigate");
  // The check comes before the note, so a call refused on a closed view leaves no "navigate" line
  // in the transcript.
  if (self<View>(p)->closed) return kClosed;
  std::string target = narrow(uri);
  note("navigate " + target);
  // The task owns a copy of the address, because the caller's string need not outlive the call.
  // The false marks a navigation the host asked for; the script's navigate and reload steps pass
  // true.
  later([target] { navigate_to(target, false); });
  return S_OK;
}
HRESULT STDMETHODCALLTYPE view_reload(void* p) {
  UI_THREAD_ONLY("Reload");
  if (self<View>(p)->closed) return kClosed;
  note("reload");
  // The address is read when the task runs, not when Reload is called, so the task follows
  // whatever state.view and its address are by then.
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
  // The transcript gets the script's length and not its text. The "sends drops" ending lets a step
  // check that the glue can pass files along with a message.
  note("script added, " + std::to_string(text.size()) + " bytes" +
       (text.find("postMessageWithAdditionalObjects") != std::string::npos ? ", sends drops" : ""));
  // The completion runs 100 ms after this call returns, so the handler needs a reference of its
  // own until then. Both ways out of the task below give it back.
  if (done != nullptr) done->lpVtbl->AddRef(done);
  // Ready only once the completion runs, and that is after any navigation asked for meanwhile.
  later_after(100, [view, text, done] {
    // Close may come within the 100 ms. The handler is then released without being invoked, and no
    // "script ready" line is written.
    if (view->closed) {
      if (done != nullptr) done->lpVtbl->Release(done);
      return;
    }
    view->scripts.push_back(text);
    // The glue is called as yanhaiChannel('KEY', handler): the key is what the page prefixes.
    const std::string call = "yanhaiChannel('";
    // The last occurrence is taken, so an earlier mention of the same text does not count. For
    // yanhaiChannel('k1', handler) the key starts 15 characters after the match and ends before
    // the next quote, giving "k1". A script without the call leaves the view's key as it was.
    std::size_t at = text.rfind(call);
    if (at != std::string::npos) {
      std::size_t end = text.find('\'', at + call.size());
      view->key = text.substr(at + call.size(), end - at - call.size());
    }
    // Noted before the handler runs, so that whatever the shell does inside it, such as a
    // Navigate, comes later in the transcript.
    note("script ready");
    if (done != nullptr) {
      // Every script gets the same id.
      done->lpVtbl->Invoke(done, S_OK, L"script-1");
      done->lpVtbl->Release(done);
    }
  });
  return S_OK;
}
// The script is only noted. The completion, if there is one, always reports success with the JSON
// text null, whatever the script would have returned.
HRESULT STDMETHODCALLTYPE view_execute_script(void* p, LPCWSTR script,
                                              ICoreWebView2ExecuteScriptCompletedHandler* done) {
  if (!on_ui_thread("ExecuteScript")) return RPC_E_WRONG_THREAD;
  if (self<View>(p)->closed) return kClosed;
  note("execute-script " + narrow(script));
  if (done != nullptr) {
    // The queued task outlives this call, so it holds its own reference and drops it after Invoke.
    done->lpVtbl->AddRef(done);
    later([done] {
      done->lpVtbl->Invoke(done, S_OK, L"null");
      done->lpVtbl->Release(done);
    });
  }
  return S_OK;
}
// The reply is noted at once but reaches the page in a later task. Tasks run in the order they
// were queued, so replies arrive in the order they were posted.
HRESULT STDMETHODCALLTYPE view_post_string(void* p, LPCWSTR message) {
  if (!on_ui_thread("PostWebMessageAsString")) return RPC_E_WRONG_THREAD;
  if (self<View>(p)->closed) return kClosed;
  std::string text = narrow(message);
  note("reply " + text);
  later([text] { deliver_to_page(text); });
  return S_OK;
}
// A JSON message is noted and goes no further: unlike the string form, nothing is queued for the
// page.
HRESULT STDMETHODCALLTYPE view_post_json(void* p, LPCWSTR message) {
  if (self<View>(p)->closed) return kClosed;
  note("reply-json " + narrow(message));
  return S_OK;
}
HRESULT STDMETHODCALLTYPE view_add_filter(void* p, LPCWSTR uri,
                                          COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  UI_THREAD_ONLY("AddWebResourceRequestedFilter");
  auto* view = self<View>(p);
  // Equal filters are not merged. Adding the same pattern and context twice makes two entries, and
  // it takes two removals to clear them.
  view->filters.push_back({narrow(uri), context});
  note("filter " + narrow(uri) + " context=" + std::to_string(static_cast<int>(context)));
  return S_OK;
}
HRESULT STDMETHODCALLTYPE view_remove_filter(void* p, LPCWSTR uri,
                                             COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  auto& filters = self<View>(p)->filters;
  std::string pattern = narrow(uri);
  for (auto f = filters.begin(); f != filters.end(); ++f) {
    // The pattern is compared as plain text, not as a wildcard, and the context must match too.
    // Only the first match goes; the return right after erase matters, as erase leaves the
    // iterator invalid.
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
  // A refusal leaves the stored level alone, so the getter still gives the earlier one. Its line
  // contains the text of the accepted one: a step "expect memory-target low" matches both, while
  // count-lines compares whole lines and tells them apart.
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

// Adding is refused once the view is closed, but removing is not: Close has emptied the lists by
// then, and remove_handler answers S_OK for a token it does not find. Handlers are taken as
// IUnknown so that all events share one list type; the real interface is named again where the
// event is raised.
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
// Each line ties an event of the interface to its list in View. A list added here must also be
// named in release_handlers, or its handlers would keep their references after Close.
VIEW_EVENT(WebMessageReceived, messages)
VIEW_EVENT(NavigationStarting, navigation)
VIEW_EVENT(NewWindowRequested, new_window)
VIEW_EVENT(WebResourceRequested, resources)
VIEW_EVENT(ProcessFailed, failures)
VIEW_EVENT(WindowCloseRequested, close_requests)
VIEW_EVENT(NavigationCompleted, completions)
VIEW_EVENT(ContextMenuRequested, menus)

View* new_view(Environment* environment) {
  // One table of the highest level serves all the lower ones, because each ICoreWebView2 interface
  // starts with the methods of the one before it.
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
// Pairs the add and remove slots of one event. A name bound here needs its VIEW_EVENT line above.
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
  // Only the answer of query changes: an old runtime's view has the same table but replies
  // E_NOINTERFACE for this level and notes it. start reads the directive before any view is made.
  if (!state.old_runtime) view->iids.push_back(&IID_ICoreWebView2_19);
  // Every view gets fresh settings, so one created after a recovery is back at the defaults until
  // the shell puts its values again.
  view->settings = new_settings();
  view->environment = environment;
  return view;
}

// The controller.
HRESULT STDMETHODCALLTYPE controller_get_view(void* p, ICoreWebView2** out) {
  auto* c = self<Controller>(p);
  if (c->closed) return kClosed;
  // The reference is the caller's to release. One left over shows up as view=1 or more in the line
  // written when the parent window goes.
  ++c->view->refs;
  *out = reinterpret_cast<ICoreWebView2*>(c->view);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_put_bounds(void* p, RECT bounds) {
  UI_THREAD_ONLY("put_Bounds");
  auto* c = self<Controller>(p);
  if (c->closed) return kClosed;
  c->bounds = bounds;
  // Written at every call, even when nothing changed, as left, top, right, bottom: an 800 x 600
  // area at the origin gives "bounds 0 0 800 600".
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
  // Any nonzero BOOL counts as visible, hence the comparison with FALSE. From hidden, two calls
  // with TRUE write "visible yes" twice but "page shown" once.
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
  // Each list is emptied before its handlers are released. Release may run the shell's code, and a
  // remove call made from there finds an empty list instead of changing the one being walked or
  // releasing a handler twice.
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
  // closed alone is not enough to return early: when the browser process ends, the script marks
  // both objects closed but leaves the handlers in place, and the Close that follows must still
  // release them. A repeated Close succeeds without another "controller closed" line.
  if (c->closed && c->view->handlers_released) return S_OK;
  // The flags are set before the handlers go, so a call made back into the view during a Release
  // is already refused. With the document no longer alive, later page steps fail with "no page
  // for".
  c->closed = true;
  c->view->closed = true;
  c->view->document.alive = false;
  c->view->handlers_released = true;
  release_handlers(c->view);
  note("controller closed");
  return S_OK;
}
// Noted as alpha, red, green, blue. first_frame stays as it is, since it tells what shows before
// any colour put here.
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
  // The view's count is not raised for this pointer, so the controller adds nothing to the view
  // count reported when the window goes.
  c->view = view;
  return c;
}

// The parent window, watched as the runtime watches it: a controller still being created when
// the window goes completes with E_ABORT there.
LRESULT CALLBACK watch_parent(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
  if (message == WM_NCDESTROY) {
    // A subclass must be removed before its window is gone, and this is the last message the
    // window gets. DefSubclassProc below still passes the message on.
    RemoveWindowSubclass(window, &watch_parent, 1);
    if (state.held != nullptr) {
      // The pointer is cleared before the handler runs, so the held creation completes only once.
      // Release gives back the reference kept since the request.
      auto* handler = std::exchange(state.held, nullptr);
      note("controller creation aborted");
      handler->lpVtbl->Invoke(handler, E_ABORT, nullptr);
      handler->lpVtbl->Release(handler);
    }
    // The shell's part is over: whatever it still holds of the runtime's is a leak.
    auto held = [](const Object* o) { return o == nullptr ? 0L : o->refs; };
    // The counts are those of the latest objects made. One never created, such as the controller
    // of an aborted creation, counts as 0.
    note("window gone; the shell still holds environment=" +
         std::to_string(held(state.environment)) + " controller=" +
         std::to_string(held(state.controller)) + " view=" + std::to_string(held(state.view)));
  }
  return DefSubclassProc(window, message, w, l);
}

}  // namespace

// What the view shows before the page paints: white, unless the environment variable gave a
// colour when the runtime started ("#AARRGGBB"), or the shell's DefaultBackgroundColor later.
std::string first_frame = "white";

namespace {

void complete_controller(Environment* environment,
                         ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  View* view = new_view(environment);
  Controller* controller = new_controller(view);
  // Set before the handler is invoked, because the shell may use the view from inside it, and
  // queued tasks and script steps find the view through state.
  state.view = view;
  state.controller = controller;
  note("controller created; first frame " + first_frame);
  // The controller is passed without a reference added for the shell. As is usual in COM, a
  // handler that keeps it calls AddRef itself.
  handler->lpVtbl->Invoke(handler, S_OK, reinterpret_cast<ICoreWebView2Controller*>(controller));
  handler->lpVtbl->Release(handler);
}

// The shell's handler behind a relay of the loader (Loader.cpp), made while the loader is here.
ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* through_loader(
    ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  using Relay = void* (*)(void*);
  // GetModuleHandleW does not raise the DLL's load count, so looking the loader up here does not
  // keep it loaded.
  HMODULE loader = GetModuleHandleW(L"WebView2Loader.dll");
  auto relay = loader == nullptr ? nullptr
                                 : reinterpret_cast<Relay>(reinterpret_cast<void*>(
                                       GetProcAddress(loader, "double_relay")));
  if (relay == nullptr) {
    fail("the loader is not loaded while the runtime is used");
    // The caller releases what it gets from here after the completion, so the shell's own handler
    // needs a reference added to balance that.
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
  // Stored before through_loader runs, since a failure there closes the window through
  // state.parent. The script's window steps use it as well.
  state.parent = parent;
  // With the same procedure and id, a second controller on the same parent updates the existing
  // subclass instead of stacking another, so the window's end is noted once.
  SetWindowSubclass(parent, &watch_parent, 1, 0);
  ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler = through_loader(shell);
  note("controller requested");
  // Nothing is queued in this case: the handler waits in state.held until watch_parent sees the
  // window destroyed and completes it with E_ABORT.
  if (state.hold_controller) {
    state.held = handler;
    return S_OK;
  }
  // Posted, so the shell has its S_OK before the handler runs.
  later([environment, handler] { complete_controller(environment, handler); });
  return S_OK;
}

}  // namespace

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
  // Only the first environment interface is offered; asking for a later one gives E_NOINTERFACE.
  e->iids = {&IID_ICoreWebView2Environment};
  return e;
}

}  // namespace webview2_double
