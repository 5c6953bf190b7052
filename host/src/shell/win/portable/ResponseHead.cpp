/*
 * Joins a response's headers in their stored order and looks up reason phrases in a fixed table of
 * literals.
 */
#include "shell/win/portable/ResponseHead.h"

namespace yanhai {

std::string header_block(const HttpResponse& response) {
  std::string block;
  for (const auto& [name, value] : response.headers) {
    // The separator goes before every header but the first, so the block has no trailing CRLF and
    // is empty when there are no headers.
    if (!block.empty()) block += "\r\n";
    block += name + ": " + value;
  }
  return block;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 416:
      return "Range Not Satisfiable";
    case 500:
      return "Internal Server Error";
    default:
      return "";
  }
}

}  // namespace yanhai
