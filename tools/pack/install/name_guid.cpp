/*
 * Implements SHA-1 and the name-based GUIDs built on it. Sha1 gathers input in pending_ up to 64
 * bytes, compresses each full block into state_, and finish pads the input, appends its bit length
 * and reads out the digest. nameGuid hashes the namespace bytes and then the name, keeps the first
 * 16 digest bytes and sets their version and variant bits. guidText and parseGuid convert between
 * a Guid and its hex text, in the stored byte order.
 */
#include "install/name_guid.h"

#include <algorithm>
#include <cstring>

namespace koru::pack {

namespace {

// Called only with 1, 5 or 30 bits, so a shift by 32 never occurs.
uint32_t rotate(uint32_t value, int bits) { return value << bits | value >> (32 - bits); }

// Returns -1 for anything that is not a hex digit, which parseGuid turns into a refusal.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Sha1::Sha1() : state_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0} {}

void Sha1::block(const uint8_t* data) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i) {
    // Big-endian words, as SHA-1 reads its input.
    w[i] = static_cast<uint32_t>(data[4 * i]) << 24 | static_cast<uint32_t>(data[4 * i + 1]) << 16 |
           static_cast<uint32_t>(data[4 * i + 2]) << 8 | data[4 * i + 3];
  }
  for (int i = 16; i < 80; ++i) w[i] = rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    uint32_t next = rotate(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = rotate(b, 30);
    b = a;
    a = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
}

void Sha1::add(const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  totalSize_ += size;
  while (size > 0) {
    // Fills the pending block as far as it has room, and compresses it when full. Because of this,
    // any split of the input gives the same digest.
    size_t taken = std::min(size, pending_.size() - pendingSize_);
    std::memcpy(pending_.data() + pendingSize_, bytes, taken);
    pendingSize_ += taken;
    bytes += taken;
    size -= taken;
    if (pendingSize_ == pending_.size()) {
      block(pending_.data());
      pendingSize_ = 0;
    }
  }
}

std::array<uint8_t, 20> Sha1::finish() {
  // The length is taken before padding, because the padding bytes go through add and also grow
  // totalSize_.
  uint64_t bits = totalSize_ * 8;
  uint8_t marker = 0x80;
  add(&marker, 1);
  uint8_t zero = 0;
  while (pendingSize_ != 56) add(&zero, 1);
  uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  add(length, 8);
  std::array<uint8_t, 20> digest{};
  // Each state word is written high byte first.
  for (int i = 0; i < 20; ++i) digest[i] = static_cast<uint8_t>(state_[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

std::array<uint8_t, 20> sha1(std::string_view data) {
  Sha1 hash;
  hash.add(data.data(), data.size());
  return hash.finish();
}

Guid nameGuid(const Guid& space, std::string_view name) {
  Sha1 hash;
  hash.add(space.data(), space.size());
  hash.add(name.data(), name.size());
  std::array<uint8_t, 20> digest = hash.finish();
  Guid guid;
  std::memcpy(guid.data(), digest.data(), guid.size());
  // Sets the top nibble of byte 6 to 5, the version, and the top two bits of byte 8 to 10, the
  // variant.
  guid[6] = static_cast<uint8_t>((guid[6] & 0x0F) | 0x50);
  guid[8] = static_cast<uint8_t>((guid[8] & 0x3F) | 0x80);
  return guid;
}

std::string guidText(const Guid& guid) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "{";
  for (size_t i = 0; i < guid.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kDigits[guid[i] >> 4];
    text += kDigits[guid[i] & 0x0F];
  }
  return text + "}";
}

bool parseGuid(std::string_view text, Guid& out) {
  // Braces are stripped only when both are present on a 38-character text. A single brace leaves
  // 37 characters and fails the next check.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return false;
  Guid guid{};
  size_t byte = 0;
  for (size_t i = 0; i < text.size();) {
    // The four dash positions of the 36-character form; the pairs between them make exactly 16
    // bytes.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return false;
      ++i;
      continue;
    }
    int high = hexValue(text[i]), low = hexValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    guid[byte++] = static_cast<uint8_t>(high << 4 | low);
    i += 2;
  }
  // out is written only on success; on any refusal it is left as it was.
  out = guid;
  return true;
}

}  // namespace koru::pack
