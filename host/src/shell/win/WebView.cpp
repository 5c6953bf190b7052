#include "shell/win/WebView.h"

// WebView2.h needs the COM declarations first.
#include <WebView2.h>
#include <objbase.h>
#include <shlwapi.h>

#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/AssetServer.h"
#include "channel/Call.h"
#include "channel/ChannelGlue.h"
#include "channel/CommandRouter.h"
#include "shell/common/WebView2Channel.h"
#include "shell/win/Com.h"
#include "shell/win/Notice.h"
#include "shell/win/StartupError.h"
#include "shell/win/Wide.h"
#include "shell/win/portable/ChannelEnvelope.h"
#include "shell/win/portable/DropScript.h"
#include "shell/win/portable/NavigationLock.h"
#include "shell/win/portable/ResponseHead.h"
#include "shell/win/portable/SenderCheck.h"

namespace yanhai::win {
namespace {

using CreateEnvironment =
    HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
using BrowserVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);

// A string handed out by WebView2, freed with CoTaskMemFree.
class CoString {
 public:
  CoString() = default;
  CoString(const CoString&) = delete;
  CoString& operator=(const CoString&) = delete;
  ~CoString() { CoTaskMemFree(p_); }
  LPWSTR* put() { return &p_; }
  std::string utf8() const { return p_ != nullptr ? narrow(p_) : std::string(); }
  bool empty() const { return p_ == nullptr || *p_ == L'\0'; }

 private:
  LPWSTR p_ = nullptr;
};

void check(HRESULT result, const char* what) {
  if (FAILED(result)) throw StartupError(describe_failure(what, result));
}

// WebView2Loader.dll, from the program's own folder only: the working folder and PATH are where
// anyone may have put a DLL of that name. It stays loaded until the process ends: the runtime's
// objects call code of the loader, and nothing says when the last of them is gone (a controller
// still being created completes only after the window's WM_DESTROY).
HMODULE webview2_loader() {
  static HMODULE loader =
      LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  return loader;
}

// The runtime's own menu items that stay in the page's context menu: the text editing ones.
// "Save as", "Print", history and the rest are the browser's, not the dictionary's.
bool kept_in_context_menu(std::string_view name) {
  return name == "copy" || name == "selectAll" || name == "cut" || name == "paste";
}

// Automatic recoveries from a failed page or browser process: at most this many within the
// period; one more failure, and the window says so and waits for the user.
constexpr std::size_t kRecoveries = 3;
constexpr ULONGLONG kRecoveryPeriodMs = 60'000;

}  // namespace

// The view's parts. Every handler given to the runtime holds them weakly: the runtime may call
// one after the window has gone (a controller still being created completes with E_ABORT when
// its parent window is destroyed, after our WM_DESTROY).
struct WebView::Parts : std::enable_shared_from_this<WebView::Parts> {
  HWND window;
  const CommandRouter& router;
  const AssetServer& assets;
  ViewOptions options;
  std::function<void(const std::string&)> failed;
  CreateEnvironment create = nullptr;
  ReplyQueue replies;
  std::string key = channel_key();  // see on_message
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> view;
  bool low_memory = false;  // the window is minimized, so the view's memory is to be kept low
  Notice notice;
  bool unresponsive = false;         // the notice asks whether to wait for the page
  bool browser_gone = false;         // the last failure closed the view for good
  std::deque<ULONGLONG> recoveries;  // when the recent automatic recoveries were

  Parts(HWND w, const CommandRouter& r, const AssetServer& a, ViewOptions o,
        std::function<void(const std::string&)> f)
      : window(w),
        router(r),
        assets(a),
        options(std::move(o)),
        failed(std::move(f)),
        // Runs on worker threads: only posts a message, which is harmless once the window is gone.
        replies([w] { PostMessageW(w, WebView::kRepliesWaiting, 0, 0); }),
        notice(w) {}

  ~Parts() {
    replies.close();
    release_view();
  }

  void release_view() {
    if (controller) controller->Close();
    view.reset();
    controller.reset();
    environment.reset();
  }

  // A handler whose function runs only while the parts live; `gone` answers otherwise.
  template <typename I, typename F, typename G>
  ComPtr<I> handler(REFIID iid, F f, G gone) {
    return make_handler<I>(iid, [weak = weak_from_this(), f, gone](auto... args) -> HRESULT {
      std::shared_ptr<Parts> self = weak.lock();
      if (!self) return gone(args...);
      return f(*self, args...);
    });
  }
  template <typename I, typename F>
  ComPtr<I> handler(REFIID iid, F f) {
    return handler<I>(iid, f, [](auto...) { return S_OK; });
  }

  void start() {
    // The loader ships beside yanhai.exe; it finds the installed runtime.
    HMODULE loader = webview2_loader();
    if (loader == nullptr) {
      throw RuntimeMissing(describe_failure("WebView2Loader.dll cannot be loaded",
                                            HRESULT_FROM_WIN32(GetLastError())));
    }
    auto version = reinterpret_cast<BrowserVersion>(reinterpret_cast<void*>(
        GetProcAddress(loader, "GetAvailableCoreWebView2BrowserVersionString")));
    create = reinterpret_cast<CreateEnvironment>(reinterpret_cast<void*>(
        GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
    if (version == nullptr || create == nullptr) {
      throw StartupError("WebView2Loader.dll lacks the functions yanhai needs");
    }
    CoString installed;
    HRESULT found = version(nullptr, installed.put());
    if (FAILED(found) || installed.empty()) {
      throw RuntimeMissing(FAILED(found) ? describe_failure("no runtime found", found)
                                         : "no runtime found");
    }
    check(create_environment(), "the WebView2 environment cannot be created");
  }

  HRESULT create_environment() {
    // What the view shows before its first frame of the page: the window's own background,
    // which is the page's. Set on DefaultBackgroundColor alone, the colour may come too late and
    // leave a white flicker; the runtime reads this variable when it starts.
    if (options.transparent)
      SetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", L"00000000");
    auto on_environment = handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
        [](Parts& self, HRESULT result, ICoreWebView2Environment* created) -> HRESULT {
          if (FAILED(result) || created == nullptr) {
            self.failed(describe_failure("the WebView2 environment cannot be created", result));
            return S_OK;
          }
          self.environment = ComPtr<ICoreWebView2Environment>::share(created);
          self.create_controller();
          return S_OK;
        });
    return create(nullptr, options.profile_folder.c_str(), nullptr, on_environment.get());
  }

  void create_controller() {
    auto on_controller = handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
        [](Parts& self, HRESULT result, ICoreWebView2Controller* created) -> HRESULT {
          if (FAILED(result) || created == nullptr) {
            self.failed(describe_failure("the web view cannot be created", result));
            return S_OK;
          }
          self.controller = ComPtr<ICoreWebView2Controller>::share(created);
          try {
            self.set_up();
          } catch (const std::exception& error) {
            self.failed(error.what());
          }
          return S_OK;
        },
        [](HRESULT, ICoreWebView2Controller* created) -> HRESULT {
          // The window went while the view was being made: nobody will show it.
          if (created != nullptr) created->Close();
          return S_OK;
        });
    HRESULT result = environment->CreateCoreWebView2Controller(window, on_controller.get());
    if (FAILED(result)) failed(describe_failure("the web view cannot be created", result));
  }

  void set_up() {
    check(controller->get_CoreWebView2(view.put()), "the web view cannot be reached");
    // A transparent view shows the window's own painted background until the page paints.
    if (options.transparent) {
      if (auto controller2 =
              controller.query<ICoreWebView2Controller2>(IID_ICoreWebView2Controller2)) {
        controller2->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{0, 0, 0, 0});
      }
    }
    ComPtr<ICoreWebView2Settings> settings;
    check(view->get_Settings(settings.put()), "the web view's settings cannot be reached");
    settings->put_AreDevToolsEnabled(options.developer_tools ? TRUE : FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    // The page zooms itself (Ctrl +/-/0 and Ctrl+wheel, shown in its tool box); the runtime's
    // zoom would be a second one that Ctrl+0 does not undo.
    settings->put_IsZoomControlEnabled(FALSE);
    // The browser's own keys (reload, print, find bar, save, history) are not the dictionary's;
    // copy, paste and selection keys stay.
    if (auto settings3 = settings.query<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3)) {
      settings3->put_AreBrowserAcceleratorKeysEnabled(options.developer_tools ? TRUE : FALSE);
    }
    attach_events();
    std::wstring filter = widen(std::string(kViewOrigin) + "/*");
    check(
        view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
        "the app-local origin cannot be registered");
    fit();
    // A new view starts at the normal level: one made (or made anew) while the window is
    // minimized is set low at once, and hidden.
    low_memory = IsIconic(window) != FALSE;
    if (low_memory) apply_memory_target();
    show_if_seen();
    // The glue is ready only when its completion has run; a page opened before might lack it,
    // and then every call of the page would fail. So the start page opens from the completion.
    check(view->AddScriptToExecuteOnDocumentCreated(
              widen(channel_glue_script(key, webview2_channel_adapter(key, options.file_drop)))
                  .c_str(),
              handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
                  IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                  [](Parts& self, HRESULT result, LPCWSTR) -> HRESULT {
                    if (FAILED(result)) {
                      self.failed(describe_failure("the page glue cannot be added", result));
                    } else if (self.view) {
                      HRESULT opened = self.view->Navigate(widen(self.options.start_uri).c_str());
                      if (FAILED(opened)) {
                        self.failed(describe_failure("the start page cannot be opened", opened));
                      }
                    }
                    return S_OK;
                  })
                  .get()),
          "the page glue cannot be added");
    if (GetFocus() == window) focus();
  }

  // Adds `on` as the handler of one of the view's events: `add` is the view's add_ method of
  // that event, `iid` its handler interface.
  template <typename V, typename H, typename A>
  void listen(V* target, HRESULT (STDMETHODCALLTYPE V::*add)(H*, EventRegistrationToken*),
              REFIID iid, HRESULT (Parts::*on)(A*), const char* what) {
    EventRegistrationToken token;
    ComPtr<H> made = handler<H>(
        iid, [on](Parts& self, ICoreWebView2*, A* args) -> HRESULT { return (self.*on)(args); });
    check((target->*add)(made.get(), &token), what);
  }

  void attach_events() {
    ICoreWebView2* v = view.get();
    listen(v, &ICoreWebView2::add_WebMessageReceived,
           IID_ICoreWebView2WebMessageReceivedEventHandler, &Parts::on_message,
           "the command channel cannot be attached");
    listen(v, &ICoreWebView2::add_NavigationStarting,
           IID_ICoreWebView2NavigationStartingEventHandler, &Parts::on_navigation,
           "the navigation lock cannot be attached");
    listen(v, &ICoreWebView2::add_NewWindowRequested,
           IID_ICoreWebView2NewWindowRequestedEventHandler, &Parts::on_new_window,
           "new windows cannot be refused");
    listen(v, &ICoreWebView2::add_WindowCloseRequested,
           IID_ICoreWebView2WindowCloseRequestedEventHandler, &Parts::on_close_requested,
           "the page's window.close cannot be attached");
    listen(v, &ICoreWebView2::add_ProcessFailed, IID_ICoreWebView2ProcessFailedEventHandler,
           &Parts::on_process_failed, "the web view's failures cannot be watched");
    listen(v, &ICoreWebView2::add_NavigationCompleted,
           IID_ICoreWebView2NavigationCompletedEventHandler, &Parts::on_navigation_completed,
           "the page's loads cannot be watched");
    listen(v, &ICoreWebView2::add_WebResourceRequested,
           IID_ICoreWebView2WebResourceRequestedEventHandler, &Parts::on_request,
           "the app-local origin cannot be answered");
    // Best effort: a runtime older than ICoreWebView2_11 keeps its whole menu.
    if (auto view11 = view.query<ICoreWebView2_11>(IID_ICoreWebView2_11)) {
      try {
        listen(view11.get(), &ICoreWebView2_11::add_ContextMenuRequested,
               IID_ICoreWebView2ContextMenuRequestedEventHandler, &Parts::on_context_menu,
               "the context menu cannot be trimmed");
      } catch (const StartupError&) {
        // The menu stays whole; nothing else depends on it.
      }
    }
  }

  HRESULT on_close_requested(IUnknown*) {
    // window.close() from the page closes the window, as on every platform.
    PostMessageW(window, WM_CLOSE, 0, 0);
    return S_OK;
  }

  HRESULT on_navigation_completed(ICoreWebView2NavigationCompletedEventArgs* args) {
    BOOL success = FALSE;
    args->get_IsSuccess(&success);
    // A page that loads answers again: there is nothing left to wait for.
    if (success && unresponsive) dismiss_notice();
    return S_OK;
  }

  HRESULT on_context_menu(ICoreWebView2ContextMenuRequestedEventArgs* args) {
    trim_context_menu(args);
    return S_OK;
  }

  static void trim_context_menu(ICoreWebView2ContextMenuRequestedEventArgs* args) {
    ComPtr<ICoreWebView2ContextMenuItemCollection> items;
    if (FAILED(args->get_MenuItems(items.put())) || !items) return;
    UINT32 count = 0;
    items->get_Count(&count);
    // From the end, so that removing keeps the indexes still to look at.
    for (UINT32 i = count; i-- > 0;) {
      ComPtr<ICoreWebView2ContextMenuItem> item;
      CoString name;
      if (FAILED(items->GetValueAtIndex(i, item.put())) || FAILED(item->get_Name(name.put())) ||
          !kept_in_context_menu(name.utf8())) {
        items->RemoveValueAtIndex(i);
      }
    }
    items->get_Count(&count);
    // Nothing left (no selection, no field): no menu at all rather than an empty one.
    if (count == 0) args->put_Handled(TRUE);
  }

  // A new runtime, environment and view after the browser process has gone.
  void recreate() {
    browser_gone = false;
    release_view();
    HRESULT result = create_environment();
    if (FAILED(result))
      failed(describe_failure("the WebView2 environment cannot be created", result));
  }

  void focus() {
    if (notice.showing()) {
      notice.focus();
    } else if (controller) {
      controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    }
  }

  void fit() {
    notice.layout();
    // Minimized, the client area is 0 x 0: the page would lay out at that size for nothing, and
    // again on restore. It keeps its size, hidden instead (see minimized).
    if (!controller || IsIconic(window)) return;
    RECT bounds;
    GetClientRect(window, &bounds);
    controller->put_Bounds(bounds);
  }

  // The view is shown unless the window is minimized or a notice takes its place. Hidden, the
  // page's animations and timers are throttled, and the runtime trims its caches.
  void show_if_seen() {
    if (controller) controller->put_IsVisible(!low_memory && !notice.showing() ? TRUE : FALSE);
  }

  void moved() {
    // Popups of the view (a select's list) open where the window now is.
    if (controller) controller->NotifyParentWindowPositionChanged();
  }

  void minimized(bool now) {
    if (now == low_memory) return;
    low_memory = now;
    show_if_seen();
    apply_memory_target();
  }

  // The runtime's "low" target may trim and even swap out the browser's memory, so the level goes
  // back to normal as soon as the window shows again (the runtime does not do that by itself).
  // TrySuspend, which would move the level too, is never called. Best effort: a runtime older
  // than ICoreWebView2_19 lacks it, and a refused level changes nothing the user sees, so neither
  // is an error.
  void apply_memory_target() {
    if (!view) return;
    if (auto view19 = view.query<ICoreWebView2_19>(IID_ICoreWebView2_19)) {
      view19->put_MemoryUsageTargetLevel(low_memory
                                             ? COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_LOW
                                             : COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_NORMAL);
    }
  }

  void send(const std::string& reply) {
    if (view) view->PostWebMessageAsString(widen(reply).c_str());
  }

  HRESULT on_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
    receive(args);
    return S_OK;
  }

  void receive(ICoreWebView2WebMessageReceivedEventArgs* args) {
    CoString source;
    CoString message;
    args->get_Source(source.put());
    if (FAILED(args->TryGetWebMessageAsString(message.put()))) {
      send(Call::error_reply(nullptr, "a command message must be a JSON text"));
      return;
    }
    const std::string text = message.utf8();
    const std::optional<ChannelEnvelope> envelope = open_envelope(text);
    constexpr char kRefusal[] = "commands are accepted only from the app's own pages";
    // A message without the glue's key comes from another script of the page than the glue.
    if (!envelope || !envelope->body.starts_with(key)) {
      send(envelope ? envelope->reply(Call::error_reply(nullptr, kRefusal))
                    : Call::error_reply(nullptr, kRefusal));
      return;
    }
    const std::string_view wire = envelope->body.substr(key.size());
    // Only the top-level document's posts reach this event, and the glue runs in subframes too:
    // the sender's address is what tells the app's own page from another.
    if (std::optional<std::string> refusal = refuse_sender(options.policy, source.utf8(), wire)) {
      send(envelope->reply(*refusal));
      return;
    }
    if (envelope->post == "0" && wire == "drop") {
      if (options.file_drop) on_drop(args);
      return;
    }
    // The envelope's text goes with the sink: the message is gone when the reply comes.
    router.dispatch(wire, [sink = replies.sink(), to = envelope->reply("")](std::string reply) {
      sink(to + reply);
    });
  }

  // The drop message: its additional objects are the dropped files.
  void on_drop(ICoreWebView2WebMessageReceivedEventArgs* args) {
    auto args2 = ComPtr<ICoreWebView2WebMessageReceivedEventArgs>::share(args)
                     .query<ICoreWebView2WebMessageReceivedEventArgs2>(
                         IID_ICoreWebView2WebMessageReceivedEventArgs2);
    ComPtr<ICoreWebView2ObjectCollectionView> objects;
    if (!args2 || FAILED(args2->get_AdditionalObjects(objects.put())) || !objects) return;
    UINT32 count = 0;
    objects->get_Count(&count);
    std::vector<std::string> paths;
    for (UINT32 i = 0; i < count; ++i) {
      ComPtr<IUnknown> object;
      if (FAILED(objects->GetValueAtIndex(i, object.put()))) continue;
      auto file = object.query<ICoreWebView2File>(IID_ICoreWebView2File);
      CoString path;
      if (file && SUCCEEDED(file->get_Path(path.put())) && !path.empty()) {
        paths.push_back(path.utf8());
      }
    }
    report_drop(paths);
  }

  void report_drop(const std::vector<std::string>& paths) {
    if (!paths.empty() && view) {
      view->ExecuteScript(widen(file_drop_script(paths)).c_str(), nullptr);
    }
  }

  HRESULT on_navigation(ICoreWebView2NavigationStartingEventArgs* args) {
    CoString uri;
    args->get_Uri(uri.put());
    NavigationDecision decision = decide_navigation(options.policy, uri.utf8());
    if (decision.action == NavigationAction::allow) return S_OK;
    args->put_Cancel(TRUE);
    if (decision.action == NavigationAction::file_drop && options.file_drop) {
      report_drop({decision.dropped_path});
    }
    return S_OK;
  }

  HRESULT on_new_window(ICoreWebView2NewWindowRequestedEventArgs* args) {
    // A file dropped on a page that does not take it asks for a window showing the file.
    CoString uri;
    args->get_Uri(uri.put());
    NavigationDecision decision = decide_navigation(options.policy, uri.utf8());
    if (decision.action == NavigationAction::file_drop && options.file_drop) {
      report_drop({decision.dropped_path});
    }
    // Handled without a new window: no window loads, and the page's window.open gets a stand-in
    // window object.
    return args->put_Handled(TRUE);
  }

  // The failures the app must handle itself; the runtime recovers from the others (GPU, utility
  // and helper processes) on its own, and the page has no subframes of its own.
  HRESULT on_process_failed(ICoreWebView2ProcessFailedEventArgs* args) {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind;
    if (FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
    switch (kind) {
      case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
      case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
        // The page's process: the runtime shows its error page in a new one, and ours is shown
        // again instead. The browser process: the view is closed for good, and a new one is
        // made outside this event. Either may fail again at once (a process that cannot start,
        // memory that runs out again), so only a few times in a row.
        browser_gone = kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
        if (!may_recover()) {
          unresponsive = false;
          notice.show(L"页面接连意外退出，已停止自动重新加载。", {{Notice::kReload, L"重新加载"}});
          show_if_seen();
        } else if (browser_gone) {
          PostMessageW(window, WebView::kRecreate, 0, 0);
        } else if (view) {
          view->Reload();
        }
        break;
      case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
        // Raised every few seconds while the page hangs; a reload would lose what the page is
        // doing, so the user decides, once.
        if (notice.showing()) break;
        unresponsive = true;
        notice.show(L"页面没有响应。", {{Notice::kReload, L"重新加载"}, {Notice::kWait, L"等待"}});
        show_if_seen();
        break;
      default:
        break;
    }
    return S_OK;
  }

  bool may_recover() {
    const ULONGLONG now = GetTickCount64();
    while (!recoveries.empty() && now - recoveries.front() > kRecoveryPeriodMs) {
      recoveries.pop_front();
    }
    if (recoveries.size() >= kRecoveries) return false;
    recoveries.push_back(now);
    return true;
  }

  void dismiss_notice() {
    notice.hide();
    unresponsive = false;
    show_if_seen();
    if (GetFocus() == nullptr || GetFocus() == window) focus();
  }

  // A button of the notice.
  void command(int id) {
    if (!notice.showing()) return;
    if (id == Notice::kWait) {
      dismiss_notice();
    } else if (id == Notice::kReload) {
      // The user asked: a fresh count of automatic recoveries.
      recoveries.clear();
      const bool recreate = browser_gone && !unresponsive;
      dismiss_notice();
      if (recreate) {
        this->recreate();
      } else if (view) {
        view->Reload();
      }
    }
  }

  HRESULT on_request(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    if (FAILED(args->get_Request(request.put()))) return S_OK;
    CoString uri;
    request->get_Uri(uri.put());
    HttpResponse response = assets.serve(uri.utf8());
    ComPtr<IStream> body;
    *body.put() = SHCreateMemStream(reinterpret_cast<const BYTE*>(response.body.data()),
                                    static_cast<UINT>(response.body.size()));
    ComPtr<ICoreWebView2WebResourceResponse> answer;
    HRESULT made = environment->CreateWebResourceResponse(
        body.get(), response.status, widen(reason_phrase(response.status)).c_str(),
        widen(header_block(response)).c_str(), answer.put());
    if (FAILED(made)) return made;
    return args->put_Response(answer.get());
  }
};

WebView::WebView(HWND window, const CommandRouter& router, const AssetServer& assets,
                 ViewOptions options, std::function<void(const std::string&)> failed)
    : parts_(
          std::make_shared<Parts>(window, router, assets, std::move(options), std::move(failed))) {
  parts_->start();
}

WebView::~WebView() = default;

void WebView::fit() { parts_->fit(); }

void WebView::focus() { parts_->focus(); }

void WebView::moved() { parts_->moved(); }

void WebView::minimized(bool minimized) { parts_->minimized(minimized); }

void WebView::recreate() { parts_->recreate(); }

void WebView::command(int id) { parts_->command(id); }

void WebView::deliver_replies() {
  for (const std::string& reply : parts_->replies.take()) parts_->send(reply);
}

}  // namespace yanhai::win
