/*
 * Builds the WiX .wxs text of an installer from an InstallerDescription. installerSource first
 * turns each file's '/'-separated name into a Folder tree under INSTALLDIR, numbering folders d1,
 * d2 and so on in the order they are first met. It then writes the product, package, media,
 * upgrade and icon elements, and emits the tree with the recursive writeFolder. File index i
 * becomes component c(i+1) and file f(i+1), the same numbers the Feature lists. componentGuid
 * derives component GUIDs from names, and isWindowsFolderName checks a proposed folder name.
 */
#include "install/msi_source.h"

#include <map>

namespace koru::pack {

namespace {

// Escapes the five XML special characters so text can go inside attribute values; "A & B" becomes
// "A &amp; B".
std::string xml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// guidText's form without its braces, as these attributes are written.
std::string plainGuid(const Guid& guid) {
  std::string text = guidText(guid);
  return text.substr(1, text.size() - 2);
}

// "jre64/bin/java.dll" gives "jre64/bin"; a name with no slash gives "", meaning the install
// folder itself.
std::string folderOf(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

std::string baseName(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The install folder's tree: each folder with its files' indexes and its subfolders.
struct Folder {
  // "INSTALLDIR" for the root, otherwise "d" and a number assigned by installerSource.
  std::string id;
  std::vector<size_t> files;
  // The map keeps subfolders sorted by name, so their output order does not depend on the order of
  // the files.
  std::map<std::string, Folder> folders;
};

void writeFolder(const InstallerDescription& installer, const Folder& folder, const std::string& indent,
                 std::string& out) {
  for (size_t index : folder.files) {
    const InstalledFile& file = installer.files[index];
    // One-based, matching the ComponentRef numbers installerSource writes for the feature.
    std::string number = std::to_string(index + 1);
    out += indent + "<Component Id=\"c" + number + "\" Win64=\"yes\" Guid=\"" + plainGuid(componentGuid(installer, file.name)) +
           "\">\n";
    out += indent + "  <File Id=\"f" + number + "\" Name=\"" + xml(baseName(file.name)) + "\" Source=\"" +
           xml(file.source) + "\" KeyPath=\"yes\"/>\n";
    // Only a file whose name equals executable exactly gets shortcuts. If no file matches, no
    // shortcut is written.
    if (file.name == installer.executable) {
      // Plain shortcuts to the installed file: an advertised one would name the feature instead.
      std::string common = "\" Name=\"" + xml(installer.productName) + "\" Target=\"[#f" + number +
                           "]\" WorkingDirectory=\"INSTALLDIR\"" +
                           (installer.icon.empty() ? std::string() : " Icon=\"product.ico\"") + "/>\n";
      // Both shortcuts share the same tail and differ only in Id and Directory, so they point at
      // the same file and icon.
      out += indent + "  <Shortcut Id=\"StartMenuShortcut\" Directory=\"ProgramMenuFolder" + common;
      if (installer.desktopShortcut) out += indent + "  <Shortcut Id=\"DesktopShortcut\" Directory=\"DesktopFolder" + common;
    }
    out += indent + "</Component>\n";
  }
  // At each level files come first, then subfolders in name order, each wrapped in its own
  // Directory element.
  for (const auto& [name, sub] : folder.folders) {
    out += indent + "<Directory Id=\"" + sub.id + "\" Name=\"" + xml(name) + "\">\n";
    writeFolder(installer, sub, indent + "  ", out);
    out += indent + "</Directory>\n";
  }
}

}  // namespace

Guid componentGuid(const InstallerDescription& installer, const std::string& name) {
  // Version and productCode are not hashed, so a file keeps its GUID across versions. The scope is
  // hashed, so the per-user and per-machine GUIDs of one file differ.
  return nameGuid(installer.upgradeCode,
                  std::string("component\n") + (installer.perMachine ? "machine\n" : "user\n") + name);
}

std::string installerSource(const InstallerDescription& installer) {
  Folder root;
  root.id = "INSTALLDIR";
  size_t folders = 0;
  for (size_t i = 0; i < installer.files.size(); ++i) {
    Folder* folder = &root;
    std::string path = folderOf(installer.files[i].name);
    size_t at = 0;
    // Walks the path one segment at a time: for "jre64/bin", at goes 0 then 6. The loop stops when
    // at passes the end, which happens after the last segment, and never runs for a file at the
    // top level.
    while (!path.empty() && at <= path.size()) {
      size_t slash = path.find('/', at);
      if (slash == std::string::npos) slash = path.size();
      // operator[] creates the folder on its first visit; an empty id marks it as new.
      Folder& sub = folder->folders[path.substr(at, slash - at)];
      // Numbers follow first appearance across all files. The test sample gives jre64 d1, bin d2,
      // server d3, lib d4.
      if (sub.id.empty()) sub.id = "d" + std::to_string(++folders);
      folder = &sub;
      at = slash + 1;
    }
    folder->files.push_back(i);
  }

  std::string out =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n";
  out += "  <Product Id=\"" + plainGuid(installer.productCode) + "\" Name=\"" + xml(installer.productName) +
         "\" Language=\"1033\" Version=\"" + installer.version + "\" Manufacturer=\"" + xml(installer.company) +
         "\" UpgradeCode=\"" + plainGuid(installer.upgradeCode) + "\">\n";
  out += "    <Package InstallerVersion=\"500\" Compressed=\"yes\" InstallScope=\"" +
         std::string(installer.perMachine ? "perMachine" : "perUser") + "\" Description=\"" +
         xml(installer.productName) + "\" Manufacturer=\"" + xml(installer.company) + "\"/>\n";
  out += "    <Media Id=\"1\" Cabinet=\"product.cab\" EmbedCab=\"yes\"/>\n";
  out += "    <MajorUpgrade DowngradeErrorMessage=\"A newer version of this program is already installed.\"/>\n";
  if (!installer.icon.empty()) {
    out += "    <Icon Id=\"product.ico\" SourceFile=\"" + xml(installer.icon) + "\"/>\n";
    out += "    <Property Id=\"ARPPRODUCTICON\" Value=\"product.ico\"/>\n";
  }
  out += "    <Property Id=\"ARPNOMODIFY\" Value=\"1\"/>\n";
  out += "    <Directory Id=\"TARGETDIR\" Name=\"SourceDir\">\n";
  std::string indent = "      ";
  // Per-user installs nest one level deeper, under Programs in LocalAppData, and indent grows by
  // two spaces to track that.
  if (installer.perMachine) {
    out += indent + "<Directory Id=\"ProgramFiles64Folder\">\n";
  } else {
    out += indent + "<Directory Id=\"LocalAppDataFolder\">\n";
    indent += "  ";
    out += indent + "<Directory Id=\"UserProgramsFolder\" Name=\"Programs\">\n";
  }
  out += indent + "  <Directory Id=\"INSTALLDIR\" Name=\"" + xml(installer.productName) + "\">\n";
  writeFolder(installer, root, indent + "    ", out);
  out += indent + "  </Directory>\n";
  if (!installer.perMachine) {
    out += indent + "</Directory>\n";
    // Drops the extra level again, so the remaining closing tags line up with their openings.
    indent.resize(indent.size() - 2);
  }
  out += indent + "</Directory>\n";
  // The shortcut folders are declared as siblings of the install tree under TARGETDIR; the desktop
  // folder appears only when a shortcut uses it.
  out += indent + "<Directory Id=\"ProgramMenuFolder\"/>\n";
  if (installer.desktopShortcut) out += indent + "<Directory Id=\"DesktopFolder\"/>\n";
  out += "    </Directory>\n";
  out += "    <Feature Id=\"Application\" Level=\"1\">\n";
  // Every file's component joins the one feature, numbered as writeFolder numbered them.
  for (size_t i = 0; i < installer.files.size(); ++i) {
    out += "      <ComponentRef Id=\"c" + std::to_string(i + 1) + "\"/>\n";
  }
  out += "    </Feature>\n";
  out += "  </Product>\n</Wix>\n";
  return out;
}

bool isWindowsFolderName(const std::string& name, std::string& why) {
  for (char c : name) {
    // Rejects bytes below space and the nine listed characters; the first one found chooses the
    // message. Bytes of 0x80 and above pass, so UTF-8 names are accepted.
    if (static_cast<unsigned char>(c) < ' ' || std::string("<>:\"/\\|?*").find(c) != std::string::npos) {
      why = std::string("holds ") + (static_cast<unsigned char>(c) < ' ' ? "a control character" : "'" + std::string(1, c) + "'") +
            ", which a Windows folder name cannot";
      return false;
    }
  }
  // Shape checks come after the character scan, which an empty name passes untouched.
  if (name.empty() || name.back() == '.' || name.back() == ' ' || name.front() == ' ') {
    why = "cannot be a Windows folder name (it is empty, or begins with a blank, or ends with a dot or a blank)";
    return false;
  }
  return true;
}

}  // namespace koru::pack
