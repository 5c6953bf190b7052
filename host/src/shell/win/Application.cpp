/*
 * Runs the Windows shell from the single-instance check to the exit status. A named mutex detects
 * a running copy; otherwise the window is created, the web view is attached to it and messages are
 * pumped until a quit message arrives. A web view failure is stored by a callback that also ends
 * the loop, and is reported afterwards. The helpers find the profile folder and choose the working
 * folder.
 */
#include "shell/win/Application.h"

#include <shlobj.h>

#include <memory>

#include "shell/common/AddressPolicy.h"
#include "shell/win/MainWindow.h"
#include "shell/win/StartupError.h"
#include "shell/win/WebView.h"
#include "shell/win/Wide.h"

namespace yanhai::win {

std::wstring profile_folder(const std::string& identifier) {
  wchar_t* base = nullptr;
  HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &base);
  std::wstring folder = SUCCEEDED(found) && base != nullptr ? std::wstring(base) : std::wstring();
  // The buffer is freed on failure too, after its text has been copied; null is allowed.
  CoTaskMemFree(base);
  if (folder.empty()) throw StartupError(describe_failure("%LOCALAPPDATA% cannot be found", found));
  return folder + L"\\" + widen(identifier);
}

namespace {

bool is_file(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The folder of yanhai.exe, whatever the length of its path.
std::wstring program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A full buffer means the path was cut off: with 260 characters of room, a 300-character path
    // returns 260, so the buffer doubles to 520 and the call is repeated.
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L'\\'));
}

}  // namespace

void choose_working_folder() {
  if (is_file(L"dict.db")) return;
  const std::wstring folder = program_folder();
  // If the program's folder is unknown or has no dict.db, the working folder stays as it was.
  if (!folder.empty() && is_file(folder + L"\\dict.db")) SetCurrentDirectoryW(folder.c_str());
}

Application::Application(AppContext context, const CommandRouter& router, const AssetServer& assets)
    : context_(std::move(context)), router_(router), assets_(assets) {}

int Application::run(HINSTANCE instance) {
  if (context_.config.windows.empty()) throw StartupError("no window is configured");
  const WindowConfig& config = context_.config.windows.front();
  // One yanhai per user session: starting it again brings the running one to the front.
  HANDLE running =
      CreateMutexW(nullptr, FALSE, (L"Local\\" + widen(context_.config.identifier)).c_str());
  // The last error must be read before another call can change it. The handle is valid even when
  // the mutex already existed, so it is closed on that path; if creation failed, start-up simply
  // goes on.
  if (running != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
    MainWindow::raise_running();
    CloseHandle(running);
    return 0;
  }
  // Keeps the mutex for the whole run. Declared before the window, it is destroyed after it.
  struct Closer {
    HANDLE handle;
    ~Closer() {
      if (handle != nullptr) CloseHandle(handle);
    }
  } held{running};
  MainWindow window(instance, config);
  try {
    std::vector<std::string> origins{kViewOrigin};
    std::string start_base = kViewOrigin;
    // A development origin is allowed beside the built-in one and replaces it as the base of the
    // start page.
    if (context_.dev_origin) {
      origins.push_back(*context_.dev_origin);
      start_base = *context_.dev_origin;
    }
    ViewOptions options{.profile_folder = profile_folder(context_.config.identifier),
                        .start_uri = start_base + config.start_path,
                        .policy = AddressPolicy(std::move(origins)),
                        .developer_tools = context_.dev_origin.has_value(),
                        .transparent = config.transparent,
                        .file_drop = config.file_drop};
    window.attach(std::make_unique<WebView>(window.handle(), router_, assets_, std::move(options),
                                            [this](const std::string& why) {
                                              // Reported once the loop has stopped.
                                              if (!failure_) failure_ = why;
                                              PostQuitMessage(1);
                                            }));
  } catch (const StartupError& error) {
    return report_fatal(error.what(), window.handle());
  }

  MSG msg;
  BOOL got;
  // GetMessageW returns -1 on error, which a plain non-zero test would take for a message.
  while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (failure_) {
    // The view goes first, while the window stays as the owner of the error box.
    window.detach();
    return report_fatal(*failure_, window.handle());
  }
  // Zero means a quit message, whose wParam is the status passed to PostQuitMessage; an error of
  // GetMessageW gives 1.
  return got == 0 ? static_cast<int>(msg.wParam) : 1;
}

}  // namespace yanhai::win
