// The origin of the app's own URI scheme "app", on which the GTK shell's web view loads the page
// and whose requests yanhai-cli answers as that window does. (WebView2 cannot serve a custom
// scheme as a secure origin, so the Windows shell has an https origin of its own.)
#pragma once

#include <string_view>

namespace yanhai {

inline constexpr std::string_view kSchemeOrigin = "app://localhost";

}  // namespace yanhai
