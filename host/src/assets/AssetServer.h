// Answers every request to the app-local origin from an asset set.
//
//   AssetServer server(embedded_page_assets(), kSchemeOrigin);
//   server.serve("/detail/%E4%B8%80?x=1");   // 200, the entry document as "text/html"
//
// A name that is no file of the set falls back to "<name>.html", "<name>/index.html" and
// finally "index.html", so that the page's history addresses survive a reload.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/AssetSet.h"

namespace yanhai {

struct HttpResponse {
  int status;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

class AssetServer {
 public:
  // `assets` must outlive the server.
  AssetServer(const AssetSet& assets, std::string_view origin);

  // `address` is a path ("/detail/x?y") or a full address on the origin.
  HttpResponse serve(std::string_view address) const;

  // The name the address asks for: no query or fragment, no origin, one trailing "/" removed,
  // percent-decoded (invalid UTF-8 replaced), no leading "/"; "index.html" when empty.
  static std::string requested_name(std::string_view address);

 private:
  const AssetSet& assets_;
  std::string origin_;
};

}  // namespace yanhai
