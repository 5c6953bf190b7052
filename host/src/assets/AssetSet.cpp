#include "assets/AssetSet.h"

#include <brotli/decode.h>

#include <algorithm>

namespace yanhai {

AssetSet::AssetSet(std::span<const EmbeddedFile> files) {
  for (const EmbeddedFile& file : files) files_.emplace(file.key, &file);
}

std::optional<std::string> AssetSet::load(std::string_view key) const {
  const auto it = files_.find(key);
  if (it == files_.end()) return std::nullopt;
  const EmbeddedFile& file = *it->second;
  // The size is known, so one call into an exact buffer does; nothing is cached, by design:
  // the page loads each file once per start.
  std::string bytes(file.size, '\0');
  std::size_t decoded = bytes.size();
  const auto result =
      BrotliDecoderDecompress(file.compressed.size(), file.compressed.data(), &decoded,
                              reinterpret_cast<std::uint8_t*>(bytes.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.size) return std::nullopt;
  return bytes;
}

std::vector<std::string_view> AssetSet::keys() const {
  std::vector<std::string_view> keys;
  keys.reserve(files_.size());
  for (const auto& [key, file] : files_) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace yanhai
