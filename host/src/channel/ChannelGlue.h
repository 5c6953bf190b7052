// The page half of the command channel, channel_glue.js, compiled in as text at build time so
// that every shell injects the very file the page tests run.
#pragma once

#include <string_view>

namespace yanhai {

// The script a shell injects at document start; it defines window.yanhai.invoke.
std::string_view channel_glue_script();

}  // namespace yanhai
