// A semantic version (semver.org 2.0): MAJOR.MINOR.PATCH with optional pre-release and build
// parts, e.g. SemanticVersion::parse("1.4.0-rc.1+build.7").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace yanhai {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // without the leading "-"; empty when absent
  std::string build;        // without the leading "+"; empty when absent

  // Parses the text; throws std::invalid_argument naming the text when it is not a version.
  static SemanticVersion parse(std::string_view text);

  std::string to_string() const;
};

}  // namespace yanhai
