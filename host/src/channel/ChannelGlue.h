// The page half of the command channel, channel_glue.js, compiled in as text at build time so
// that every shell injects the very file the page tests run.
//
//   inject_at_document_start(channel_glue_script(key, "window.webkit.messageHandlers.yanhai"));
#pragma once

#include <string>
#include <string_view>

namespace yanhai {

// The script a shell injects at document start, into the top frame only: the glue, called with
// `key`, which then prefixes every message the page posts, and with the handler that
// `handler_expression` (JavaScript) yields. It defines window.yanhai.invoke and nothing else.
std::string channel_glue_script(std::string_view key, std::string_view handler_expression);

// A fresh random key for one channel.
std::string channel_key();

}  // namespace yanhai
