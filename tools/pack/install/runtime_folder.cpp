/*
 * Checks and installs a Java runtime folder for Windows. checkWindowsRuntime requires bin/server
 * or bin/client jvm.dll, each one found built for x64 (read from its PE header by readMachine),
 * plus bin/java.dll. StagedRuntime then installs in two steps. stage copies the tree into a
 * temporary sibling of the target, and commit renames it into place, moving any existing target
 * aside and restoring it if the move fails. The destructor removes a staged copy that was never
 * committed. Paths travel as UTF-8 strings through u8path.
 */
#include "install/runtime_folder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace koru::pack {

namespace fs = std::filesystem;

namespace {

constexpr int kDeepestFolder = 64;  // a runtime is a few levels deep; more means a link loop

fs::path pathOf(const std::string& utf8) { return fs::u8path(utf8); }
std::string textOf(const fs::path& path) { return path.u8string(); }

// The random suffix keeps staged and old folders apart from other names. A collision is still
// possible, and create_directory in stage reports it.
std::string temporarySuffix(const char* kind) {
  std::random_device random;
  return std::string(".koru-pack-") + std::to_string(random() % 1000000) + kind;
}

bool readMachine(const fs::path& image, uint16_t& machine, std::string& error) {
  // errno is cleared first so that only a failure of this open is described.
  errno = 0;
  std::ifstream in(image, std::ios::binary);
  Bytes header(64);
  if (!in) {
    error = "cannot read " + textOf(image) + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
    return false;
  }
  if (!in.read(reinterpret_cast<char*>(header.data()), 64) || header[0] != 'M' || header[1] != 'Z') {
    error = textOf(image) + " is not a Windows DLL (it has no MZ header)";
    return false;
  }
  Bytes signature(6);
  // The 32-bit value at 0x3C of the MZ header gives the PE header's offset: a 4-byte signature,
  // then the 16-bit machine field.
  in.seekg(read32(header, 0x3C));
  if (!in.read(reinterpret_cast<char*>(signature.data()), 6) || read32(signature, 0) != 0x00004550) {
    error = textOf(image) + " is not a Windows DLL (it has no PE header)";
    return false;
  }
  machine = read16(signature, 4);
  return true;
}

bool isExecutableName(const fs::path& name) {
  std::string extension = name.extension().string();
  // ASCII-only lower-casing, so ".DLL" and ".Exe" also count as executable.
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension == ".exe" || extension == ".dll";
}

constexpr fs::perms kExecutableMode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec;
constexpr fs::perms kFileMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read;

bool copyTree(const fs::path& from, const fs::path& to, int depth, std::string& error) {
  if (depth > kDeepestFolder) {
    error = "cannot copy " + textOf(from) + ": folders nested more than " + std::to_string(kDeepestFolder) +
            " deep (a symbolic link loop?)";
    return false;
  }
  std::error_code ec;
  std::vector<fs::path> entries;
  // Entries are listed before anything is copied, so an error while reading the folder stops the
  // copy at this level before it starts.
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  if (ec) {
    error = "cannot read " + textOf(from) + ": " + ec.message();
    return false;
  }
  for (const fs::path& entry : entries) {
    fs::path copy = to / entry.filename();
    // status follows symbolic links: a link to a folder is copied as a folder, and a link to
    // nothing shows as not_found.
    fs::file_status status = fs::status(entry, ec);
    if (status.type() == fs::file_type::not_found) {
      error = "cannot read " + textOf(entry) + ": it is a symbolic link to nothing";
      return false;
    }
    if (ec) {
      error = "cannot read " + textOf(entry) + ": " + ec.message();
      return false;
    }
    if (status.type() == fs::file_type::directory) {
      // create_directory returns false without an error when the folder already exists. That case
      // is made an error, so nothing is merged into an existing folder.
      if (!fs::create_directory(copy, ec) && !ec) ec = std::make_error_code(std::errc::file_exists);
      if (ec) {
        error = "cannot write " + textOf(copy) + ": " + ec.message();
        return false;
      }
      if (!copyTree(entry, copy, depth + 1, error)) return false;
    } else if (status.type() == fs::file_type::regular) {
      if (!fs::copy_file(entry, copy, ec)) {
        error = "cannot copy " + textOf(entry) + ": " + ec.message();
        return false;
      }
      // A failure to set permissions is not checked, so the copy goes on with whatever mode the
      // file got.
      fs::permissions(copy, isExecutableName(entry) ? kExecutableMode : kFileMode, ec);
    } else {
      error = "cannot copy " + textOf(entry) + ": it is not a regular file or a folder";
      return false;
    }
    // Times are copied where possible; a failure here leaves the copy's own time.
    fs::file_time_type time = fs::last_write_time(entry, ec);
    if (!ec) fs::last_write_time(copy, time, ec);
  }
  // The folder's mode and time are set after its contents, because adding entries changes a
  // folder's time.
  fs::permissions(to, kExecutableMode, ec);
  fs::file_time_type time = fs::last_write_time(from, ec);
  if (!ec) fs::last_write_time(to, time, ec);
  return true;
}

// Whether `inner` is `outer` or lies inside it (both absolute and without . or ..).
bool isWithin(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    // Fails when inner runs out before outer or a component differs.
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

}  // namespace

std::string peMachineName(uint16_t machine) {
  switch (machine) {
    case 0x8664: return "x64";
    case 0x014C: return "32-bit x86";
    case 0xAA64: return "ARM64";
    case 0xA641: return "ARM64EC";
    case 0x01C4: return "32-bit ARM";
    case 0x0200: return "Itanium";
    default: {
      static const char kDigits[] = "0123456789ABCDEF";
      std::string hex = "0x";
      // Four hex digits, high first, upper case.
      for (int shift = 12; shift >= 0; shift -= 4) hex += kDigits[machine >> shift & 0xF];
      return "an unknown machine (" + hex + ")";
    }
  }
}

bool checkWindowsRuntime(const std::string& folder, std::string& error) {
  fs::path home = pathOf(folder);
  std::error_code ec;
  if (!fs::is_directory(home, ec)) {
    error = "--runtime " + folder + (fs::exists(home, ec) ? " is not a folder" : " does not exist");
    return false;
  }
  bool found = false;
  // Every variant present must be x64, and at least one must be present.
  for (const char* vm : {"server", "client"}) {
    fs::path library = home / "bin" / vm / "jvm.dll";
    if (!fs::exists(library, ec)) continue;
    found = true;
    uint16_t machine = 0;
    std::string why;
    if (!readMachine(library, machine, why)) {
      error = "--runtime " + folder + ": " + why;
      return false;
    }
    if (machine != 0x8664) {
      error = "--runtime " + folder + ": bin/" + vm + "/jvm.dll is made for " + peMachineName(machine) +
              ", not x64 (make the runtime from a Windows x64 JDK)";
      return false;
    }
  }
  if (!found) {
    error = "--runtime " + folder + " is not a Java runtime for Windows: it has neither bin/server/jvm.dll nor "
            "bin/client/jvm.dll";
    // Only adds a hint when the folder has a Linux runtime's layout; the result is still a
    // failure.
    if (fs::exists(home / "lib" / "server" / "libjvm.so", ec)) {
      error += " (it is one for Linux: make it from a Windows x64 JDK's jmods)";
    }
    return false;
  }
  if (!fs::is_regular_file(home / "bin" / "java.dll", ec)) {
    error = "--runtime " + folder + " has no bin/java.dll, without which the launcher does not take it as a runtime";
    return false;
  }
  return true;
}

StagedRuntime::~StagedRuntime() {
  std::error_code ignored;
  // staged_ is non-empty only between a successful stage and commit, so a committed runtime is
  // never removed.
  if (!staged_.empty()) fs::remove_all(pathOf(staged_), ignored);
}

bool StagedRuntime::stage(const std::string& source, const std::string& target, std::string& error) {
  std::error_code ec;
  // Both paths are made absolute and weakly canonical so that isWithin compares like with like.
  fs::path from = fs::weakly_canonical(fs::absolute(pathOf(source), ec), ec);
  fs::path to = fs::weakly_canonical(fs::absolute(pathOf(target), ec), ec);
  if (ec) {
    error = "cannot read " + source + ": " + ec.message();
    return false;
  }
  // If the target's folder lies inside the source, the copy would be written into the tree being
  // read.
  if (isWithin(to.parent_path(), from)) {
    error = "--runtime " + source + " holds the output folder; name a runtime folder elsewhere";
    return false;
  }
  // symlink_status looks at a link at the target itself, not at what it points to.
  fs::file_status existing = fs::symlink_status(to, ec);
  if (fs::exists(existing) && !fs::is_directory(existing)) {
    error = "cannot write the runtime to " + target + ": a file of that name is in the way";
    return false;
  }
  // The staged copy sits beside the target, so commit's rename stays within one folder.
  fs::path staged = to;
  staged += temporarySuffix(".tmp");
  if (!fs::create_directory(staged, ec)) {
    error = "cannot write the runtime to " + target + ": " +
            (ec ? ec.message() : std::string("a temporary folder of its name exists"));
    return false;
  }
  // Recorded before copying, so that commit knows where to move the copy and the destructor knows
  // what to remove.
  staged_ = textOf(staged);
  target_ = textOf(to);
  if (!copyTree(from, staged, 0, error)) {
    fs::remove_all(staged, ec);
    staged_.clear();
    return false;
  }
  return true;
}

bool StagedRuntime::commit(std::string& error) {
  fs::path staged = pathOf(staged_), target = pathOf(target_);
  std::error_code ec;
  fs::path old;
  // An existing target, link included, is moved aside rather than removed, so it can be put back
  // if the next rename fails.
  if (fs::exists(fs::symlink_status(target, ec))) {
    old = target;
    old += temporarySuffix(".old");
    fs::rename(target, old, ec);
    if (ec) {
      error = "cannot replace the runtime at " + target_ + ": " + ec.message();
      return false;
    }
  }
  fs::rename(staged, target, ec);
  if (ec) {
    error = "cannot move the runtime to " + target_ + ": " + ec.message();
    std::error_code ignored;
    // Puts the old runtime back; a failure here is ignored, since the move error is already
    // reported.
    if (!old.empty()) fs::rename(old, target, ignored);
    return false;
  }
  // Cleared so the destructor leaves the installed runtime alone.
  staged_.clear();
  // The old copy is removed only once the new one is in place; a failure here leaves it behind
  // without failing the commit.
  if (!old.empty()) fs::remove_all(old, ec);
  return true;
}

}  // namespace koru::pack
