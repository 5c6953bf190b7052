// yanhai.exe: the desktop dictionary's Windows program (GUI subsystem). Every setting is
// compiled in; the program reads no arguments, no environment settings and no configuration file.
#include <objbase.h>
#include <windows.h>

#include <exception>

#include "BuildConfig.h"
#include "assets/AssetServer.h"
#include "assets/EmbeddedAssets.h"
#include "channel/CommandHost.h"
#include "shell/common/AppConfig.h"
#include "shell/win/Application.h"
#include "shell/win/StartupError.h"
#include "shell/win/WebView.h"

namespace {

#ifdef YANHAI_DEV_SERVER
constexpr std::string_view kDevUrl = yanhai::build_config::kDevServerUrl;
#else
constexpr std::string_view kDevUrl;
#endif

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // WebView2 lives in a single-threaded apartment on the UI thread.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    return yanhai::win::report_fatal("COM cannot be initialised", nullptr);
  }
  int status = 1;
  yanhai::win::choose_working_folder();
  try {
    // The host's commands, as on every platform.
    yanhai::CommandHost host;
    yanhai::AssetServer assets(yanhai::embedded_page_assets(), yanhai::win::kViewOrigin);
    // Parses the version and the development address: a bad one stops here.
    yanhai::AppContext context =
        yanhai::make_app_context(yanhai::app_configuration(kDevUrl, false));
    yanhai::win::Application app(std::move(context), host.router, assets);
    status = app.run(instance);
    // The window is gone: stop database work still running so the process ends promptly.
    host.shutdown();
  } catch (const std::exception& error) {
    status = yanhai::win::report_fatal(error.what(), nullptr);
  }
  CoUninitialize();
  return status;
}
