/*
 * Turns koru-pack's arguments into a PackOptions and a CommandKind. parseCommandLine resets both
 * and answers help or version before reading anything else. It then hands each argument in turn to
 * one ArgumentReader, which remembers the option names seen so far, and finally checks what the
 * options must hold together. Option names map to PackOptions members through two tables, one for
 * options that take a value and one for flags.
 */
#include "command/command_line.h"

#include <map>

#include "support/text.h"
#include "version/version_info.h"

namespace koru::pack {

namespace {

constexpr size_t kLongestText = 1024;

const char kVersionTakesNothing[] =
    "--version shows koru-pack's own version and takes nothing else (the executable's is --file-version)";

// Each valued option names the string member it fills. The table is built on first use and shared
// by every later call.
const std::map<std::string, std::string PackOptions::*>& valuedOptions() {
  static const std::map<std::string, std::string PackOptions::*> options = {
      {"-o", &PackOptions::output},
      {"--main", &PackOptions::mainClass},
      {"--settings", &PackOptions::settings},
      {"--icon", &PackOptions::icon},
      {"--splash", &PackOptions::splash},
      {"--file-version", &PackOptions::fileVersion},
      {"--product-version", &PackOptions::productVersion},
      {"--product-name", &PackOptions::productName},
      {"--company", &PackOptions::company},
      {"--description", &PackOptions::description},
      {"--copyright", &PackOptions::copyright},
      {"--runtime", &PackOptions::runtime},
      {"--msi", &PackOptions::msi},
      {"--upgrade-code", &PackOptions::upgradeCode},
      {"--install-ini", &PackOptions::installIni},
  };
  return options;
}

const std::map<std::string, bool PackOptions::*>& flagOptions() {
  static const std::map<std::string, bool PackOptions::*> flags = {
      {"--gui", &PackOptions::gui},
      {"--require-admin", &PackOptions::requireAdmin},
      {"--no-startup-cache", &PackOptions::noStartupCache},
      {"--utf8", &PackOptions::utf8},
      {"--dpi-aware", &PackOptions::dpiAware},
      {"--per-machine", &PackOptions::perMachine},
      {"--desktop-shortcut", &PackOptions::desktopShortcut},
  };
  return flags;
}

bool checkText(const std::string& option, const std::string& value, std::string& error) {
  if (value.empty()) {
    error = option + " needs a value";
    return false;
  }
  // The limit applies to the length after fromUtf8, not to the UTF-8 byte count; a value of 1025
  // characters fails.
  if (fromUtf8(value).size() > kLongestText) {
    error = option + " is longer than " + std::to_string(kLongestText) + " characters";
    return false;
  }
  return true;
}

// "--help" anywhere, or "--version" alone (with more, the arguments are refused as they are read).
bool asksHelpOrVersion(const std::vector<std::string>& args, CommandKind& kind) {
  // Help is found anywhere, even among bad arguments, so "a.jar --frobnicate --help" still shows
  // the help.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      kind = CommandKind::help;
      return true;
    }
  }
  // --version alone is the version command. With anything beside it this returns false, and the
  // reader then refuses the --version argument with kVersionTakesNothing.
  if (args.size() != 1 || args[0] != "--version") return false;
  kind = CommandKind::version;
  return true;
}

// The argument at `index` (and the value after it, which moves `index` on): the jar, a flag or
// an option with its value.
class ArgumentReader {
 public:
  ArgumentReader(const std::vector<std::string>& args, PackOptions& options, std::string& error)
      : args_(args), options_(options), error_(error) {}

  bool read(size_t& index) {
    std::string name = args_[index], value;
    bool inlineValue = false;
    // Only a "--" option splits at its first '='. "--icon=app.ico" becomes the name --icon with
    // the value app.ico, while "-o=A.exe" stays whole and is refused as unknown.
    if (name.size() > 2 && name.compare(0, 2, "--") == 0 && name.find('=') != std::string::npos) {
      value = name.substr(name.find('=') + 1);
      name = name.substr(0, name.find('='));
      inlineValue = true;
    }
    // Anything that does not start with '-', and a lone "-", is taken as the jar.
    if (name.empty() || name[0] != '-' || name == "-") return readJar(name);
    // This also catches "--version=..." after the split.
    if (name == "--version") return fail(kVersionTakesNothing);
    auto valued = valuedOptions().find(name);
    auto flag = flagOptions().find(name);
    if (valued == valuedOptions().end() && flag == flagOptions().end()) return fail("unknown option " + name + " (see --help)");
    // Names are compared after the split, so "--icon=a.ico" followed by "--icon b.ico" counts as
    // given twice.
    for (const std::string& earlier : seen_) {
      if (earlier == name) return fail(name + " given twice");
    }
    seen_.push_back(name);
    if (flag != flagOptions().end()) {
      if (inlineValue) return fail(name + " takes no value");
      options_.*(flag->second) = true;
      return true;
    }
    if (!inlineValue) {
      if (index + 1 == args_.size()) return fail(name + " needs a value");
      // The next argument is taken as the value whatever it looks like, so "-o --gui" sets the
      // output to "--gui".
      value = args_[++index];
    }
    if (!checkText(name, value, error_)) return false;
    options_.*(valued->second) = value;
    return true;
  }

 private:
  bool readJar(const std::string& name) {
    if (!options_.jar.empty()) return fail("more than one jar given: " + options_.jar + " and " + name);
    options_.jar = name;
    return true;
  }

  bool fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  const std::vector<std::string>& args_;
  PackOptions& options_;
  std::string& error_;
  std::vector<std::string> seen_;
};

// What the options must hold together once every argument is read.
bool checkOptions(const PackOptions& options, std::string& error) {
  if (options.jar.empty()) {
    error = "no jar given (usage: koru-pack APP.jar -o App.exe [options]; see --help)";
    return false;
  }
  if (options.output.empty()) {
    error = "no output given (-o App.exe)";
    return false;
  }
  for (const auto& [option, value] : {std::pair<const char*, const std::string*>{"--file-version", &options.fileVersion},
                                      {"--product-version", &options.productVersion}}) {
    FourPartVersion parsed;
    // A version is checked only when one is given; an empty one passes here.
    if (!value->empty() && !parseFourPartVersion(*value, parsed)) {
      error = std::string(option) + " " + *value + " is not four numbers of 0 to 65535 (such as 1.2.3.4)";
      return false;
    }
  }
  for (char unit : options.mainClass) {
    // This is the same rule as for the manifest's Main-Class: bytes up to space fail, and UTF-8
    // bytes above 0x7F pass.
    if (static_cast<unsigned char>(unit) <= ' ') {
      error = "--main " + options.mainClass + " is not a class name (it holds a blank or a control character)";
      return false;
    }
  }
  return true;
}

}  // namespace

bool parseCommandLine(const std::vector<std::string>& args, CommandKind& kind, PackOptions& options,
                      std::string& error) {
  kind = CommandKind::pack;
  // Reset first, so that no value from an earlier call survives into this one.
  options = PackOptions();
  // Help and version are settled before any argument is read, so a bad argument never hides
  // --help.
  if (asksHelpOrVersion(args, kind)) return true;
  ArgumentReader reader(args, options, error);
  for (size_t index = 0; index < args.size(); ++index) {
    if (!reader.read(index)) return false;
  }
  return checkOptions(options, error);
}

}  // namespace koru::pack
