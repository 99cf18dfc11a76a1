/*
 * Checks the shipping options, then writes the packaged executable, its private runtime and, when
 * asked, a Windows Installer package. checkShipping refuses bad input before anything is written.
 * ship stages the runtime copy, writes the executable with its newest input's time and commits the
 * runtime. Last it builds the installer, which reads the runtime back from beside the executable.
 * The installer is made in a work folder beside the target: a .wxs source is written there, wixl
 * and msibuild run there, and the result is renamed into place.
 */
#include "install/shipping.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "command/files.h"
#include "install/msi_source.h"
#include "install/runtime_folder.h"
#include "install/tool_process.h"
#include "settings_text/settings_text.h"
#include "version/version_info.h"

namespace koru::pack {

namespace fs = std::filesystem;

namespace {

// The namespace of the GUIDs koru-pack derives from names.
constexpr Guid kKoruNamespace = {0x96, 0x2A, 0xF4, 0x25, 0x43, 0x7A, 0x47, 0xEF,
                                 0xB6, 0x5E, 0xF1, 0xCA, 0x16, 0x50, 0x8B, 0xA9};

fs::path pathOf(const std::string& utf8) { return fs::u8path(utf8); }
std::string textOf(const fs::path& path) { return path.u8string(); }

// An empty product name falls back to the executable's file name without its extension:
// "out/app.exe" gives "app".
std::string productNameOf(const ShippedProduct& product) {
  return product.productName.empty() ? textOf(pathOf(product.executable).stem()) : product.productName;
}

// Two lowercase hex digits per byte, high nibble first: 0xA7 becomes "a7", so a 20-byte digest
// gives 40 characters.
std::string hex(const std::array<uint8_t, 20>& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

// Feeds the file to the hash in 64 KiB pieces, including the short last piece that gcount reports.
// Only reaching end of file counts as success, so a file that never opened (neither bad nor at
// eof) is reported as unreadable.
bool hashFile(const fs::path& file, Sha1& hash, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    hash.add(buffer, static_cast<size_t>(in.gcount()));
  }
  if (in.bad() || !in.eof()) {
    error = "cannot read " + textOf(file);
    return false;
  }
  return true;
}

// The last lines a tool wrote, for an error message.
std::string tail(const fs::path& log) {
  std::ifstream in(log, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  std::string text;
  // Starts six lines from the end, or at the first line when there are fewer: with ten non-empty
  // lines, indexes 4 to 9 are kept, each on its own indented line.
  for (size_t i = lines.size() > 6 ? lines.size() - 6 : 0; i < lines.size(); ++i) text += "\n  " + lines[i];
  return text;
}

// A folder of temporary files, removed with everything in it on destruction.
class WorkFolder {
 public:
  ~WorkFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  // Creates a folder named after beside plus a random suffix, such as
  // "app.msi.koru-pack-123456.tmp". It sits in the same folder as the final file, so the later
  // rename stays on one file system. create_directory returns false with no error code when the
  // name already exists, and that case gets its own message.
  bool make(const fs::path& beside, std::string& error) {
    std::random_device random;
    fs::path path = beside;
    path += ".koru-pack-" + std::to_string(random() % 1000000) + ".tmp";
    std::error_code ec;
    if (!fs::create_directory(path, ec)) {
      error = "cannot write " + textOf(beside) + ": " + (ec ? ec.message() : std::string("a temporary folder is in the way"));
      return false;
    }
    path_ = path;
    return true;
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The tool runs inside the work folder and its output is logged to "<tool>.log" there. A positive
// status, including the 128-plus-signal the POSIX runner reports, gets a message with the log's
// last lines; -1 keeps the message runProgram set.
bool runTool(const std::vector<std::string>& args, const WorkFolder& work, std::string& error) {
  fs::path log = work.path() / (args[0] + ".log");
  int status = runProgram(args, textOf(work.path()), textOf(log), error);
  if (status == 0) return true;
  if (status > 0) error = args[0] + " failed (status " + std::to_string(status) + "):" + tail(log);
  return false;
}

bool buildInstaller(const ShippingOptions& options, const ShippedProduct& product, std::string& error) {
  FourPartVersion version{};
  parseFourPartVersion(product.version, version);
  InstallerDescription installer;
  installer.productName = productNameOf(product);
  installer.company = product.company;
  installer.version = std::to_string(version[0]) + "." + std::to_string(version[1]) + "." + std::to_string(version[2]);
  if (options.upgradeCode.empty()) {
    installer.upgradeCode = derivedUpgradeCode(installer.productName);
  } else {
    parseGuid(options.upgradeCode, installer.upgradeCode);
  }
  installer.perMachine = options.perMachine;
  installer.desktopShortcut = options.desktopShortcut;
  // Each version in each scope is a product of its own; all four parts count here, so that a
  // package that differs from the installed one in the fourth part alone still replaces it.
  std::string fullVersion = installer.version + "." + std::to_string(version[3]);
  installer.productCode = nameGuid(installer.upgradeCode, std::string("product\n") +
                                                              (options.perMachine ? "machine\n" : "user\n") + fullVersion);

  fs::path executable = fs::absolute(pathOf(product.executable));
  installer.executable = textOf(executable.filename());
  // Pairs of installed name and source path. An install ini is installed under the executable's
  // name, such as "app.ini".
  std::vector<std::pair<std::string, fs::path>> files = {{installer.executable, executable}};
  if (!options.installIni.empty()) {
    files.emplace_back(textOf(executable.stem()) + ".ini", fs::absolute(pathOf(options.installIni)));
  }
  if (!options.runtime.empty()) {
    // The runtime is read from beside the executable, not from options.runtime: ship has already
    // committed its copy there before calling this.
    fs::path runtime = executable.parent_path() / kPrivateRuntimeFolder;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(runtime, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      // Installed names lie under the runtime folder name with forward slashes, whatever separator
      // the platform gave, so the names and the hash do not depend on the build machine.
      std::string name = textOf(fs::path(kPrivateRuntimeFolder) / it->path().lexically_relative(runtime));
      std::replace(name.begin(), name.end(), '\\', '/');
      files.emplace_back(name, it->path());
    }
    if (ec) {
      error = "cannot read " + textOf(runtime) + ": " + ec.message();
      return false;
    }
  }
  // Sorting by installed name fixes the file order, so the source text and the hash below come out
  // the same on every run.
  std::sort(files.begin(), files.end());

  WorkFolder work;
  fs::path msi = fs::absolute(pathOf(options.msi));
  // The work folder, with its logs and the intermediate package, is removed when work goes out of
  // scope on any return.
  if (!work.make(msi, error)) return false;

  // The package code names these exact bytes: a hash of the source with the files named by
  // their installed names, the icon and the files' contents.
  for (const auto& [name, source] : files) installer.files.push_back({name, name});
  installer.icon = product.icon.empty() ? std::string() : "product.ico";
  Sha1 hash;
  // At this point each file's source is still its installed name and the icon is "product.ico", so
  // the hashed text does not depend on where the inputs lie on disk; the real paths are filled in
  // afterwards.
  std::string described = installerSource(installer);
  hash.add(described.data(), described.size());
  if (!product.icon.empty() && !hashFile(fs::absolute(pathOf(product.icon)), hash, error)) return false;
  for (const auto& [name, source] : files) {
    // The size plus one takes in the string's terminating null as a separator, so name "a" with
    // contents "bc" hashes differently from name "ab" with contents "c".
    hash.add(name.data(), name.size() + 1);
    if (!hashFile(source, hash, error)) return false;
  }
  Guid packageCode = nameGuid(installer.upgradeCode, "package\n" + hex(hash.finish()));

  // wixl takes source paths relative to its working folder only. Both sides are resolved
  // first: the system walks a ".." from where a link leads, not from the link.
  auto relative = [&work](const fs::path& file) {
    std::error_code ignored;
    return textOf(fs::weakly_canonical(file, ignored).lexically_relative(fs::weakly_canonical(work.path(), ignored)));
  };
  // files and installer.files were filled in the same order, so index i names the same file in
  // both.
  for (size_t i = 0; i < files.size(); ++i) installer.files[i].source = relative(files[i].second);
  if (!product.icon.empty()) installer.icon = relative(fs::absolute(pathOf(product.icon)));
  {
    std::ofstream source(work.path() / "product.wxs", std::ios::binary);
    std::string text = installerSource(installer);
    source.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushing brings out a write failure before wixl reads a partial source.
    if (!source.flush()) {
      error = "cannot write " + textOf(work.path() / "product.wxs");
      return false;
    }
  }
  if (!runTool({"wixl", "--arch", "x64", "--output", "product.msi", "product.wxs"}, work, error)) return false;
  // The upgrade wixl writes stops below this version; it is made to take in this version too,
  // so that a build that differs in the fourth part only replaces the installed one. The
  // summary information gets the package code.
  std::string upgrade = guidText(installer.upgradeCode);
  if (!runTool({"msibuild", "product.msi", "-q", "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'",
                "-q",
                "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('" +
                    upgrade + "', '" + installer.version + "', 513, 'WIX_UPGRADE_DETECTED')",
                "-s", installer.productName, installer.company, "x64;1033", guidText(packageCode)},
               work, error)) {
    return false;
  }
  std::error_code ec;
  // The finished package replaces options.msi only after both tools have succeeded, so a failure
  // leaves any earlier file there untouched.
  fs::rename(work.path() / "product.msi", msi, ec);
  if (ec) {
    error = "cannot write " + options.msi + ": " + ec.message();
    return false;
  }
  return true;
}

// The newest modification time of the files the executable is made of: the executable's own
// time, so that the same inputs give the same installer bytes.
bool newestInputTime(const ShippedProduct& product, fs::file_time_type& newest) {
  // Missing or unreadable inputs are skipped. found stays false only when no input had a time, and
  // then the caller keeps the executable's time as written.
  bool found = false;
  for (const std::string& input : product.inputs) {
    std::error_code ec;
    fs::file_time_type time = fs::last_write_time(pathOf(input), ec);
    if (ec) continue;
    if (!found || time > newest) newest = time;
    found = true;
  }
  return found;
}

}  // namespace

Guid derivedUpgradeCode(const std::string& productName) {
  return nameGuid(kKoruNamespace, "upgrade code\n" + productName);
}

bool checkShipping(const ShippingOptions& options, const ShippedProduct& product, std::string& error) {
  // Without --msi, any installer-only option is an error; they are checked in the listed order, so
  // the first one given is named.
  if (options.msi.empty()) {
    for (const auto& [given, name] : {std::pair<bool, const char*>{!options.upgradeCode.empty(), "--upgrade-code"},
                                      {!options.installIni.empty(), "--install-ini"},
                                      {options.perMachine, "--per-machine"},
                                      {options.desktopShortcut, "--desktop-shortcut"}}) {
      if (given) {
        error = std::string(name) + " is an installer option: it needs --msi";
        return false;
      }
    }
  }
  // The runtime is checked whether or not an installer is asked for, because ship copies it either
  // way.
  if (!options.runtime.empty() && !checkWindowsRuntime(options.runtime, error)) return false;
  if (options.msi.empty()) return true;

  std::error_code ec;
  if (fs::is_directory(pathOf(options.msi), ec)) {
    error = "cannot write " + options.msi + ": it is a folder";
    return false;
  }
  // Compares the paths as text after making them absolute and normalized, so "out/./app.exe" and
  // "out/app.exe" match.
  if (fs::absolute(pathOf(options.msi)).lexically_normal() == fs::absolute(pathOf(product.executable)).lexically_normal()) {
    error = "--msi and -o name the same file";
    return false;
  }
  FourPartVersion version{};
  if (product.version.empty() || !parseFourPartVersion(product.version, version)) {
    error = "--msi needs the product's version: --product-version A.B.C.D (or --file-version)";
    return false;
  }
  // The first two numbers must lie in 0 to 255; the third and fourth are not limited here.
  if (version[0] > 255 || version[1] > 255) {
    error = "version " + product.version + " cannot be an installer's: Windows Installer takes at most 255 for "
            "the first and second numbers";
    return false;
  }
  std::string why;
  if (!isWindowsFolderName(productNameOf(product), why)) {
    error = "product name \"" + productNameOf(product) + "\" names the install folder, but it " + why;
    return false;
  }
  if (product.company.empty()) {
    error = "--msi needs --company: the installer's manufacturer, shown in Apps & features";
    return false;
  }
  Guid ignored;
  if (!options.upgradeCode.empty() && !parseGuid(options.upgradeCode, ignored)) {
    error = "--upgrade-code " + options.upgradeCode + " is not a GUID (such as {12345678-9ABC-DEF0-1234-56789ABCDEF0})";
    return false;
  }
  if (!options.installIni.empty()) {
    std::ifstream in(pathOf(options.installIni), std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Text text;
    // A stream that never opened and a path that is a folder both end in the same read message.
    if (!in || fs::is_directory(pathOf(options.installIni), ec)) {
      error = "cannot read --install-ini " + options.installIni;
      return false;
    }
    if (!decodeSettingsFile(file, text, why)) {
      error = "--install-ini " + options.installIni + " " + why;
      return false;
    }
  }
  // Both msitools programs are looked up now, so a missing tool is reported before the executable
  // is written.
  for (const char* tool : {"wixl", "msibuild"}) {
    if (!programExists(tool)) {
      error = std::string("--msi needs ") + tool +
              " of msitools on the search path (Debian and Ubuntu: apt-get install wixl msitools)";
      return false;
    }
  }
  return true;
}

bool ship(const ShippingOptions& options, const ShippedProduct& product, const Bytes& executable, std::string& error) {
  // The runtime is staged first, so a failed copy stops before the executable is written; on any
  // later early return, the destructor removes an uncommitted copy.
  StagedRuntime runtime;
  if (!options.runtime.empty()) {
    fs::path target = fs::absolute(pathOf(product.executable)).parent_path() / kPrivateRuntimeFolder;
    if (!runtime.stage(options.runtime, textOf(target), error)) return false;
  }
  if (!writeFileWhole(product.executable, executable, error)) return false;
  fs::file_time_type newest;
  if (newestInputTime(product, newest)) {
    std::error_code ignored;
    // Setting the time is best effort: an error here is ignored.
    fs::last_write_time(pathOf(product.executable), newest, ignored);
  }
  // The runtime is committed after the executable is written and before the installer, which packs
  // the runtime from its final place.
  if (!options.runtime.empty() && !runtime.commit(error)) return false;
  return options.msi.empty() || buildInstaller(options, product, error);
}

}  // namespace koru::pack
