// How the WebView2 shell tells the page about dropped files.
#pragma once

#include <string>
#include <vector>

namespace yanhai {

// The script that reports dropped files to the page as the "file-drop" event.
std::string file_drop_script(const std::vector<std::string>& paths);

}  // namespace yanhai
