/*
 * Turns a request address into an HTTP response from an asset set. requested_name cuts the address
 * down to a plain name, serve tries up to four keys built from it and takes the first that loads,
 * and the loaded body then helps to choose the content type.
 */
#include "assets/AssetServer.h"

#include "assets/ContentType.h"
#include "text/Utf8.h"

namespace yanhai {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: in "%4" index 2 is past the end, so the "%" is copied
    // unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return to_valid_utf8(bytes);
}

// The path of a full address ("app://localhost/x" gives "/x"); a bare path stays as it is.
std::string_view path_of(std::string_view address) {
  const auto scheme_end = address.find("://");
  const auto first_slash = address.find('/');
  if (scheme_end == std::string_view::npos || first_slash < scheme_end) return address;
  const auto path_start = address.find('/', scheme_end + 3);
  return path_start == std::string_view::npos ? std::string_view() : address.substr(path_start);
}

}  // namespace

AssetServer::AssetServer(const AssetSet& assets, std::string_view origin)
    : assets_(assets), origin_(origin) {}

std::string AssetServer::requested_name(std::string_view address) {
  // Cut before decoding, so that an encoded "%3F" or "%23" stays part of the name.
  address = address.substr(0, address.find_first_of("?#"));
  std::string_view path = path_of(address);
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string name = percent_decode(path);
  if (name.empty()) return "index.html";
  if (name.front() == '/') name.erase(0, 1);
  return name;
}

HttpResponse AssetServer::serve(std::string_view address) const {
  const std::string name = requested_name(address);
  std::optional<std::string> body;
  for (const std::string& key :
       {"/" + name, "/" + name + ".html", "/" + name + "/index.html", std::string("/index.html")}) {
    if ((body = assets_.load(key))) break;
  }
  // Only a set without an entry document gets here; the page build always has one.
  HttpResponse response{body ? 200 : 404, {}, body ? std::move(*body) : std::string()};
  // Judged by the requested name, not by the key that loaded: an HTML fallback served for
  // "detail/x.js" gets its type from the body.
  response.headers.emplace_back("Content-Type", std::string(content_type(name, response.body)));
  response.headers.emplace_back("Access-Control-Allow-Origin", origin_);
  return response;
}

}  // namespace yanhai
