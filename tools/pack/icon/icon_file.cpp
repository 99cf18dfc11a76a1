/*
 * Reads a .ico file into one IconImage per directory entry and writes those images back as icon
 * and icon-group resources. readIconFile checks the 6-byte header and the 16-byte entries, then
 * readIconImage copies each image's bytes and fills width, height, planes and bit count, taking
 * them from the PNG or bitmap header when the directory leaves them at zero. putIcons clears all
 * icon and group resources, then puts the images with ids from 1 and one group with id 1 that
 * refers to them.
 */
#include "icon/icon_file.h"

namespace koru::pack {

namespace {

// The header holds reserved 0, type 1 and the image count, 16 bits each.
constexpr size_t kDirectorySize = 6;
constexpr size_t kFileEntrySize = 16;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool isPng(const Bytes& data) {
  if (data.size() < 8) return false;
  for (size_t i = 0; i < 8; ++i) {
    if (data[i] != kPngSignature[i]) return false;
  }
  return true;
}

// Fills the sizes of a PNG image from its header chunk: as far as the icon directory goes, it
// is always true colour with alpha.
bool readPngSizes(IconImage& image, const std::string& number, std::string& error) {
  // The first chunk's type is read at offset 12, and the width and height follow it big-endian at
  // 16 and 20.
  if (image.data.size() < 24 || readBig32(image.data, 12) != 0x49484452) {
    return refuse(error, "holds a damaged PNG image (image " + number + ")");
  }
  uint32_t width = readBig32(image.data, 16), height = readBig32(image.data, 20);
  if (width == 0 || width > 256 || height == 0 || height > 256) {
    return refuse(error, "holds a PNG image larger than 256 pixels (image " + number + ")");
  }
  image.width = static_cast<uint8_t>(width);  // 256 becomes 0
  image.height = static_cast<uint8_t>(height);
  // Zero directory fields become 1 plane and 32 bits; non-zero ones are kept.
  if (image.planes == 0) image.planes = 1;
  if (image.bitCount == 0) image.bitCount = 32;
  return true;
}

// The image of the directory entry at `entry`, counted from 1 as `number` in messages.
bool readIconImage(const Bytes& file, size_t entry, uint16_t number, IconImage& image, std::string& error) {
  std::string numberText = std::to_string(number);
  // Each entry holds width, height and colour count bytes at 0 to 2, planes at 4, bit count at 6,
  // byte size at 8 and file offset at 12.
  uint32_t size = read32(file, entry + 8), offset = read32(file, entry + 12);
  // A zero size is refused too, so every image has bytes for the PNG and bitmap checks.
  if (size == 0 || !fits(file.size(), offset, size)) {
    return refuse(error, "is a truncated icon file (image " + numberText + " lies outside it)");
  }
  image.width = file[entry];
  image.height = file[entry + 1];
  image.colorCount = file[entry + 2];
  image.planes = read16(file, entry + 4);
  image.bitCount = read16(file, entry + 6);
  image.data.assign(file.begin() + offset, file.begin() + offset + size);
  if (isPng(image.data)) return readPngSizes(image, numberText, error);
  // A bitmap image starts with a 40-byte info header whose first field is 40; its planes at 12 and
  // bit count at 14 fill empty directory fields.
  if (image.data.size() < 40 || read32(image.data, 0) != 40) {
    return refuse(error, "holds an image that is neither a bitmap nor PNG (image " + numberText + ")");
  }
  // Some writers leave planes and bit count of the directory empty; the bitmap has them.
  if (image.planes == 0) image.planes = read16(image.data, 12);
  if (image.bitCount == 0) image.bitCount = read16(image.data, 14);
  return true;
}

}  // namespace

bool readIconFile(const Bytes& file, std::vector<IconImage>& images, std::string& error) {
  if (!fits(file.size(), 0, kDirectorySize) || read16(file, 0) != 0 || read16(file, 2) != 1) {
    return refuse(error, "is not an icon file (.ico)");
  }
  uint16_t count = read16(file, 4);
  if (count == 0) return refuse(error, "is an icon file without images");
  // count is at most 65535, so the directory length cannot overflow, and this check keeps every
  // entry inside the file.
  if (!fits(file.size(), kDirectorySize, count * kFileEntrySize)) {
    return refuse(error, "is a truncated icon file (its directory ends early)");
  }
  images.clear();
  for (uint16_t index = 0; index < count; ++index) {
    IconImage image;
    if (!readIconImage(file, kDirectorySize + index * kFileEntrySize, static_cast<uint16_t>(index + 1), image, error)) {
      return false;
    }
    images.push_back(std::move(image));
  }
  return true;
}

void putIcons(ResourceTable& resources, const std::vector<IconImage>& images, uint16_t language) {
  resources.removeType(kIconType);
  resources.removeType(kIconGroupType);
  Bytes group;
  // The group header repeats the file's reserved 0, type 1 and count; each group entry then takes
  // 14 bytes, with a resource id where the file had an offset.
  append16(group, 0);
  append16(group, 1);
  append16(group, static_cast<uint16_t>(images.size()));
  for (size_t index = 0; index < images.size(); ++index) {
    const IconImage& image = images[index];
    // Image n in file order becomes icon resource n, and group entry n refers to it.
    uint16_t id = static_cast<uint16_t>(index + 1);
    group.push_back(image.width);
    group.push_back(image.height);
    group.push_back(image.colorCount);
    group.push_back(0);
    append16(group, image.planes);
    append16(group, image.bitCount);
    append32(group, static_cast<uint32_t>(image.data.size()));
    append16(group, id);
    resources.put(Resource{ResourceId::id(kIconType), ResourceId::id(id), language, 0, image.data});
  }
  resources.put(Resource{ResourceId::id(kIconGroupType), ResourceId::id(1), language, 0, std::move(group)});
}

}  // namespace koru::pack
