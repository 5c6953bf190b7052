// The top-level window "main": its title, inner size, icon and the web view filling it.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/common/AppConfig.h"

namespace yanhai::win {

class WebView;

class MainWindow {
 public:
  // Creates and shows the window; throws StartupError when it cannot be created.
  MainWindow(HINSTANCE instance, const WindowConfig& config);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND handle() const { return window_; }

  // Brings the main window of a yanhai already running to the front; false when there is none.
  static bool raise_running();
  // The view that fills the client area; the window owns it from now on.
  void attach(std::unique_ptr<WebView> view);
  void detach();

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l);

  HWND window_ = nullptr;
  std::unique_ptr<WebView> view_;
};

}  // namespace yanhai::win
