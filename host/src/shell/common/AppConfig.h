// The compiled-in configuration of the app and the context assembled from it at start-up.
// Plain data, no toolkit types: host/src/main.cpp fills it in, the shell reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BuildConfig.h"
#include "shell/common/SemanticVersion.h"

namespace yanhai {

// One window the shell opens at start.
struct WindowConfig {
  std::string label;
  std::string title;
  int width = 800;  // inner size, logical pixels
  int height = 600;
  bool resizable = true;
  bool visible = true;
  bool focused = true;
  bool decorated = true;
  bool transparent = false;
  bool file_drop = true;  // dropped files are reported to the page, never navigated to
  std::string start_path = "/";
};

// The app's main window: the one window it opens at start, also used by the display tests.
inline WindowConfig main_window_config() {
  return WindowConfig{
      .label = "main",
      .title = "青简文典",
      .width = 800,
      .height = 600,
      .resizable = true,
      .visible = true,
      .focused = true,
      .decorated = true,
      .transparent = true,
      .file_drop = true,
      .start_path = "/",  // the entry document index.html, served at the origin's root
  };
}

struct AppConfig {
  std::string product_name;
  std::string version;     // semantic version text, parsed at start-up
  std::string identifier;  // reverse-domain bundle identifier; also names the profile folders
  std::string dev_url;     // empty in release builds; else the page's development server
  bool allow_automation = false;  // only the WebDriver test build sets this
  std::vector<WindowConfig> windows;
};

// The configuration with its texts parsed. Building it is start-up step 4.
struct AppContext {
  AppConfig config;
  SemanticVersion version;
  std::optional<std::string> dev_origin;  // "http://localhost:1420" when dev_url is set
};

// Parses the version and the development address; throws std::invalid_argument on a bad one.
AppContext make_app_context(AppConfig config);

// The app's compiled-in configuration. Only development builds pass a `dev_url`
// (build_config::kDevServerUrl), so that release builds never hold it; only the WebDriver test
// build passes `automation`.
inline AppConfig app_configuration(std::string_view dev_url, bool automation) {
  return AppConfig{
      .product_name = "yanhai",
      .version = std::string(build_config::kVersion),
      .identifier = std::string(build_config::kAppId),
      .dev_url = std::string(dev_url),
      .allow_automation = automation,
      .windows = {main_window_config()},
  };
}

}  // namespace yanhai
