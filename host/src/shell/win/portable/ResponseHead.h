// The head of a served response in the form WebView2's CreateWebResourceResponse takes it: a
// reason phrase and the headers as one text.
#pragma once

#include <string>
#include <string_view>

#include "assets/AssetServer.h"

namespace yanhai {

// The headers of a response as one text, "Name: value" lines joined by CRLF, as web views that
// take a header block expect.
std::string header_block(const HttpResponse& response);

// The reason phrase of an HTTP status ("OK", "Not Found"); empty for a status it does not know.
std::string_view reason_phrase(int status);

}  // namespace yanhai
