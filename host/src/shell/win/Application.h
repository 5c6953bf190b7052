// The window shell on Windows: the main window, its WebView2 view with the browser profile in
// %LOCALAPPDATA%\<bundle identifier>, and the event loop on the calling thread.
//
//   yanhai::win::Application app(context, router, assets);
//   return app.run(instance);  // until the window is closed
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "shell/common/AppConfig.h"

namespace yanhai {

class AssetServer;
class CommandRouter;

namespace win {

class Application {
 public:
  // The router and the asset server must outlive the application.
  Application(AppContext context, const CommandRouter& router, const AssetServer& assets);

  // Runs the event loop until the window is closed and returns the exit status: 0 then, and
  // non-zero after a start-up failure, which it has reported (stderr and a box over the window).
  int run(HINSTANCE instance);

 private:
  AppContext context_;
  const CommandRouter& router_;
  const AssetServer& assets_;
  std::optional<std::string> failure_;
};

// %LOCALAPPDATA%\<identifier>: the web view's profile folder.
std::wstring profile_folder(const std::string& identifier);

// The page opens "./dict.db" in the working folder. When that folder has none and the program's
// own folder has one (an installed yanhai started from a terminal, another folder or a shortcut
// without one), the program's folder becomes the working folder; a dict.db in the working folder
// is always the one opened. Call before anything else uses the working folder.
void choose_working_folder();

}  // namespace win
}  // namespace yanhai
