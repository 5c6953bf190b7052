// The page half of the command channel, channel_glue.js, compiled in as text at build time so
// that every shell injects the very file the page tests run.
//
//   inject_at_document_start(channel_glue_script(key));   // the top frame only
#pragma once

#include <string>
#include <string_view>

namespace yanhai {

// The script a shell injects at document start: the glue, called with `key`, which then
// prefixes every message the page posts. It defines window.yanhai.invoke and nothing else.
std::string channel_glue_script(std::string_view key);

// A fresh random key for one channel.
std::string channel_key();

}  // namespace yanhai
