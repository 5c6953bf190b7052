// The WebView2 view filling one window: the app-local origin answered from the AssetServer,
// the command channel (chrome.webview.postMessage in, PostWebMessageAsString out, one reply per
// call, delivered on the UI thread), the navigation lock, refused new windows and dropped files
// reported as the "file-drop" event, a context menu trimmed to text editing, and a notice in the
// window when the page's process keeps failing or hangs. Every decision about addresses and
// messages comes from shell/common.
//
// Creation is asynchronous: the constructor checks for the runtime (throwing RuntimeMissing)
// and starts it; a later failure is handed to `failed` on the UI thread.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/common/AddressPolicy.h"
#include "shell/win/portable/ReplyQueue.h"

namespace yanhai {

class AssetServer;
class CommandRouter;

namespace win {

// The origin the page is served on: a reserved local name that the view never resolves, since
// every request to it is answered by the host.
inline constexpr char kViewOrigin[] = "https://yanhai.localhost";

struct ViewOptions {
  std::wstring profile_folder;  // the browser profile (user data folder)
  std::string start_uri;        // the first address shown
  AddressPolicy policy;         // the origins the view may show and take commands from
  bool developer_tools = false;
  bool transparent = false;  // the window's background shows until the page paints
  bool file_drop = true;     // dropped files are reported to the page
};

class WebView {
 public:
  // The window message that tells the UI thread replies are waiting.
  static constexpr UINT kRepliesWaiting = WM_APP + 1;
  // The window message that asks for a new view after the runtime's browser process has ended.
  static constexpr UINT kRecreate = WM_APP + 2;

  // `router` and `assets` must outlive the view; `window` must outlive it too.
  WebView(HWND window, const CommandRouter& router, const AssetServer& assets, ViewOptions options,
          std::function<void(const std::string&)> failed);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // Fits the view to the window's client area (after a resize or a DPI change).
  void fit();

  // Hands the keyboard focus to the page.
  void focus();

  // Tells the view that the window has moved (WM_MOVE).
  void moved();

  // Tells the view whether the window is minimized (WM_SIZE): while it is, the view is hidden
  // (the page keeps its size) and the runtime is asked to keep the view's memory low.
  void minimized(bool minimized);

  // Makes the view anew; UI thread, on kRecreate.
  void recreate();

  // A button of the window's own notice was pressed (WM_COMMAND).
  void command(int id);

  // Sends the waiting replies to the page; UI thread, on kRepliesWaiting.
  void deliver_replies();

 private:
  struct Parts;
  std::shared_ptr<Parts> parts_;
};

}  // namespace win
}  // namespace yanhai
