// A read-only set of files compiled into the executable, each stored Brotli-compressed under
// its key: the path relative to the page build's output folder, with a leading "/"
// ("/assets/index-1a2b3c4d.js").
//
//   const AssetSet& set = embedded_page_assets();
//   std::optional<std::string> html = set.load("/index.html");   // decompressed afresh
//
// The tables themselves are generated at build time by tools/embed.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace yanhai {

// One generated table row.
struct EmbeddedFile {
  std::string_view key;
  std::span<const unsigned char> compressed;
  std::size_t size;  // of the original bytes
};

class AssetSet {
 public:
  explicit AssetSet(std::span<const EmbeddedFile> files);

  // The file's bytes, decompressed into a fresh buffer; nothing when the key is absent or the
  // stored bytes do not decompress to the recorded size.
  std::optional<std::string> load(std::string_view key) const;

  // Every key, sorted.
  std::vector<std::string_view> keys() const;

 private:
  std::unordered_map<std::string_view, const EmbeddedFile*> files_;
};

}  // namespace yanhai
