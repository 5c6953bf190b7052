/*
 * Words the failures of startup and reports them. A failed call's HRESULT becomes text with the
 * system's explanation when there is one, and the fatal report writes the message to stderr before
 * anything waits on the user.
 */
#include "shell/win/StartupError.h"

#include <cstdio>

#include "shell/win/Wide.h"

namespace yanhai::win {

RuntimeMissing::RuntimeMissing(const std::string& detail)
    : StartupError(
          "the Microsoft Edge WebView2 Runtime is not installed (" + detail +
          "); get the Evergreen runtime from "
          "https://developer.microsoft.com/microsoft-edge/webview2/ and start yanhai again") {}

std::string describe_failure(const std::string& what, HRESULT result) {
  char code[16];
  // The cast matches %lX, as HRESULT is signed; ten characters and the terminator fit the buffer.
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  std::string text = what + " (HRESULT " + code;
  wchar_t* message = nullptr;
  // The system allocates the buffer and stores its address in message, hence the cast and the
  // LocalFree below. Inserts such as %1 stay as they are, since no arguments are given.
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  if (length > 0 && message != nullptr) {
    std::string system = narrow(std::wstring_view(message, length));
    // System messages usually end in a line break, which would push the closing parenthesis onto
    // another line.
    while (!system.empty() &&
           (system.back() == '\n' || system.back() == '\r' || system.back() == ' ')) {
      system.pop_back();
    }
    text += ": " + system;
  }
  if (message != nullptr) LocalFree(message);
  return text + ")";
}

int report_fatal(const std::string& description, HWND owner) {
  const std::string message = "an error occurred while running the application: " + description;
  std::fprintf(stderr, "yanhai: %s\n", message.c_str());
  std::fflush(stderr);
#ifdef YANHAI_ERROR_BOX_STANDIN_MS
  // Messages keep flowing meanwhile, as under a box, so the window is drawn and can be seen.
  const ULONGLONG until = GetTickCount64() + YANHAI_ERROR_BOX_STANDIN_MS;
  // Inside the loop now is below until, so the unsigned difference cannot wrap; without an owner
  // there is no wait.
  for (ULONGLONG now = GetTickCount64(); owner != nullptr && now < until; now = GetTickCount64()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
#else
  // A window already destroyed cannot own the box, which then opens without an owner.
  MessageBoxW(owner != nullptr && IsWindow(owner) ? owner : nullptr, widen(message).c_str(),
              L"青简文典", MB_OK | MB_ICONERROR);
#endif
  return 1;
}

}  // namespace yanhai::win
