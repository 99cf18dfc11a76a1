#pragma once
// A temporary folder for the packer's tests, removed with everything in it at the end.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "bytes.h"

namespace koru::pack {

class TestFolder {
 public:
  TestFolder() {
    std::string pattern = "/tmp/koru-pack-test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TestFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  /// Writes the file, making the folders it needs; returns its path.
  std::string write(const std::string& name, const Bytes& data) const {
    return write(name, std::string(data.begin(), data.end()));
  }
  std::string write(const std::string& name, const std::string& data) const {
    std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
    std::ofstream(*this / name, std::ios::binary) << data;
    return *this / name;
  }

  /// The names right inside a folder of it (with `deep`, of every entry below it, relative to
  /// that folder), sorted.
  std::vector<std::string> names(const std::string& below = ".", bool deep = false) const {
    std::vector<std::string> out;
    auto add = [&](const std::filesystem::directory_entry& entry) {
      out.push_back(entry.path().lexically_relative(*this / below).string());
    };
    if (deep) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(*this / below)) add(entry);
    } else {
      for (const auto& entry : std::filesystem::directory_iterator(*this / below)) add(entry);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::string path_;
};

}  // namespace koru::pack
