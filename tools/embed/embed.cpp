// yanhai-embed: compiles every file of a folder into a C++ source as a Brotli-compressed table.
//
//   yanhai-embed SOURCE_DIR OUTPUT.cpp NAMESPACE::FUNCTION
//
// The generated source defines `const AssetSet& NAMESPACE::FUNCTION()` (see
// host/src/assets/AssetSet.h); each key is the file's path below SOURCE_DIR with a leading "/".
// The build runs this every time: it compares a listing of the folder (names and a hash of each
// file's bytes) with the one it wrote beside OUTPUT last time and leaves OUTPUT untouched when
// nothing changed, so an unchanged page costs reading its files and recompiles nothing. Sizes
// and times would miss a file rewritten with other bytes of the same length within one tick of
// the clock, or restored with its old time.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kQuality = 11;  // the smallest output; paid once per build

struct Input {
  std::string key;
  fs::path path;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string compress(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(kQuality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

// A C++ string literal for arbitrary bytes; octal escapes, which never run into the next digit.
std::string literal(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::string_view("/._-~+@ ").find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back(static_cast<char>(c));
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    }
  }
  return out + "\"";
}

// FNV-1a, 64 bits: a change detector for a few dozen files, not a defence against forgery.
std::string content_hash(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3u;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: yanhai-embed SOURCE_DIR OUTPUT.cpp NAMESPACE::FUNCTION\n";
    return 2;
  }
  try {
    std::error_code missing;
    const fs::path source = fs::canonical(argv[1], missing);
    if (missing || !fs::is_directory(source)) {
      throw std::runtime_error(std::string("the folder ") + argv[1] +
                               " does not exist (the page build: `npm ci && npm run build`)");
    }
    const fs::path output = fs::absolute(argv[2]);
    const std::string qualified = argv[3];
    const auto separator = qualified.rfind("::");
    if (separator == std::string::npos) throw std::runtime_error("FUNCTION needs a namespace");
    const std::string space = qualified.substr(0, separator);
    const std::string function = qualified.substr(separator + 2);

    std::vector<Input> inputs;
    for (const auto& entry : fs::recursive_directory_iterator(
             source, fs::directory_options::follow_directory_symlink)) {
      if (entry.is_regular_file()) {
        inputs.push_back(
            {"/" + entry.path().lexically_relative(source).generic_string(), entry.path()});
      }
    }
    std::sort(inputs.begin(), inputs.end(),
              [](const Input& a, const Input& b) { return a.key < b.key; });

    std::string listing = source.generic_string() + "\n" + qualified + "\n";
    for (const auto& input : inputs) {
      listing += input.key + " " + std::to_string(fs::file_size(input.path)) + " " +
                 content_hash(read_file(input.path)) + "\n";
    }
    const fs::path listing_path = output.string() + ".list";
    std::error_code absent;
    if (fs::exists(output, absent) && fs::exists(listing_path, absent)) {
      try {
        if (read_file(listing_path) == listing) return 0;
      } catch (const std::exception&) {
      }
    }

    std::ostringstream text;
    text << "// Generated by yanhai-embed from " << source.generic_string()
         << ". Do not edit.\n#include \"assets/AssetSet.h\"\n\nnamespace {\n";
    std::ostringstream rows;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const std::string bytes = read_file(inputs[i].path);
      const std::string packed = compress(bytes);
      text << "\nconst unsigned char kFile" << i << "[] = {";
      for (std::size_t b = 0; b < packed.size(); ++b) {
        text << (b % 24 == 0 ? "\n" : "")
             << static_cast<unsigned>(static_cast<unsigned char>(packed[b])) << ',';
      }
      text << "\n};\n";
      rows << "    {" << literal(inputs[i].key) << ", kFile" << i << ", " << bytes.size() << "},\n";
    }
    if (!inputs.empty())
      text << "\nconst yanhai::EmbeddedFile kFiles[] = {\n" << rows.str() << "};\n";
    text << "\n}  // namespace\n\nnamespace " << space << " {\n\nconst yanhai::AssetSet& "
         << function << "() {\n  static const yanhai::AssetSet set("
         << (inputs.empty() ? "std::span<const yanhai::EmbeddedFile>()" : "kFiles")
         << ");\n  return set;\n}\n\n}  // namespace " << space << "\n";
    write_file(output, text.str());
    write_file(listing_path, listing);
    std::cout << "embedded " << inputs.size() << " files from " << source.generic_string() << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "yanhai-embed: " << e.what() << "\n";
    return 1;
  }
}
