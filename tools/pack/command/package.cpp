/*
 * Builds the packaged executable in memory. readInputs first loads and checks the jar, its
 * manifest, an optional settings file, an optional icon file and the splash image, all before any
 * launcher is parsed, so a bad input fails without touching a PE image. buildPackage then makes
 * the built-in settings entries and picks the console or GUI launcher. It replaces that launcher's
 * settings, icon, splash and version resources, edits its manifest only when asked, and writes the
 * image with the jar bytes after it. Each step returns false with a message in error, and the
 * first failure ends the build.
 */
#include "command/package.h"

#include "command/builtin_entries.h"
#include "command/files.h"
#include "icon/icon_file.h"
#include "jar/jar_check.h"
#include "jar/jar_manifest.h"
#include "pe/execution_level.h"
#include "pe/pe_image.h"
#include "pe/windows_settings.h"
#include "settings/builtin_settings_resource.h"
#include "settings_text/settings_text.h"
#include "splash/splash_image.h"
#include "ui/splash_resource.h"
#include "version/version_info.h"

namespace koru::pack {

namespace {

// What the input files hold, read and checked before the launcher is touched.
struct PackageInputs {
  // The whole jar file, checked by checkJar, parsed for the manifest and splash entry, and finally
  // appended after the launcher by image.write.
  Bytes jar;
  JarManifest manifest;
  // Decoded settings file; stays empty without one, and is fed to both makeBuiltInEntries and
  // makeBuiltInSettingsText.
  Text fileSettings;
  std::vector<IconImage> icons;
  Bytes splash;            // empty: none
  std::string splashNote;  // the line saying the manifest named it
};

// The splash image: --splash, else the jar entry the manifest's SplashScreen-Image names (which
// must be there: a user who named one expects to see it). Either is checked whole before it is
// taken.
bool readSplash(const PackOptions& options, const ZipArchive& archive, PackageInputs& inputs, std::string& error) {
  SplashImage image;
  std::string why;
  // A splash path given in the options wins: the manifest's SplashScreen-Image is then not looked
  // at and no note is made.
  if (!options.splash.empty()) {
    if (!readFile(options.splash, "splash image", inputs.splash, error)) return false;
    if (!checkSplashImage(inputs.splash, image, why)) return refuse(error, "splash image " + options.splash + " " + why);
    return true;
  }
  std::string name;
  // A missing or empty SplashScreen-Image means no splash at all, not an error.
  if (!inputs.manifest.attribute("SplashScreen-Image", name) || name.empty()) return true;
  const ZipEntry* entry = archive.find(name);
  if (entry == nullptr) {
    return refuse(error, options.jar + " has no entry " + name + ", the splash image its manifest names (SplashScreen-Image)");
  }
  // The entry's declared size is checked before reading, and the read itself is bounded by
  // kLargestSplashFile.
  if (!checkSplashFileSize(entry->size, why) || !archive.readEntry(*entry, kLargestSplashFile, inputs.splash, why) ||
      !checkSplashImage(inputs.splash, image, why)) {
    return refuse(error, "splash image " + name + " in " + options.jar + " (SplashScreen-Image of its manifest) " + why);
  }
  inputs.splashNote = "Splash image " + name + " (from the jar's manifest, SplashScreen-Image)";
  return true;
}

bool readInputs(const PackOptions& options, PackageInputs& inputs, std::string& error) {
  std::string why;
  if (!readFile(options.jar, "jar", inputs.jar, error)) return false;
  if (!checkJar(inputs.jar, why)) return refuse(error, options.jar + " " + why);
  // The archive is parsed once here and handed on to readSplash to find the manifest-named entry.
  ZipArchive archive(inputs.jar);
  bool hasManifest = false;
  if (!archive.read(why) || !readJarManifest(archive, inputs.manifest, hasManifest, why)) {
    return refuse(error, options.jar + " " + why);
  }
  // Settings and icon are optional; an empty path skips them and leaves fileSettings or icons
  // empty.
  if (!options.settings.empty()) {
    Bytes file;
    if (!readFile(options.settings, "settings file", file, error)) return false;
    if (!decodeSettingsFile(file, inputs.fileSettings, why)) {
      return refuse(error, "settings file " + options.settings + " " + why);
    }
  }
  if (!options.icon.empty()) {
    Bytes file;
    if (!readFile(options.icon, "icon", file, error)) return false;
    if (!readIconFile(file, inputs.icons, why)) return refuse(error, options.icon + " " + why);
  }
  return readSplash(options, archive, inputs, error);
}

// The launcher's own built-in settings resource is removed before the package's text, encoded as
// UTF-16LE, is put in its place.
void putBuiltInSettings(ResourceTable& resources, TextView settingsText) {
  resources.remove(kBuiltInSettingsResourceType, kBuiltInSettingsResourceId);
  resources.put(Resource{ResourceId::id(kBuiltInSettingsResourceType), ResourceId::id(kBuiltInSettingsResourceId),
                         kBuiltInSettingsResourceLanguage, 0, utf16leBytes(settingsText)});
}

// Any one of these six options makes a version resource; with none set, buildPackage drops the
// launcher's instead.
bool asksForVersionDetails(const PackOptions& options) {
  return !options.fileVersion.empty() || !options.productVersion.empty() || !options.productName.empty() ||
         !options.company.empty() || !options.description.empty() || !options.copyright.empty();
}

void putVersionDetails(ResourceTable& resources, const PackOptions& options) {
  // Either version stands for the other when only one is given.
  const std::string& fileVersion = options.fileVersion.empty() ? options.productVersion : options.fileVersion;
  // With only productVersion set to 1.2, fileVersion falls back to 1.2, and productVersion stays
  // 1.2; with only fileVersion 3.0, productVersion falls back to 3.0.
  const std::string& productVersion = options.productVersion.empty() ? fileVersion : options.productVersion;
  VersionDetails details;
  parseFourPartVersion(fileVersion, details.fileVersion);
  parseFourPartVersion(productVersion, details.productVersion);
  details.fileVersionText = fromUtf8(fileVersion);
  details.productVersionText = fromUtf8(productVersion);
  details.companyName = fromUtf8(options.company);
  details.fileDescription = fromUtf8(options.description);
  details.legalCopyright = fromUtf8(options.copyright);
  details.productName = fromUtf8(options.productName);
  // OriginalFilename is taken from the output path, not the jar's name.
  details.originalFilename = fromUtf8(fileNameOf(options.output));
  // The whole version type is cleared before a single resource with id 1 in English (United
  // States) is put.
  resources.removeType(kVersionType);
  resources.put(
      Resource{ResourceId::id(kVersionType), ResourceId::id(1), kEnglishUnitedStates, 0, makeVersionResource(details)});
}

// Only these three options lead to editManifest; otherwise the launcher's manifest is left as it
// is.
bool asksForManifestChanges(const PackOptions& options) {
  return options.requireAdmin || options.utf8 || options.dpiAware;
}

// The launcher's manifest with the execution level, code page and DPI awareness asked for.
bool editManifest(ResourceTable& resources, const PackOptions& options, std::string& error) {
  Resource manifest;
  // The last manifest-type resource found is the one edited; its type, id and language are kept
  // for the put at the end.
  for (const Resource& resource : resources.entries()) {
    if (resource.type == ResourceId::id(kManifestType)) manifest = resource;
  }
  std::string text(manifest.data.begin(), manifest.data.end());
  // An empty manifest is refused even when only the code page or DPI options are set.
  if (manifest.data.empty() || (options.requireAdmin && !setExecutionLevel(text, "requireAdministrator"))) {
    return refuse(error, "the launcher inside koru-pack has no manifest with an execution level");
  }
  // Both settings are joined so addWindowsSettings inserts them in one call.
  std::string settings;
  if (options.utf8) settings += kUtf8CodePageSetting;
  if (options.dpiAware) settings += kPerMonitorDpiSettings;
  if (!settings.empty() && !addWindowsSettings(text, settings)) {
    return refuse(error, "the launcher inside koru-pack has a manifest without an assembly element");
  }
  manifest.data.assign(text.begin(), text.end());
  resources.put(std::move(manifest));
  return true;
}

}  // namespace

bool buildPackage(const PackOptions& options, const Launchers& launchers, Bytes& package,
                  std::vector<std::string>& notes, std::string& error) {
  PackageInputs inputs;
  if (!readInputs(options, inputs, error)) return false;
  std::vector<SettingsEntry> entries;
  // Notes from the built-in entries come first, then the splash note.
  if (!makeBuiltInEntries(options, inputs.fileSettings, inputs.manifest, entries, notes, error)) return false;
  if (!inputs.splashNote.empty()) notes.push_back(inputs.splashNote);

  PeImage image;
  std::string why;
  // options.gui chooses which embedded launcher is parsed; the other is never read.
  if (!image.read(options.gui ? launchers.gui : launchers.console, why)) {
    return refuse(error, "the launcher inside koru-pack is damaged: " + why);
  }
  ResourceTable& resources = image.resources();
  // Built-in settings are written into every package, even when there is no settings file.
  putBuiltInSettings(resources, makeBuiltInSettingsText(inputs.fileSettings, entries));
  // Without an icon file the launcher's own icons stay.
  if (!inputs.icons.empty()) putIcons(resources, inputs.icons, kEnglishUnitedStates);
  if (!inputs.splash.empty()) {
    resources.remove(kSplashResourceType, kSplashResourceId);
    resources.put(Resource{ResourceId::id(kSplashResourceType), ResourceId::id(kSplashResourceId),
                           kSplashResourceLanguage, 0, std::move(inputs.splash)});
  }
  // The launcher's own version resource names koru; a package shows the application's details
  // or none at all.
  if (asksForVersionDetails(options)) {
    putVersionDetails(resources, options);
  } else {
    resources.removeType(kVersionType);
  }
  // Manifest editing comes last and can still fail, in which case package is left unassigned.
  if (asksForManifestChanges(options) && !editManifest(resources, options, error)) return false;

  package = image.write(inputs.jar);
  return true;
}

}  // namespace koru::pack
