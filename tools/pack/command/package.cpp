#include "command/package.h"

#include "command/builtin_entries.h"
#include "command/files.h"
#include "icon/icon_file.h"
#include "jar/jar_check.h"
#include "jar/jar_manifest.h"
#include "pe/execution_level.h"
#include "pe/pe_image.h"
#include "settings/builtin_settings_resource.h"
#include "settings_text/settings_text.h"
#include "version/version_info.h"

namespace koru::pack {

namespace {

// What the input files hold, read and checked before the launcher is touched.
struct PackageInputs {
  Bytes jar;
  JarManifest manifest;
  Text fileSettings;
  std::vector<IconImage> icons;
};

bool readInputs(const PackOptions& options, PackageInputs& inputs, std::string& error) {
  std::string why;
  if (!readFile(options.jar, "jar", inputs.jar, error)) return false;
  if (!checkJar(inputs.jar, why)) return refuse(error, options.jar + " " + why);
  ZipArchive archive(inputs.jar);
  bool hasManifest = false;
  if (!archive.read(why) || !readJarManifest(archive, inputs.manifest, hasManifest, why)) {
    return refuse(error, options.jar + " " + why);
  }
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
  return true;
}

void putBuiltInSettings(ResourceTable& resources, TextView settingsText) {
  resources.remove(kBuiltInSettingsResourceType, kBuiltInSettingsResourceId);
  resources.put(Resource{ResourceId::id(kBuiltInSettingsResourceType), ResourceId::id(kBuiltInSettingsResourceId),
                         kBuiltInSettingsResourceLanguage, 0, utf16leBytes(settingsText)});
}

bool asksForVersionDetails(const PackOptions& options) {
  return !options.fileVersion.empty() || !options.productVersion.empty() || !options.productName.empty() ||
         !options.company.empty() || !options.description.empty() || !options.copyright.empty();
}

void putVersionDetails(ResourceTable& resources, const PackOptions& options) {
  // Either version stands for the other when only one is given.
  const std::string& fileVersion = options.fileVersion.empty() ? options.productVersion : options.fileVersion;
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
  details.originalFilename = fromUtf8(fileNameOf(options.output));
  resources.removeType(kVersionType);
  resources.put(
      Resource{ResourceId::id(kVersionType), ResourceId::id(1), kEnglishUnitedStates, 0, makeVersionResource(details)});
}

bool requireAdministrator(ResourceTable& resources, std::string& error) {
  Resource manifest;
  for (const Resource& resource : resources.entries()) {
    if (resource.type == ResourceId::id(kManifestType)) manifest = resource;
  }
  std::string text(manifest.data.begin(), manifest.data.end());
  if (manifest.data.empty() || !setExecutionLevel(text, "requireAdministrator")) {
    return refuse(error, "the launcher inside koru-pack has no manifest with an execution level");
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
  if (!makeBuiltInEntries(options, inputs.fileSettings, inputs.manifest, entries, notes, error)) return false;

  PeImage image;
  std::string why;
  if (!image.read(options.gui ? launchers.gui : launchers.console, why)) {
    return refuse(error, "the launcher inside koru-pack is damaged: " + why);
  }
  ResourceTable& resources = image.resources();
  putBuiltInSettings(resources, makeBuiltInSettingsText(inputs.fileSettings, entries));
  if (!inputs.icons.empty()) putIcons(resources, inputs.icons, kEnglishUnitedStates);
  if (asksForVersionDetails(options)) putVersionDetails(resources, options);
  if (options.requireAdmin && !requireAdministrator(resources, error)) return false;

  package = image.write(inputs.jar);
  return true;
}

}  // namespace koru::pack
