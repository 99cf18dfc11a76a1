// Icon files (.ico): the images they hold, and the icon group and icon resources made of them.
#pragma once

#include <string>

#include "bytes.h"
#include "pe/resources.h"

namespace koru::pack {

struct IconImage {
  uint8_t width = 0, height = 0;  // 0 means 256
  uint8_t colorCount = 0;
  uint16_t planes = 0, bitCount = 0;
  Bytes data;  // a DIB (header, colours, XOR and AND masks) or a whole PNG file
};

/// Reads an icon file: the directory of one or more images (bitmaps or PNG-compressed), each
/// inside the file. On failure, says why in `error`.
bool readIconFile(const Bytes& file, std::vector<IconImage>& images, std::string& error);

/// Replaces every icon and icon group of the table with one group (name 1) of these images,
/// which become the icons 1 to n, all in `language`.
void putIcons(ResourceTable& resources, const std::vector<IconImage>& images, uint16_t language);

}  // namespace koru::pack
