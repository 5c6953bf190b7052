/*
 * Checks the embedded asset set and the server that answers page requests from it. Expected bodies
 * are read from the fixture folder while the test runs, so an embedding that differs from the
 * folder shows up as different bytes. One parameterised table sends addresses down the whole path,
 * from address to file to headers, while smaller tables take the requested name, HTML detection
 * and content type one step at a time.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "assets/AssetServer.h"
#include "assets/ContentType.h"
#include "assets/EmbeddedAssets.h"
#include "assets/SchemeOrigin.h"

namespace yanhai::test {
const AssetSet& fixture_site();  // host/tests/fixtures/site, embedded by yanhai-embed
}

namespace yanhai {
namespace {

std::string fixture(const std::string& name) {
  // The name is UTF-8 ("中.txt"), which a narrow path on Windows would not take as such.
  const std::filesystem::path file =
      std::filesystem::path(YANHAI_FIXTURE_SITE) / std::u8string(name.begin(), name.end());
  // Binary mode keeps the bytes as stored; text mode on Windows would turn CR LF into LF and the
  // comparison with the embedded bytes would fail.
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Matches the name exactly, case included, and returns a pointer into the response, or null when
// the header is absent. The response must outlive the pointer.
const std::string* header(const HttpResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return &value;
  }
  return nullptr;
}

TEST(AssetSet, EmbedsEveryFileOfTheFolderUnderItsKey) {
  const auto keys = test::fixture_site().keys();
  // Order counts here: keys come sorted by byte value, so /NOTES precedes the lower-case names and
  // /中.txt, whose first byte after the slash is 0xE4, comes last.
  EXPECT_EQ(keys,
            (std::vector<std::string_view>{
                "/NOTES", "/about.html", "/assets/app.js", "/assets/icon.svg", "/assets/page.js",
                "/assets/style.css", "/data.bin", "/docs/index.html", "/index.html", "/中.txt"}));
  for (const auto key : keys) {
    EXPECT_EQ(test::fixture_site().load(key), fixture(std::string(key.substr(1)))) << key;
  }
  EXPECT_EQ(test::fixture_site().load("index.html"), std::nullopt);  // keys start with "/"
  EXPECT_EQ(test::fixture_site().load("/missing"), std::nullopt);
}

TEST(AssetSet, StoredBytesThatDoNotDecompressCountAsAbsent) {
  const std::string original = "hello, hello, hello";
  std::string packed(BrotliEncoderMaxCompressedSize(original.size()), '\0');
  // Goes in as the capacity of the buffer and comes back as the number of bytes written.
  std::size_t packed_size = packed.size();
  ASSERT_TRUE(BrotliEncoderCompress(11, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, original.size(),
                                    reinterpret_cast<const uint8_t*>(original.data()), &packed_size,
                                    reinterpret_cast<uint8_t*>(packed.data())));
  const std::span<const unsigned char> good(reinterpret_cast<const unsigned char*>(packed.data()),
                                            packed_size);
  const unsigned char garbage[] = {0xde, 0xad, 0xbe, 0xef};
  // Only the first entry is consistent. The wrong-size one holds a good stream of 19 bytes under a
  // declared size of 20, so successful decompression alone does not make a file count as present.
  const EmbeddedFile files[] = {
      {"/good", good, original.size()},
      {"/truncated", good.first(packed_size - 1), original.size()},
      {"/wrong-size", good, original.size() + 1},
      {"/garbage", garbage, 4},
  };
  const AssetSet set(files);
  EXPECT_EQ(set.load("/good"), original);
  EXPECT_EQ(set.load("/truncated"), std::nullopt);
  EXPECT_EQ(set.load("/wrong-size"), std::nullopt);
  EXPECT_EQ(set.load("/garbage"), std::nullopt);
}

struct ServeCase {
  std::string address;
  std::string file;  // the fixture whose bytes are the body
  std::string type;
};

// GoogleTest picks this overload to print a parameter; without it a failure would show the struct
// as raw bytes.
void PrintTo(const ServeCase& c, std::ostream* os) { *os << '"' << c.address << '"'; }

class Serving : public testing::TestWithParam<ServeCase> {};

TEST_P(Serving, AnswersFromTheSetWithItsType) {
  const AssetServer server(test::fixture_site(), kSchemeOrigin);
  const HttpResponse response = server.serve(GetParam().address);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, fixture(GetParam().file));
  // An absent header ends the case here, because the next check dereferences the pointer.
  ASSERT_NE(header(response, "Content-Type"), nullptr);
  EXPECT_EQ(*header(response, "Content-Type"), GetParam().type);
  ASSERT_NE(header(response, "Access-Control-Allow-Origin"), nullptr);
  EXPECT_EQ(*header(response, "Access-Control-Allow-Origin"), "app://localhost");
  EXPECT_EQ(header(response, "Content-Security-Policy"), nullptr);
  EXPECT_EQ(response.headers.size(), 2u);
}

// The type depends on both name and body: /detail/a.css and /detail/a.svg both get index.html, but
// the first is typed text/html and the second keeps image/svg+xml.
INSTANTIATE_TEST_SUITE_P(
    Addresses, Serving,
    testing::Values(
        // The root and the page's history addresses give the entry document.
        ServeCase{"/", "index.html", "text/html"}, ServeCase{"", "index.html", "text/html"},
        ServeCase{"app://localhost", "index.html", "text/html"},
        ServeCase{"app://localhost/", "index.html", "text/html"},
        ServeCase{"/index.html", "index.html", "text/html"},
        ServeCase{"/home", "index.html", "text/html"},
        ServeCase{"/reverselookup", "index.html", "text/html"},
        ServeCase{"/detail/%E4%B8%80", "index.html", "text/html"},
        ServeCase{"/detail/%E4%B8%80/", "index.html", "text/html"},
        ServeCase{"app://localhost/detail/%E4%B8%80?x=1#y", "index.html", "text/html"},
        // An extension in a history address: the HTML body decides.
        ServeCase{"/detail/%E4%B8%80.js", "index.html", "text/html"},
        ServeCase{"/detail/a.css", "index.html", "text/html"},
        ServeCase{"/detail/a.svg", "index.html", "image/svg+xml"},
        ServeCase{"/%FF%FE", "index.html", "text/html"},
        // Files by name, whatever follows "?" or "#".
        ServeCase{"/assets/app.js", "assets/app.js", "text/javascript"},
        ServeCase{"/assets/app.js?v=2#top", "assets/app.js", "text/javascript"},
        ServeCase{"app://localhost/assets/app.js", "assets/app.js", "text/javascript"},
        ServeCase{"/assets/%61pp.js", "assets/app.js", "text/javascript"},
        ServeCase{"/assets/style.css", "assets/style.css", "text/css"},
        ServeCase{"/assets/icon.svg", "assets/icon.svg", "image/svg+xml"},
        ServeCase{"/assets/page.js", "assets/page.js", "text/html"},
        ServeCase{"/%E4%B8%AD.txt", "中.txt", "text/plain"},
        ServeCase{"/NOTES", "NOTES", "text/html"},
        ServeCase{"/data.bin", "data.bin", "application/octet-stream"},
        // Fallbacks: name.html, then name/index.html.
        ServeCase{"/about", "about.html", "text/html"},
        ServeCase{"/about/", "about.html", "text/html"},
        ServeCase{"/docs", "docs/index.html", "text/html"},
        ServeCase{"/docs/", "docs/index.html", "text/html"}),
    [](const auto& info) {
      std::string name = std::to_string(info.index) + "_";
      for (char c : info.param.address)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The name ends at the first "?" or "#", loses one leading and one trailing slash, and is
// percent-decoded, so /a/b// gives a/b/ and %2F becomes a slash inside the name. Malformed escapes
// stay as written, and the cut sequence %E4%B8 becomes a single U+FFFD.
TEST(Serving, RequestedNameFollowsTheSteps) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/", "index.html"},
      {"app://localhost", "index.html"},
      {"/a/b/", "a/b"},
      {"/a/b//", "a/b/"},
      {"/a?b/c#d", "a"},
      {"/a#b?c", "a"},
      {"/%E4%B8%80", "一"},
      {"/%e4%b8%80", "一"},
      {"/%E4%B8", "\xEF\xBF\xBD"},
      {"/100%", "100%"},
      {"/%zz%4", "%zz%4"},
      {"/a%2Fb", "a/b"},
  };
  for (const auto& [address, name] : cases) {
    EXPECT_EQ(AssetServer::requested_name(address), name) << address;
  }
}

// Leading white space and letter case do not matter, but a tag name must be complete: <b> counts,
// while <b without its end and <brand> do not.
TEST(Serving, HtmlIsRecognisedByItsOpeningMarkup) {
  for (const char* html : {"<!DOCTYPE html>", "<!doctype HTML>", " \n\t<html>", "<HEAD>",
                           "<script>", "<div class=x>", "<p>", "<b>", "<!-- c -->", "<title>x"}) {
    EXPECT_TRUE(looks_like_html(html)) << html;
  }
  for (const char* other : {"", "<", "<svg>", "<?xml version=\"1.0\"?>", "<brand>", "<b", "text",
                            "{\"a\":1}", "x<html>"}) {
    EXPECT_FALSE(looks_like_html(other)) << other;
  }
}

// The body is plain text, so the name alone decides. The dot in a.b/c belongs to a folder and is
// no extension, which gives the same type as the bare name a.
TEST(Serving, ContentTypeComesFromTheRequestedName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a.js", "text/javascript"},
      {"a.mjs", "text/javascript"},
      {"a.css", "text/css"},
      {"a.html", "text/html"},
      {"a", "text/html"},
      {"a.SVG", "image/svg+xml"},
      {"a.png", "image/png"},
      {"a.woff2", "font/woff2"},
      {"a.json", "application/json"},
      {"a.b/c", "text/html"},
      {"x.unknown", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(content_type(name, "body"), type) << name;
}

TEST(EmbeddedPage, HoldsTheEntryDocumentAndEveryFileLoads) {
  const AssetSet& set = embedded_page_assets();
  const auto index = set.load("/index.html");
  ASSERT_TRUE(index);
  EXPECT_TRUE(looks_like_html(*index));
  EXPECT_NE(index->find("id=\"root\""), std::string::npos);
  // The entry document was loaded above, so the set is not empty and this loop cannot pass without
  // checking something.
  for (const auto key : set.keys()) {
    EXPECT_TRUE(key.starts_with("/")) << key;
    EXPECT_TRUE(set.load(key)) << key;
  }
}

}  // namespace
}  // namespace yanhai
