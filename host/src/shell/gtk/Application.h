// The window shell on GTK: one GtkApplication named by the bundle identifier (a second launch
// raises the running window instead of opening another), one web context whose profile lives in
// folders named after that identifier, the app-local origin, and the configured windows.
//
//   yanhai::gtk::Application app(context, router, assets);
//   return app.run();  // until the last window is closed
#pragma once

#include <exception>
#include <map>
#include <memory>
#include <string>

#include "shell/common/AppConfig.h"
#include "shell/gtk/Owned.h"

typedef struct _GtkApplication GtkApplication;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitAutomationSession WebKitAutomationSession;
typedef struct _WebKitWebView WebKitWebView;

namespace yanhai {

class AssetServer;
class CommandRouter;

namespace gtk {

class MainWindow;

class Application {
 public:
  // The router and the asset server must outlive the application.
  Application(AppContext context, const CommandRouter& router, const AssetServer& assets);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs the event loop until the last window is closed and returns the exit status. Throws
  // std::runtime_error when the windows cannot be created.
  int run();

 private:
  static void on_startup(GtkApplication* app, void* self);
  static void on_activate(GtkApplication* app, void* self);
  static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session,
                                    void* self);
  static WebKitWebView* on_create_web_view(WebKitAutomationSession* session, void* self);

  void open_windows();
  void destroy_windows();
  MainWindow* main_window() const;

  AppContext context_;
  const CommandRouter& router_;
  const AssetServer& assets_;
  GObjectPtr<GtkApplication> app_;
  GObjectPtr<WebKitWebContext> web_context_;
  std::map<std::string, std::unique_ptr<MainWindow>> windows_;  // by label
  std::exception_ptr failure_;
};

}  // namespace gtk
}  // namespace yanhai
