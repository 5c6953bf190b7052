// One top-level window whose whole client area is a web view showing the page, with the
// command channel, the navigation lock and the file-drop handling attached.
#pragma once

#include <memory>
#include <string>

#include "shell/common/AddressPolicy.h"
#include "shell/common/AppConfig.h"
#include "shell/gtk/Owned.h"

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;

namespace yanhai {

class CommandRouter;

namespace gtk {

class CommandChannel;
class FileDrop;

struct ViewOptions {
  bool automation = false;         // the view is driven by WebDriver
  bool developer_extras = false;   // the inspector, development builds only
  bool software_rendering = true;  // no GPU compositing
};

class MainWindow {
 public:
  // Creates the window, shows it and starts loading start_uri. Throws std::runtime_error when
  // the window or its web view cannot be created.
  MainWindow(GtkApplication* app, WebKitWebContext* context, const WindowConfig& config,
             const CommandRouter& router, AddressPolicy policy, const std::string& start_uri,
             const ViewOptions& options);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_.get(); }

 private:
  static int on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, int type,
                              void* self);
  static void on_close(WebKitWebView* view, void* self);
  static void on_web_process_terminated(WebKitWebView* view, int reason, void* self);

  GtkWindow* window_;  // owned by GTK once shown: destroyed, not unreferenced
  GObjectPtr<WebKitWebView> view_;
  AddressPolicy policy_;
  std::unique_ptr<CommandChannel> channel_;
  std::unique_ptr<FileDrop> file_drop_;
  unsigned long policy_handler_ = 0;
  unsigned long close_handler_ = 0;
  unsigned long terminated_handler_ = 0;
};

}  // namespace gtk
}  // namespace yanhai
