#include "jar/jar_check.h"

#include "jar/zip_archive.h"

namespace koru::pack {

bool checkJar(const Bytes& file, std::string& error) {
  CentralDirectory directory;
  if (!findCentralDirectory(file, directory, error)) return false;
  // The zip64 end locator holds the record's offset from the archive's start, which a Java
  // runtime takes as one from the start of the file: after an executable it finds nothing there.
  if (directory.zip64) {
    return refuse(error, "is a zip64 archive (it has a zip64 end record), which a Java runtime cannot read at the end "
                         "of an executable; make it without zip64 (fewer than 65535 entries, each below 4 GiB)");
  }
  if (directory.entries == 0) return refuse(error, "is an empty zip archive");
  if (directory.offset != directory.at) {
    return refuse(error, "is a zip archive whose offsets do not count from its own first byte (bytes precede it)");
  }
  if (!fits(file.size(), directory.at, 4) || read32(file, directory.at) != kCentralSignature) {
    return refuse(error, "is not a jar (zip archive) (damaged central directory)");
  }
  if (read32(file, 0) != kLocalSignature) return refuse(error, "is not a jar (zip archive) (its first entry is not at its start)");
  return true;
}

}  // namespace koru::pack
