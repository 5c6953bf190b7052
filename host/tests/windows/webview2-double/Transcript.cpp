// The double's transcript: every line of what the shell did, kept for the script's expectations
// and written as it comes to the file the test reads (YANHAI_WEBVIEW2_TRANSCRIPT).
#include "Double.h"

namespace webview2_double {

void Transcript::note(std::string line) {
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  if (file != nullptr) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fflush(file);
  }
  lines.push_back(std::move(line));
}

Transcript transcript;
void note(std::string line) { transcript.note(std::move(line)); }

}  // namespace webview2_double
