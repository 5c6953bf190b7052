// The page's half of the WebView2 command channel, webview2_channel.js, compiled in as text. It
// lives with what both shells share because the GTK window test and the chromium suite run it too.
#pragma once

#include <string>

namespace yanhai {

// The glue's handler over WebView2's chrome.webview (a JavaScript expression calling
// webview2_channel.js): each post goes in an envelope with this document's random mark, and a
// reply settles only the post its envelope names. With `drops`, files dropped on the page go to
// the host as the message "<mark> 0 <key>drop" whose additional objects are the files.
std::string webview2_channel_adapter(const std::string& key, bool drops);

}  // namespace yanhai
