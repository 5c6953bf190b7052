// The content type of a served file, chosen from the requested name and the body.
//
//   content_type("assets/a.js", body)   == "text/javascript"
//   content_type("detail/x.js", html)   == "text/html"     (an HTML body wins over the name)
#pragma once

#include <string_view>

namespace yanhai {

// True when `body` opens like an HTML document (after white space, letter case ignored).
bool looks_like_html(std::string_view body);

// ".svg" names give "image/svg+xml"; then an HTML body gives "text/html"; then the extension
// of the name's last segment decides.
std::string_view content_type(std::string_view name, std::string_view body);

}  // namespace yanhai
