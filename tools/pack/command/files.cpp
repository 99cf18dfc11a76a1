/*
 * Reads whole input files, and writes the output through a temporary file beside it that is then
 * renamed over the target, so a failed write leaves no partial output. Paths arrive as UTF-8 and
 * pathOf turns them into filesystem paths.
 */
#include "command/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace koru::pack {

namespace fs = std::filesystem;

namespace {

fs::path pathOf(const std::string& utf8) { return fs::u8path(utf8); }

}  // namespace

bool readFile(const std::string& path, const char* what, Bytes& data, std::string& error) {
  std::error_code ec;
  // A folder gets its own message. An error from this check itself is ignored and left to the open
  // below.
  if (fs::is_directory(pathOf(path), ec)) {
    error = std::string("cannot read ") + what + " " + path + ": it is a folder";
    return false;
  }
  // Cleared so the message names only a failure of this open; when the stream sets no errno, plain
  // words are used instead.
  errno = 0;
  std::ifstream in(pathOf(path), std::ios::binary);
  if (!in) {
    error = std::string("cannot read ") + what + " " + path + ": " +
            (errno != 0 ? std::strerror(errno) : "cannot be opened");
    return false;
  }
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = std::string("cannot read ") + what + " " + path;
    return false;
  }
  return true;
}

bool writeFileWhole(const std::string& path, const Bytes& data, std::string& error) {
  fs::path target = pathOf(path);
  std::error_code ec;
  if (fs::is_directory(target, ec)) {
    error = "cannot write " + path + ": it is a folder";
    return false;
  }
  std::random_device random;
  fs::path temporary = target;
  // The suffix has up to six digits, as in App.exe.koru-pack-42137.tmp. It stays in the target's
  // folder, so the rename moves nothing across folders.
  temporary += ".koru-pack-" + std::to_string(random() % 1000000) + ".tmp";
  errno = 0;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot write " + path + ": " + (errno != 0 ? std::strerror(errno) : "cannot be created");
      return false;
    }
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) {
      error = "cannot write " + path + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
      fs::remove(temporary, ec);
      return false;
    }
  }
  // Executable bits are added. A failure here goes unreported, because the rename below sets ec
  // afresh.
  fs::permissions(temporary, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, ec);
  fs::rename(temporary, target, ec);
  if (ec) {
    error = "cannot write " + path + ": " + ec.message();
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  return true;
}

std::string fileNameOf(const std::string& path) { return pathOf(path).filename().u8string(); }

}  // namespace koru::pack
