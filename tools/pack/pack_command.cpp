/*
 * Implements the koru-pack command. runPack parses the arguments into PackOptions. buildPackage
 * then reads and checks the jar and the optional settings and icon, loads the console or GUI
 * launcher image, replaces its built-in settings, icon, version and manifest resources, and has
 * the image written with the jar. writeFileWhole puts the result in place through a temporary file
 * and a rename. Errors pass as strings through each step's error parameter and become one
 * "koru-pack: " line on err: status 2 for command-line mistakes, 1 for build or write failures, 0
 * otherwise.
 */
#include "pack_command.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <random>

#include "icon_file.h"
#include "jar_check.h"
#include "manifest.h"
#include "pe_image.h"
#include "settings/builtin_settings_resource.h"
#include "settings_text.h"
#include "version_info.h"

namespace koru::pack {

namespace fs = std::filesystem;

namespace {

// The limit counts UTF-16 units, since checkText measures fromUtf8's result.
constexpr size_t kLongestText = 1024;

const char kUsage[] =
    "Usage: koru-pack APP.jar -o App.exe [options]\n"
    "Makes one Windows executable of a Java application: a Koru launcher, its settings, icon and\n"
    "version details, and the application's jar appended unchanged.\n"
    "\n"
    "  -o FILE                  the executable to write (required)\n"
    "  --main CLASS             the main class, as \"Main Class\" (over one in --settings)\n"
    "  --settings FILE          an INI file whose text becomes the built-in settings\n"
    "  --icon FILE              an .ico file: the executable's icon, in all its sizes\n"
    "  --file-version A.B.C.D   file version (four numbers of 0 to 65535)\n"
    "  --product-version A.B.C.D  product version (defaults to the file version)\n"
    "  --product-name TEXT      product name\n"
    "  --company TEXT           company name\n"
    "  --description TEXT       file description\n"
    "  --copyright TEXT         legal copyright\n"
    "  --gui                    use the GUI launcher (no console window)\n"
    "  --require-admin          ask for elevation (requireAdministrator in the manifest)\n"
    "  --help                   show this help\n"
    "  --version                show koru-pack's version\n"
    "\n"
    "An INI file beside the executable overrides the built-in settings, key by key.\n";

// u8path reads the argument as UTF-8, so non-ASCII names reach the right file.
fs::path pathOf(const std::string& utf8) {
  return fs::u8path(utf8);
}

bool readFile(const std::string& path, const char* what, Bytes& data, std::string& error) {
  std::error_code ec;
  if (fs::is_directory(pathOf(path), ec)) {
    error = std::string("cannot read ") + what + " " + path + ": it is a folder";
    return false;
  }
  // errno is cleared so that a stale value is not reported; when opening fails without setting it,
  // the generic text is used.
  errno = 0;
  std::ifstream in(pathOf(path), std::ios::binary);
  if (!in) {
    error = std::string("cannot read ") + what + " " + path + ": " +
            (errno != 0 ? std::strerror(errno) : "cannot be opened");
    return false;
  }
  // Reads the whole file; reaching end of file is normal, and only bad() counts as a read error.
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = std::string("cannot read ") + what + " " + path;
    return false;
  }
  return true;
}

std::u16string textOption(const std::string& value) { return fromUtf8(value); }

bool checkText(const char* option, const std::string& value, std::string& error) {
  if (value.empty()) {
    error = std::string(option) + " needs a value";
    return false;
  }
  // In UTF-16 units, "é" counts as one and a character outside the Basic Multilingual Plane counts
  // as two.
  if (fromUtf8(value).size() > kLongestText) {
    error = std::string(option) + " is longer than " + std::to_string(kLongestText) + " characters";
    return false;
  }
  return true;
}

}  // namespace

bool parseCommandLine(const std::vector<std::string>& args, CommandKind& kind, PackOptions& options,
                      std::string& error) {
  // Member pointers map each valued option to the string it fills, so one code path sets them all.
  const std::map<std::string, std::string PackOptions::*> valued = {
      {"-o", &PackOptions::output},
      {"--main", &PackOptions::mainClass},
      {"--settings", &PackOptions::settings},
      {"--icon", &PackOptions::icon},
      {"--file-version", &PackOptions::fileVersion},
      {"--product-version", &PackOptions::productVersion},
      {"--product-name", &PackOptions::productName},
      {"--company", &PackOptions::company},
      {"--description", &PackOptions::description},
      {"--copyright", &PackOptions::copyright},
  };
  const std::map<std::string, bool PackOptions::*> flags = {
      {"--gui", &PackOptions::gui},
      {"--require-admin", &PackOptions::requireAdmin},
  };
  kind = CommandKind::pack;
  options = PackOptions();
  // --help anywhere wins before anything else is checked, even beside unknown options.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      kind = CommandKind::help;
      return true;
    }
  }
  // --version is accepted only as the sole argument; in any other place it is refused below.
  if (!args.empty() && args[0] == "--version") {
    if (args.size() > 1) {
      error = "--version shows koru-pack's own version and takes nothing else (the executable's is --file-version)";
      return false;
    }
    kind = CommandKind::version;
    return true;
  }
  std::vector<std::string> seen;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    bool inlineValue = false;
    // Only "--" options take "=value": "--main=a.B" gives name "--main" and value "a.B", while
    // "-o=x" stays whole and is refused as unknown.
    if (name.size() > 2 && name.compare(0, 2, "--") == 0 && name.find('=') != std::string::npos) {
      value = name.substr(name.find('=') + 1);
      name = name.substr(0, name.find('='));
      inlineValue = true;
    }
    // Any argument not starting with '-', and a lone "-", is taken as the jar's path.
    if (name.empty() || name[0] != '-' || name == "-") {
      if (!options.jar.empty()) {
        error = "more than one jar given: " + options.jar + " and " + name;
        return false;
      }
      options.jar = name;
      continue;
    }
    if (name == "--version") {
      error = "--version shows koru-pack's own version and takes nothing else (the executable's is --file-version)";
      return false;
    }
    auto valuedOption = valued.find(name);
    auto flag = flags.find(name);
    if (valuedOption == valued.end() && flag == flags.end()) {
      error = "unknown option " + name + " (see --help)";
      return false;
    }
    // Repeats are found by name, so "--main a" together with "--main=b" is "given twice".
    for (const std::string& earlier : seen) {
      if (earlier == name) {
        error = name + " given twice";
        return false;
      }
    }
    seen.push_back(name);
    if (flag != flags.end()) {
      if (inlineValue) {
        error = name + " takes no value";
        return false;
      }
      options.*(flag->second) = true;
      continue;
    }
    if (!inlineValue) {
      if (i + 1 == args.size()) {
        error = name + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like, so "-o --gui" sets the output to
      // "--gui".
      value = args[++i];
    }
    // checkText also refuses empty values, so "--main=" fails with "needs a value".
    if (!checkText(name.c_str(), value, error)) return false;
    options.*(valuedOption->second) = value;
  }
  if (options.jar.empty()) {
    error = "no jar given (usage: koru-pack APP.jar -o App.exe [options]; see --help)";
    return false;
  }
  if (options.output.empty()) {
    error = "no output given (-o App.exe)";
    return false;
  }
  // buildPackage parses these versions again without checking the result, so this check is what
  // makes those calls succeed.
  for (const auto& [option, value] : {std::pair<const char*, const std::string*>{"--file-version", &options.fileVersion},
                                      {"--product-version", &options.productVersion}}) {
    FourPartVersion parsed;
    if (!value->empty() && !parseFourPartVersion(*value, parsed)) {
      error = std::string(option) + " " + *value + " is not four numbers of 0 to 65535 (such as 1.2.3.4)";
      return false;
    }
  }
  // The unsigned cast refuses only bytes up to 0x20 (blanks and controls), so UTF-8 letters at
  // 0x80 and above pass.
  for (char c : options.mainClass) {
    if (static_cast<unsigned char>(c) <= ' ') {
      error = "--main " + options.mainClass + " is not a class name (it holds a blank or a control character)";
      return false;
    }
  }
  return true;
}

bool buildPackage(const PackOptions& options, const Launchers& launchers, Bytes& package, std::string& error) {
  Bytes jar;
  if (!readFile(options.jar, "jar", jar, error)) return false;
  std::string why;
  if (!checkJar(jar, why)) {
    error = options.jar + " " + why;
    return false;
  }

  Text fileSettings;
  if (!options.settings.empty()) {
    Bytes file;
    if (!readFile(options.settings, "settings file", file, error)) return false;
    if (!decodeSettingsFile(file, fileSettings, why)) {
      error = "settings file " + options.settings + " " + why;
      return false;
    }
  }

  std::vector<IconImage> icons;
  if (!options.icon.empty()) {
    Bytes file;
    if (!readFile(options.icon, "icon", file, error)) return false;
    if (!readIconFile(file, icons, why)) {
      error = options.icon + " " + why;
      return false;
    }
  }

  PeImage image;
  // --gui picks the launcher image that is read and changed.
  if (!image.read(options.gui ? launchers.gui : launchers.console, why)) {
    error = "the launcher inside koru-pack is damaged: " + why;
    return false;
  }
  ResourceTable& resources = image.resources();

  // The settings text is built from the file's settings together with --main, which is empty when
  // not given.
  Text settingsText = makeBuiltInSettingsText(fileSettings, fromUtf8(options.mainClass));
  resources.remove(kBuiltInSettingsResourceType, kBuiltInSettingsResourceId);
  resources.put(Resource{ResourceId::id(kBuiltInSettingsResourceType), ResourceId::id(kBuiltInSettingsResourceId),
                         kBuiltInSettingsResourceLanguage, 0, utf16leBytes(settingsText)});

  // Without --icon, the launcher's own icon resources stay as they are.
  if (!icons.empty()) putIcons(resources, icons, kEnglishUnitedStates);

  // Any one version-detail option is enough to produce a version resource.
  bool versioned = !options.fileVersion.empty() || !options.productVersion.empty() ||
                   !options.productName.empty() || !options.company.empty() || !options.description.empty() ||
                   !options.copyright.empty();
  if (versioned) {
    // Either version stands for the other when only one is given.
    const std::string& fileVersion = options.fileVersion.empty() ? options.productVersion : options.fileVersion;
    const std::string& productVersion = options.productVersion.empty() ? fileVersion : options.productVersion;
    VersionDetails details;
    parseFourPartVersion(fileVersion, details.fileVersion);
    parseFourPartVersion(productVersion, details.productVersion);
    details.fileVersionText = textOption(fileVersion);
    details.productVersionText = textOption(productVersion);
    details.companyName = textOption(options.company);
    details.fileDescription = textOption(options.description);
    details.legalCopyright = textOption(options.copyright);
    details.productName = textOption(options.productName);
    // Only the output's last path component is used: "-o out/App.exe" gives "App.exe".
    details.originalFilename = textOption(pathOf(options.output).filename().u8string());
    // Every existing version resource is dropped before the single one with id 1 is put.
    resources.removeType(kVersionType);
    resources.put(Resource{ResourceId::id(kVersionType), ResourceId::id(1), kEnglishUnitedStates, 0,
                           makeVersionResource(details)});
  }

  if (options.requireAdmin) {
    Resource manifest;
    // The loop does not stop at a match, so the last manifest resource in entries() order is the
    // one edited.
    for (const Resource& r : resources.entries()) {
      if (r.type == ResourceId::id(kManifestType)) manifest = r;
    }
    std::string text(manifest.data.begin(), manifest.data.end());
    // With no manifest resource the data stays empty, which gives the same error as a manifest
    // that has no execution level.
    if (manifest.data.empty() || !setExecutionLevel(text, "requireAdministrator")) {
      error = "the launcher inside koru-pack has no manifest with an execution level";
      return false;
    }
    manifest.data.assign(text.begin(), text.end());
    resources.put(std::move(manifest));
  }

  package = image.write(jar);
  return true;
}

bool writeFileWhole(const std::string& path, const Bytes& data, std::string& error) {
  fs::path target = pathOf(path);
  std::error_code ec;
  if (fs::is_directory(target, ec)) {
    error = "cannot write " + path + ": it is a folder";
    return false;
  }
  // The temporary file lies beside the target, such as "App.exe.koru-pack-123456.tmp", so the
  // rename stays within one folder.
  std::random_device random;
  fs::path temporary = target;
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
    // close flushes the stream, so a failed write shows up here.
    if (!out) {
      error = "cannot write " + path + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
      fs::remove(temporary, ec);
      return false;
    }
  }
  // Adds execute bits where the file system has them; any error here is not checked, and the
  // rename call below resets ec.
  fs::permissions(temporary, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, ec);
  // The target is touched only by this rename, after the whole file has been written; on failure
  // the temporary file is removed.
  fs::rename(temporary, target, ec);
  if (ec) {
    error = "cannot write " + path + ": " + ec.message();
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  return true;
}

int runPack(const std::vector<std::string>& args, const Launchers& launchers, std::ostream& out, std::ostream& err) {
  CommandKind kind;
  PackOptions options;
  std::string error;
  if (!parseCommandLine(args, kind, options, error)) {
    err << "koru-pack: " << error << "\n";
    // Status 2 marks a mistake on the command line, before any file is read.
    return 2;
  }
  if (kind == CommandKind::help) {
    out << kUsage;
    return 0;
  }
  if (kind == CommandKind::version) {
    out << "koru-pack " << kPackVersion << "\n";
    return 0;
  }
  Bytes package;
  // The output is written only after building succeeds, and error holds whichever step failed.
  if (!buildPackage(options, launchers, package, error) || !writeFileWhole(options.output, package, error)) {
    err << "koru-pack: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace koru::pack
