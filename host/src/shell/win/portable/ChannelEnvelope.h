// The envelope of the WebView2 command channel, whose replies must find their way back by
// themselves (WebView2 posts replies to whatever document is current). A message is
// "<mark> <post> <body>", the mark naming the sending document (1 to 64 lower-case hex digits)
// and post the message's number in it (decimal digits). The reply goes back as
// "<mark> <post> <reply>", so it settles that post in that document only. The page's half is
// shell/common/webview2_channel.js.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace yanhai {

struct ChannelEnvelope {
  std::string_view mark;
  std::string_view post;
  std::string_view body;

  std::string reply(std::string_view reply_text) const;
};

// The envelope of `message`, or nothing when it has none.
std::optional<ChannelEnvelope> open_envelope(std::string_view message);

}  // namespace yanhai
