// UTF-8 (the host's text everywhere) to and from UTF-16 (the Windows and WebView2 interfaces).
#pragma once

#include <string>
#include <string_view>

namespace yanhai::win {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace yanhai::win
