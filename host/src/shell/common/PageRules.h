// What a window shell decides about its web view, without any toolkit: which navigations go
// ahead, who may send commands, and the texts it hands to the page and to the web view.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/AssetServer.h"
#include "shell/common/AddressPolicy.h"

namespace yanhai {

enum class NavigationAction {
  allow,      // an address on the app's own origins
  refuse,     // anything else: the view stays where it is
  file_drop,  // a local file, which is what the web view opens when a file is dropped on it
};

struct NavigationDecision {
  NavigationAction action;
  std::string dropped_path;  // the file's path (Windows form) for file_drop; else empty
};

// The navigation lock. A file: address is never shown; it is reported as a dropped file.
NavigationDecision decide_navigation(const AddressPolicy& policy, std::string_view address);

// The Windows path of a file: address ("file:///C:/a%20b/c.txt" gives "C:\a b\c.txt",
// "file://server/share/x" gives "\\server\share\x"); nothing when it is not a file: address.
std::optional<std::string> windows_path_of_file_address(std::string_view address);

// The reply to a wire message sent from a page outside the app's origins, or nothing when the
// sender may send commands. The reply has the router's form, under the message's error
// identifier when it can be read (so the refused call is rejected), else under a null id.
std::optional<std::string> refuse_sender(const AddressPolicy& policy, std::string_view sender,
                                         std::string_view wire_message);

// The script that reports dropped files to the page as the "file-drop" event.
std::string file_drop_script(const std::vector<std::string>& paths);

// The headers of a response as one text, "Name: value" lines joined by CRLF, as web views that
// take a header block expect.
std::string header_block(const HttpResponse& response);

// The reason phrase of an HTTP status ("OK", "Not Found"); empty for a status it does not know.
std::string_view reason_phrase(int status);

// A message on a channel whose replies must find their way back by themselves (WebView2 posts
// replies to whatever document is current): "<mark> <post> <body>", the mark naming the sending
// document (1 to 64 lower-case hex digits) and post the message's number in it (decimal digits).
// The reply goes back as "<mark> <post> <reply>", so it settles that post in that document only.
struct ChannelEnvelope {
  std::string_view mark;
  std::string_view post;
  std::string_view body;

  std::string reply(std::string_view reply_text) const;
};

// The envelope of `message`, or nothing when it has none.
std::optional<ChannelEnvelope> open_envelope(std::string_view message);

// The glue's handler over WebView2's chrome.webview (a JavaScript expression calling
// webview2_channel.js): each post goes in an envelope with this document's random mark, and a
// reply settles only the post its envelope names. With `drops`, files dropped on the page go to
// the host as the message "<mark> 0 <key>drop" whose additional objects are the files.
std::string webview2_channel_adapter(const std::string& key, bool drops);

}  // namespace yanhai
