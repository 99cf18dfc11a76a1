/*
 * Runs one koru-pack command: it parses the arguments, answers help or version, checks the
 * shipping options and builds the package in memory. It then writes the package as the output or
 * hands it to the shipping step. Exit status 2 means the command line or the shipping options were
 * refused before anything was built; 1 means building, reading or writing failed; 0 means success.
 * Each failure is one line on err, prefixed with "koru-pack: ". The notes about manifest
 * attributes taken over go to out only after the output is written.
 */
#include "command/pack_command.h"

#include <ostream>

#include "install/shipping.h"

namespace koru::pack {

namespace {

// Printed whole to out for --help or -h, with exit status 0.
const char kUsage[] =
    "Usage: koru-pack APP.jar -o App.exe [options]\n"
    "Makes one Windows executable of a Java application: a Koru launcher, its settings, icon and\n"
    "version details, and the application's jar appended unchanged.\n"
    "\n"
    "  -o FILE                  the executable to write (required)\n"
    "  --main CLASS             the main class, as \"Main Class\" (over one in --settings and the\n"
    "                           jar manifest's Main-Class)\n"
    "  --settings FILE          an INI file whose text becomes the built-in settings\n"
    "  --icon FILE              an .ico file: the executable's icon, in all its sizes\n"
    "  --splash FILE            a PNG, BMP or JPEG image shown while the JVM starts (over the jar\n"
    "                           manifest's SplashScreen-Image); at most 8 MiB and 2048 x 2048 pixels\n"
    "  --file-version A.B.C.D   file version (four numbers of 0 to 65535)\n"
    "  --product-version A.B.C.D  product version (defaults to the file version)\n"
    "  --product-name TEXT      product name (also \"Product Name\" of the built-in settings)\n"
    "  --company TEXT           company name\n"
    "  --description TEXT       file description\n"
    "  --copyright TEXT         legal copyright\n"
    "  --gui                    use the GUI launcher (no console window)\n"
    "  --require-admin          ask for elevation (requireAdministrator in the manifest)\n"
    "  --utf8                   run with UTF-8 as the ANSI code page (activeCodePage in the manifest):\n"
    "                           paths and options reach Java whole whatever their letters\n"
    "  --dpi-aware              declare per-monitor DPI awareness (for desktop programs: their\n"
    "                           windows are drawn sharp instead of scaled up)\n"
    "  --no-startup-cache       leave \"Startup Cache\" off (packed executables keep one by default)\n"
    "\n"
    "Shipping (the application folder and its installer):\n"
    "  --runtime DIR            copy DIR, a Windows x64 Java runtime, to jre64 beside the executable\n"
    "  --msi FILE               make a Windows Installer package of the executable (and runtime);\n"
    "                           needs --company and --product-version, and wixl and msibuild (msitools)\n"
    "  --per-machine            install for all users under Program Files (default: for the user,\n"
    "                           under %LOCALAPPDATA%\\Programs, without elevation)\n"
    "  --desktop-shortcut       a desktop shortcut besides the Start-menu one\n"
    "  --upgrade-code GUID      the product's upgrade code (default: derived from the product name)\n"
    "  --install-ini FILE       install FILE beside the executable as its INI file\n"
    "\n"
    "  --help                   show this help\n"
    "  --version                show koru-pack's version\n"
    "\n"
    "The jar manifest's Main-Class, Add-Opens, Add-Exports and Enable-Native-Access become built-in\n"
    "settings unless the options or --settings give them, and its SplashScreen-Image becomes the\n"
    "splash image unless --splash is given; one line is printed for each taken over.\n"
    "An INI file beside the executable overrides the built-in settings, key by key.\n";

}  // namespace

int runPack(const std::vector<std::string>& args, const Launchers& launchers, std::ostream& out, std::ostream& err) {
  CommandKind kind;
  PackOptions options;
  std::string error;
  if (!parseCommandLine(args, kind, options, error)) {
    err << "koru-pack: " << error << "\n";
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
  // When any() of these is set, the shipping step replaces the plain write below.
  ShippingOptions shipping{options.runtime, options.msi, options.upgradeCode, options.installIni, options.perMachine,
                           options.desktopShortcut};
  // The product's version is --product-version, falling back to --file-version, so a command that
  // gives only --file-version still has one.
  ShippedProduct product{options.output, options.productName, options.company,
                         options.productVersion.empty() ? options.fileVersion : options.productVersion, options.icon,
                         {options.jar, options.settings, options.icon, options.splash}};
  // Shipping is checked before the package is built, so a refused shipping setup ends with status
  // 2 and no work done.
  if (shipping.any() && !checkShipping(shipping, product, error)) {
    err << "koru-pack: " << error << "\n";
    return 2;
  }
  Bytes package;
  std::vector<std::string> notes;
  // Either way, nothing is written until the whole package exists in memory. Without shipping,
  // writeFileWhole writes it to -o directly.
  if (!buildPackage(options, launchers, package, notes, error) ||
      !(shipping.any() ? ship(shipping, product, package, error) : writeFileWhole(options.output, package, error))) {
    err << "koru-pack: " << error << "\n";
    return 1;
  }
  // Notes are printed only after success, so a failed run prints nothing on out.
  for (const std::string& note : notes) out << note << "\n";
  return 0;
}

}  // namespace koru::pack
