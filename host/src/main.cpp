// yanhai: the desktop dictionary's native program. Every setting is compiled in; the program
// reads no arguments, no environment settings and no configuration file.
#include <exception>
#include <iostream>

#include "BuildConfig.h"
#include "assets/AssetServer.h"
#include "assets/EmbeddedAssets.h"
#include "assets/SchemeOrigin.h"
#include "channel/CommandHost.h"
#include "shell/common/AppConfig.h"
#include "shell/gtk/Application.h"

namespace {

#ifdef YANHAI_DEV_SERVER
constexpr std::string_view kDevUrl = yanhai::build_config::kDevServerUrl;
#else
constexpr std::string_view kDevUrl;
#endif
#ifdef YANHAI_AUTOMATION
constexpr bool kAutomation = true;
#else
constexpr bool kAutomation = false;
#endif

}  // namespace

int main() {
  try {
    // The host's commands; the bridge's registry exists before any window does.
    yanhai::CommandHost host;
    yanhai::AssetServer assets(yanhai::embedded_page_assets(), yanhai::kSchemeOrigin);
    // Parses the version and the development address: a bad one stops here.
    yanhai::AppContext context =
        yanhai::make_app_context(yanhai::app_configuration(kDevUrl, kAutomation));
    yanhai::gtk::Application app(std::move(context), host.router, assets);
    int status = app.run();
    // The window is gone: stop database work still running so the process ends promptly.
    host.shutdown();
    return status;
  } catch (const std::exception& error) {
    std::cerr << "yanhai: an error occurred while running the application: " << error.what()
              << '\n';
    return 1;
  }
}
