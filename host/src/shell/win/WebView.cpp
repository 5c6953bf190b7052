#include "shell/win/WebView.h"

// WebView2.h needs the COM declarations first.
#include <WebView2.h>
#include <objbase.h>
#include <shlwapi.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "assets/AssetServer.h"
#include "channel/Call.h"
#include "channel/ChannelGlue.h"
#include "channel/CommandRouter.h"
#include "shell/common/PageRules.h"
#include "shell/win/Com.h"
#include "shell/win/StartupError.h"
#include "shell/win/Wide.h"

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
  HMODULE loader = nullptr;
  CreateEnvironment create = nullptr;
  ReplyQueue replies;
  std::string key = channel_key();  // see on_message
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> view;
  bool low_memory = false;  // the window is minimized, so the view's memory is to be kept low

  Parts(HWND w, const CommandRouter& r, const AssetServer& a, ViewOptions o,
        std::function<void(const std::string&)> f)
      : window(w),
        router(r),
        assets(a),
        options(std::move(o)),
        failed(std::move(f)),
        // Runs on worker threads: only posts a message, which is harmless once the window is gone.
        replies([w] { PostMessageW(w, WebView::kRepliesWaiting, 0, 0); }) {}

  ~Parts() {
    replies.close();
    release_view();
    // Last: the loader made what was just released.
    if (loader != nullptr) FreeLibrary(loader);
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
    loader = LoadLibraryW(L"WebView2Loader.dll");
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
    // The browser's own keys (reload, print, find bar, save, history) are not the dictionary's;
    // copy, paste and selection keys stay, and so do the context menu (copy) and zooming with the
    // wheel or a pinch, a reading aid for rare characters.
    if (auto settings3 = settings.query<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3)) {
      settings3->put_AreBrowserAcceleratorKeysEnabled(options.developer_tools ? TRUE : FALSE);
    }

    check(view->AddScriptToExecuteOnDocumentCreated(
              widen(channel_glue_script(key, webview2_channel_adapter(key, options.file_drop)))
                  .c_str(),
              nullptr),
          "the page glue cannot be added");
    EventRegistrationToken token;
    check(view->add_WebMessageReceived(
              handler<ICoreWebView2WebMessageReceivedEventHandler>(
                  IID_ICoreWebView2WebMessageReceivedEventHandler,
                  [](Parts& self, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                    self.on_message(args);
                    return S_OK;
                  })
                  .get(),
              &token),
          "the command channel cannot be attached");
    check(view->add_NavigationStarting(
              handler<ICoreWebView2NavigationStartingEventHandler>(
                  IID_ICoreWebView2NavigationStartingEventHandler,
                  [](Parts& self, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                    self.on_navigation(args);
                    return S_OK;
                  })
                  .get(),
              &token),
          "the navigation lock cannot be attached");
    check(view->add_NewWindowRequested(
              handler<ICoreWebView2NewWindowRequestedEventHandler>(
                  IID_ICoreWebView2NewWindowRequestedEventHandler,
                  [](Parts& self, ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                    self.on_new_window(args);
                    // Handled without a new window: the page's window.open gets null.
                    return args->put_Handled(TRUE);
                  })
                  .get(),
              &token),
          "new windows cannot be refused");
    check(view->add_WindowCloseRequested(handler<ICoreWebView2WindowCloseRequestedEventHandler>(
                                             IID_ICoreWebView2WindowCloseRequestedEventHandler,
                                             [](Parts& self, ICoreWebView2*, IUnknown*) {
                                               // window.close() from the page closes the window, as
                                               // on every platform.
                                               PostMessageW(self.window, WM_CLOSE, 0, 0);
                                               return S_OK;
                                             })
                                             .get(),
                                         &token),
          "the page's window.close cannot be attached");
    check(view->add_ProcessFailed(
              handler<ICoreWebView2ProcessFailedEventHandler>(
                  IID_ICoreWebView2ProcessFailedEventHandler,
                  [](Parts& self, ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                    self.on_process_failed(args);
                    return S_OK;
                  })
                  .get(),
              &token),
          "the web view's failures cannot be watched");
    std::wstring filter = widen(std::string(kViewOrigin) + "/*");
    check(
        view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
        "the app-local origin cannot be registered");
    check(view->add_WebResourceRequested(handler<ICoreWebView2WebResourceRequestedEventHandler>(
                                             IID_ICoreWebView2WebResourceRequestedEventHandler,
                                             [](Parts& self, ICoreWebView2*,
                                                ICoreWebView2WebResourceRequestedEventArgs* args) {
                                               return self.on_request(args);
                                             })
                                             .get(),
                                         &token),
          "the app-local origin cannot be answered");
    fit();
    check(controller->put_IsVisible(TRUE), "the web view cannot be shown");
    // A new view starts at the normal level: one made (or made anew) while the window is
    // minimized is set low at once.
    low_memory = IsIconic(window) != FALSE;
    if (low_memory) apply_memory_target();
    check(view->Navigate(widen(options.start_uri).c_str()), "the start page cannot be opened");
    if (GetFocus() == window) focus();
  }

  // A new runtime, environment and view after the browser process has gone.
  void recreate() {
    release_view();
    HRESULT result = create_environment();
    if (FAILED(result))
      failed(describe_failure("the WebView2 environment cannot be created", result));
  }

  void focus() {
    if (controller) controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }

  void fit() {
    if (!controller) return;
    RECT bounds;
    GetClientRect(window, &bounds);
    controller->put_Bounds(bounds);
  }

  void moved() {
    // Popups of the view (a select's list) open where the window now is.
    if (controller) controller->NotifyParentWindowPositionChanged();
  }

  void minimized(bool now) {
    if (now == low_memory) return;
    low_memory = now;
    apply_memory_target();
  }

  // The runtime's "low" target may trim and even swap out the browser's memory while scripts keep
  // running, so the level goes back to normal as soon as the window shows again (the runtime does
  // not do that by itself). The view stays visible meanwhile: the target needs no IsVisible
  // change, and TrySuspend, which would move the level too, is never called. Best effort: a
  // runtime older than ICoreWebView2_19 lacks it, and a refused level changes nothing the user
  // sees, so neither is an error.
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

  void on_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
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
    // Only the glue, injected into the top frame, knows the key that prefixes its messages.
    if (!envelope || !envelope->body.starts_with(key)) {
      send(envelope ? envelope->reply(Call::error_reply(nullptr, kRefusal))
                    : Call::error_reply(nullptr, kRefusal));
      return;
    }
    const std::string_view wire = envelope->body.substr(key.size());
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

  void on_navigation(ICoreWebView2NavigationStartingEventArgs* args) {
    CoString uri;
    args->get_Uri(uri.put());
    NavigationDecision decision = decide_navigation(options.policy, uri.utf8());
    if (decision.action == NavigationAction::allow) return;
    args->put_Cancel(TRUE);
    if (decision.action == NavigationAction::file_drop && options.file_drop) {
      report_drop({decision.dropped_path});
    }
  }

  void on_new_window(ICoreWebView2NewWindowRequestedEventArgs* args) {
    // A file dropped on a page that does not take it asks for a window showing the file.
    CoString uri;
    args->get_Uri(uri.put());
    NavigationDecision decision = decide_navigation(options.policy, uri.utf8());
    if (decision.action == NavigationAction::file_drop && options.file_drop) {
      report_drop({decision.dropped_path});
    }
  }

  void on_process_failed(ICoreWebView2ProcessFailedEventArgs* args) {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind;
    if (FAILED(args->get_ProcessFailedKind(&kind))) return;
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) {
      // The runtime shows its error page in a new page process: show ours again instead.
      if (view) view->Reload();
    } else if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
      // The view is closed for good; a new one is made outside this event.
      PostMessageW(window, WebView::kRecreate, 0, 0);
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

void WebView::deliver_replies() {
  for (const std::string& reply : parts_->replies.take()) parts_->send(reply);
}

}  // namespace yanhai::win
