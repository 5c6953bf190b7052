// Build tool: decodes the 32 x 32, 32-bit image of an .ico file into a C++ source that defines
// yanhai::gtk::kWindowIconRgba (RGBA rows, top row first).
//   ico_to_source oracle.ico window_icon.cpp
// The image must be in BMP form (BITMAPINFOHEADER, BGRA rows bottom-up), as our icon is written
// for the Windows resource compiler; a PNG-form image is refused.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 32;

std::uint32_t read_le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
  if (at + bytes > b.size()) throw std::runtime_error("truncated icon file");
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

std::vector<unsigned char> decode(const std::vector<unsigned char>& ico) {
  if (read_le(ico, 0, 2) != 0 || read_le(ico, 2, 2) != 1)
    throw std::runtime_error("not an icon file");
  std::uint32_t count = read_le(ico, 4, 2);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t entry = 6 + 16 * i;
    int width = ico.at(entry) == 0 ? 256 : ico.at(entry);
    int height = ico.at(entry + 1) == 0 ? 256 : ico.at(entry + 1);
    std::uint32_t offset = read_le(ico, entry + 12, 4);
    if (width != kSize || height != kSize) continue;
    if (read_le(ico, offset, 4) != 40) throw std::runtime_error("the 32 x 32 image is not a BMP");
    int bmp_width = static_cast<int>(read_le(ico, offset + 4, 4));
    int bmp_height = static_cast<int>(read_le(ico, offset + 8, 4));  // XOR and AND masks
    int bits = static_cast<int>(read_le(ico, offset + 14, 2));
    if (bmp_width != kSize || bmp_height != 2 * kSize || bits != 32) {
      throw std::runtime_error("the 32 x 32 image is not 32-bit");
    }
    std::size_t pixels = offset + 40;
    if (pixels + kSize * kSize * 4 > ico.size()) throw std::runtime_error("truncated icon image");
    std::vector<unsigned char> rgba(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
      const unsigned char* row = &ico[pixels + (kSize - 1 - y) * kSize * 4];
      for (int x = 0; x < kSize; ++x) {
        unsigned char* out = &rgba[(y * kSize + x) * 4];
        out[0] = row[x * 4 + 2];
        out[1] = row[x * 4 + 1];
        out[2] = row[x * 4 + 0];
        out[3] = row[x * 4 + 3];
      }
    }
    return rgba;
  }
  throw std::runtime_error("the icon file holds no 32 x 32 image");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: ico_to_source ICON.ico OUT.cpp\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + std::string(argv[1]));
    std::vector<unsigned char> ico{std::istreambuf_iterator<char>(in), {}};
    std::vector<unsigned char> rgba = decode(ico);
    std::ofstream out(argv[2]);
    out << "// Generated from " << argv[1] << " by ico_to_source; do not edit.\n"
        << "#include \"shell/gtk/WindowIcon.h\"\n\n"
        << "namespace yanhai::gtk {\n\nconst unsigned char kWindowIconRgba[] = {";
    for (std::size_t i = 0; i < rgba.size(); ++i) {
      out << (i % 16 == 0 ? "\n    " : " ") << static_cast<int>(rgba[i]) << ',';
    }
    out << "\n};\n\n}  // namespace yanhai::gtk\n";
    if (!out) throw std::runtime_error("cannot write " + std::string(argv[2]));
  } catch (const std::exception& error) {
    std::cerr << "ico_to_source: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
