// Whole wire messages in, replies out, through the router and a real bridge over an in-memory
// database: every message gets exactly one reply, and every reply is a JSON object
// {id, ok, payload} whose id is null or an integer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "channel/CommandHost.h"

namespace {

// The host's command side as the programs assemble it.
yanhai::CommandHost& router() {
  static yanhai::CommandHost* router = [] {
    auto* made = new yanhai::CommandHost;  // lives until exit: the fuzzer never returns
    made->dispatch(R"({"cmd":"plugin:sqlite|open","callback":1,"error":2,"path":":memory:"})",
                   [](std::string) {});
    made->dispatch(
        R"({"cmd":"plugin:sqlite|execute","callback":1,"error":2,"path":":memory:",)"
        R"~("sql":"create table t(a, b); insert into t values (1, 'x'), (2.5, x'00ff')"})~",
        [](std::string) {});
    made->wait_idle();
    return made;
  }();
  return *router;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view wire(reinterpret_cast<const char*>(data), size);
  std::mutex mutex;
  std::vector<std::string> replies;
  router().dispatch(wire, [&](std::string reply) {
    std::lock_guard lock(mutex);
    replies.push_back(std::move(reply));
  });
  router().wait_idle();
  std::lock_guard lock(mutex);
  if (replies.size() != 1) std::abort();
  const auto reply = nlohmann::json::parse(replies.front());  // throws, and so fails, if not JSON
  if (!reply.is_object() || reply.size() != 3 || !reply.contains("payload") ||
      !reply.at("ok").is_boolean() ||
      !(reply.at("id").is_null() || reply.at("id").is_number_integer())) {
    std::abort();
  }
  return 0;
}
