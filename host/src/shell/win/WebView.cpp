#include "shell/win/WebView.h"

// WebView2.h needs the COM declarations first.
#include <WebView2.h>
#include <objbase.h>
#include <shlwapi.h>

#include <utility>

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

// The shared glue's handler over chrome.webview: each post settles with the one reply whose id
// is the message's callback or error id.
constexpr char kHandler[] = R"JS((() => {
  const channel = window.chrome && window.chrome.webview;
  if (!channel) return undefined;
  const waiting = new Map();
  channel.addEventListener('message', (event) => {
    let id = null;
    try { id = JSON.parse(event.data).id; } catch (e) { return; }
    const settle = waiting.get(id);
    if (settle) settle(event.data);
  });
  return {
    postMessage(text) {
      return new Promise((resolve) => {
        const { callback, error } = JSON.parse(text.slice(text.indexOf('{')));
        const settle = (reply) => { waiting.delete(callback); waiting.delete(error); resolve(reply); };
        waiting.set(callback, settle);
        waiting.set(error, settle);
        channel.postMessage(text);
      });
    },
  };
})())JS";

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

struct WebView::Parts {
  HWND window;
  const CommandRouter& router;
  const AssetServer& assets;
  ViewOptions options;
  std::function<void(const std::string&)> failed;
  HMODULE loader = nullptr;
  ReplyQueue replies;
  std::string key = channel_key();  // see on_message
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> view;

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
    if (controller) controller->Close();
    if (loader != nullptr) FreeLibrary(loader);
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
    auto create = reinterpret_cast<CreateEnvironment>(reinterpret_cast<void*>(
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
    auto on_environment = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
        [this](HRESULT result, ICoreWebView2Environment* created) -> HRESULT {
          if (FAILED(result) || created == nullptr) {
            failed(describe_failure("the WebView2 environment cannot be created", result));
            return S_OK;
          }
          environment = ComPtr<ICoreWebView2Environment>::share(created);
          create_controller();
          return S_OK;
        });
    check(create(nullptr, options.profile_folder.c_str(), nullptr, on_environment.get()),
          "the WebView2 environment cannot be created");
  }

  void create_controller() {
    auto on_controller = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
        [this](HRESULT result, ICoreWebView2Controller* created) -> HRESULT {
          if (FAILED(result) || created == nullptr) {
            failed(describe_failure("the web view cannot be created", result));
            return S_OK;
          }
          controller = ComPtr<ICoreWebView2Controller>::share(created);
          try {
            set_up();
          } catch (const std::exception& error) {
            failed(error.what());
          }
          return S_OK;
        });
    HRESULT result = environment->CreateCoreWebView2Controller(window, on_controller.get());
    if (FAILED(result)) failed(describe_failure("the web view cannot be created", result));
  }

  void set_up() {
    check(controller->get_CoreWebView2(view.put()), "the web view cannot be reached");
    // The window is transparent until the page's opaque background covers it.
    if (auto controller2 =
            controller.query<ICoreWebView2Controller2>(IID_ICoreWebView2Controller2)) {
      controller2->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{0, 0, 0, 0});
    }
    ComPtr<ICoreWebView2Settings> settings;
    check(view->get_Settings(settings.put()), "the web view's settings cannot be reached");
    settings->put_AreDevToolsEnabled(options.developer_tools ? TRUE : FALSE);
    settings->put_IsStatusBarEnabled(FALSE);

    check(view->AddScriptToExecuteOnDocumentCreated(
              widen(channel_glue_script(key, kHandler)).c_str(), nullptr),
          "the page glue cannot be added");
    EventRegistrationToken token;
    check(view->add_WebMessageReceived(
              make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
                  IID_ICoreWebView2WebMessageReceivedEventHandler,
                  [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                    on_message(args);
                    return S_OK;
                  })
                  .get(),
              &token),
          "the command channel cannot be attached");
    check(view->add_NavigationStarting(
              make_handler<ICoreWebView2NavigationStartingEventHandler>(
                  IID_ICoreWebView2NavigationStartingEventHandler,
                  [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                    on_navigation(args);
                    return S_OK;
                  })
                  .get(),
              &token),
          "the navigation lock cannot be attached");
    check(view->add_NewWindowRequested(
              make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
                  IID_ICoreWebView2NewWindowRequestedEventHandler,
                  [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                    // Handled without a new window: the page's window.open gets null.
                    return args->put_Handled(TRUE);
                  })
                  .get(),
              &token),
          "new windows cannot be refused");
    std::wstring filter = widen(std::string(kViewOrigin) + "/*");
    check(
        view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
        "the app-local origin cannot be registered");
    check(view->add_WebResourceRequested(
              make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
                  IID_ICoreWebView2WebResourceRequestedEventHandler,
                  [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                    return on_request(args);
                  })
                  .get(),
              &token),
          "the app-local origin cannot be answered");
    fit();
    check(controller->put_IsVisible(TRUE), "the web view cannot be shown");
    check(view->Navigate(widen(options.start_uri).c_str()), "the start page cannot be opened");
    if (GetFocus() == window) focus();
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
    // Only the glue, injected into the top frame, knows the key that prefixes its messages.
    if (!text.starts_with(key)) {
      send(Call::error_reply(nullptr, "commands are accepted only from the app's own pages"));
      return;
    }
    const std::string_view wire = std::string_view(text).substr(key.size());
    if (std::optional<std::string> refusal = refuse_sender(options.policy, source.utf8(), wire)) {
      send(*refusal);
      return;
    }
    router.dispatch(wire, replies.sink());
  }

  void on_navigation(ICoreWebView2NavigationStartingEventArgs* args) {
    CoString uri;
    args->get_Uri(uri.put());
    NavigationDecision decision = decide_navigation(options.policy, uri.utf8());
    if (decision.action == NavigationAction::allow) return;
    args->put_Cancel(TRUE);
    if (decision.action == NavigationAction::file_drop) {
      view->ExecuteScript(widen(file_drop_script({decision.dropped_path})).c_str(), nullptr);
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
        body.get(), response.status, L"OK", widen(header_block(response)).c_str(), answer.put());
    if (FAILED(made)) return made;
    return args->put_Response(answer.get());
  }
};

WebView::WebView(HWND window, const CommandRouter& router, const AssetServer& assets,
                 ViewOptions options, std::function<void(const std::string&)> failed)
    : parts_(
          std::make_unique<Parts>(window, router, assets, std::move(options), std::move(failed))) {
  parts_->start();
}

WebView::~WebView() = default;

void WebView::fit() { parts_->fit(); }

void WebView::focus() { parts_->focus(); }

void WebView::deliver_replies() {
  for (const std::string& reply : parts_->replies.take()) parts_->send(reply);
}

}  // namespace yanhai::win
