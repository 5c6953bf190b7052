// Any address in, a reply out that is one of the served files or the entry document: never a
// read outside the embedded set, never a failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "assets/AssetServer.h"
#include "assets/SchemeOrigin.h"

namespace yanhai::test {
const AssetSet& fixture_site();  // host/tests/fixtures/site, embedded by yanhai-embed
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const yanhai::AssetSet& set = yanhai::test::fixture_site();
  static const yanhai::AssetServer server(set, yanhai::kSchemeOrigin);
  static const std::set<std::string> bodies = [] {
    std::set<std::string> all;
    for (const auto key : set.keys()) all.insert(*set.load(key));
    return all;
  }();
  const std::string_view address(reinterpret_cast<const char*>(data), size);
  const yanhai::HttpResponse response = server.serve(address);
  if (response.status != 200 || !bodies.contains(response.body)) std::abort();
  // Every reply names its content type and the origin, whatever was asked.
  if (response.headers.size() != 2 || response.headers[0].second.empty()) std::abort();
  return 0;
}
