/*
 * Chooses a content type from a file name and the first bytes of its body. content_type takes the
 * extension of the last path segment, lets "svg" decide at once, then asks looks_like_html about
 * the body, and only then consults the extension table. The order matters, because each test hides
 * the later ones.
 */
#include "assets/ContentType.h"

#include <array>
#include <string>
#include <utility>

namespace yanhai {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `text` is lowered, so `prefix` must already be in lower case or its capitals never match.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// The openings by which browsers recognise an HTML document; each must be followed by a space
// or ">" so that "<br" does not take "<brand>".
constexpr std::array<std::string_view, 17> kHtmlOpenings = {"<!doctype html",
                                                            "<html",
                                                            "<head",
                                                            "<script",
                                                            "<iframe",
                                                            "<h1",
                                                            "<div",
                                                            "<font",
                                                            "<table",
                                                            "<a",
                                                            "<style",
                                                            "<title",
                                                            "<b",
                                                            "<body",
                                                            "<br",
                                                            "<p",
                                                            "<!--"};

// Keys are lower case without the dot, as content_type lowers the extension before it compares.
constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kTypesByExtension = {{
    {"css", "text/css"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"html", "text/html"},
    {"htm", "text/html"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"txt", "text/plain"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"ico", "image/vnd.microsoft.icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"wasm", "application/wasm"},
}};

}  // namespace

bool looks_like_html(std::string_view body) {
  std::size_t start = 0;
  while (start < body.size() && is_space(body[start])) ++start;
  body.remove_prefix(start);
  for (std::string_view opening : kHtmlOpenings) {
    // The size test comes before the read of the byte after the opening, so a body that is just
    // "<html" does not count. "<body>" fails at "<b", since "o" follows, and matches later at
    // "<body".
    if (starts_with_ignoring_case(body, opening) && body.size() > opening.size() &&
        (body[opening.size()] == ' ' || body[opening.size()] == '>')) {
      return true;
    }
  }
  return false;
}

std::string_view content_type(std::string_view name, std::string_view body) {
  const auto slash = name.rfind('/');
  // Looking at the last segment alone keeps a dot in a folder name out: "v1.2/page" has no
  // extension.
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const auto dot = last.rfind('.');
  std::string extension;
  if (dot != std::string_view::npos) {
    for (char c : last.substr(dot + 1)) extension.push_back(lower(c));
  }
  // Tested ahead of the body, because an SVG file that starts with "<!-- " would otherwise pass
  // for HTML.
  if (extension == "svg") return "image/svg+xml";
  if (looks_like_html(body)) return "text/html";
  // A name without a dot is typed as HTML whatever the body holds, even when it is empty.
  if (dot == std::string_view::npos) return "text/html";
  for (const auto& [known, type] : kTypesByExtension) {
    if (extension == known) return type;
  }
  // Reached by an unlisted extension and by a name ending in a dot, whose extension is empty.
  return "application/octet-stream";
}

}  // namespace yanhai
