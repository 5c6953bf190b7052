// Failures while the window or its web view is created. They end the program: a message on the
// standard error stream, a non-zero exit status and, as Windows users expect from a GUI program,
// a message box naming the cause.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace yanhai::win {

class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The WebView2 runtime is not installed (or its loader is missing): says where to get it.
class RuntimeMissing : public StartupError {
 public:
  explicit RuntimeMissing(const std::string& detail);
};

// Describes a failed call: "what failed (HRESULT 0x80070002: the system's text)".
std::string describe_failure(const std::string& what, HRESULT result);

// Writes the fatal message to stderr and shows it in a box owned by `owner` (may be null), then
// returns the exit status. Test builds made with YANHAI_ERROR_BOX_STANDIN_MS show no box: the
// window stays up that long instead, so that tests can look at it.
int report_fatal(const std::string& description, HWND owner);

}  // namespace yanhai::win
