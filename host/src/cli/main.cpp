// yanhai-cli: the host without a window, for tests, benchmarks and debugging. It uses the very
// router, command table, bridge, worker pool and asset set of the app.
//
//   yanhai-cli invoke        wire messages on stdin, one per line; one reply line per message
//   yanhai-cli get ADDRESS   one request to the app-local origin, answered as the window does
#include <cstdio>
#include <exception>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

#include "assets/AssetServer.h"
#include "assets/EmbeddedAssets.h"
#include "assets/SchemeOrigin.h"
#include "channel/CommandHost.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

int usage() {
  std::fputs(
      "usage: yanhai-cli invoke         (wire messages on standard input, one per line)\n"
      "       yanhai-cli get ADDRESS    (one request to the app-local origin)\n",
      stderr);
  return 2;
}

// Replies go out whole and at once, whatever thread completes them: each is one line.
int invoke() {
  std::mutex out_mutex;
  const auto write_line = [&out_mutex](std::string reply) {
    reply.push_back('\n');
    std::lock_guard lock(out_mutex);
    std::fwrite(reply.data(), 1, reply.size(), stdout);
    std::fflush(stdout);
  };
  yanhai::CommandHost host;
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    host.dispatch(line, write_line);
  }
  host.wait_idle();
  return 0;
}

// Status line, "Name: value" headers, an empty line, then the body bytes unchanged.
int get(std::string_view address) {
  const yanhai::AssetServer server(yanhai::embedded_page_assets(), yanhai::kSchemeOrigin);
  const yanhai::HttpResponse response = server.serve(address);
  std::string head = std::to_string(response.status) + "\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\n";
  head += "\n";
  std::fwrite(head.data(), 1, head.size(), stdout);
  std::fwrite(response.body.data(), 1, response.body.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Bytes in and out unchanged: no CR added before each line feed.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  try {
    if (argc == 2 && std::string_view(argv[1]) == "invoke") return invoke();
    if (argc == 3 && std::string_view(argv[1]) == "get") return get(argv[2]);
    return usage();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "yanhai-cli: %s\n", error.what());
    return 1;
  }
}
