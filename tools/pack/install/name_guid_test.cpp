/*
 * Checks Sha1 against known digests, both in one call and fed in 7-byte pieces. It also checks
 * nameGuid against a known version 5 UUID, and which texts parseGuid accepts or refuses.
 */
#include "install/name_guid.h"

#include <gtest/gtest.h>

#include <string>

namespace koru::pack {
namespace {

// Lower-case hex of a digest, in the form the expected strings are written.
std::string hex(const std::array<uint8_t, 20>& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) text += {kDigits[byte >> 4], kDigits[byte & 15]};
  return text;
}

TEST(Sha1, KnownDigestsWholeAndInPieces) {
  struct Case {
    std::string input, digest;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      // 56 bytes: the length no longer fits the first block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.digest, hex(sha1(c.input))) << c.input.size();
    Sha1 pieces;
    // Pieces of 7 bytes never line up with the 64-byte blocks, so a block boundary falls inside a
    // piece.
    for (size_t at = 0; at < c.input.size(); at += 7) pieces.add(c.input.data() + at, std::min<size_t>(7, c.input.size() - at));
    EXPECT_EQ(c.digest, hex(pieces.finish())) << c.input.size();
  }
}

TEST(NameGuid, VersionFiveUuidOfAName) {
  Guid dns;
  ASSERT_TRUE(parseGuid("6ba7b810-9dad-11d1-80b4-00c04fd430c8", dns));
  EXPECT_EQ("{886313E1-3B8A-5372-9B90-0C9AEE199E5D}", guidText(nameGuid(dns, "python.org")));
  // A one-character change to the name must give a different GUID.
  EXPECT_NE(guidText(nameGuid(dns, "python.org")), guidText(nameGuid(dns, "python.org.")));
}

TEST(NameGuid, ParsesWithOrWithoutBracesInEitherCase) {
  const std::string canonical = "{12345678-9ABC-DEF0-1234-56789ABCDEF0}";
  for (const char* text : {"{12345678-9ABC-DEF0-1234-56789ABCDEF0}", "12345678-9abc-def0-1234-56789abcdef0",
                           "{12345678-9abc-DEF0-1234-56789AbCdEf0}"}) {
    Guid guid{};
    EXPECT_TRUE(parseGuid(text, guid)) << text;
    EXPECT_EQ(canonical, guidText(guid)) << text;
  }
  for (const char* text : {"", "{}", "{12345678-9ABC-DEF0-1234-56789ABCDEF0", "12345678-9ABC-DEF0-1234-56789ABCDEF",
                           "12345678-9ABC-DEF0-1234-56789ABCDEF0}", "12345678x9ABC-DEF0-1234-56789ABCDEF0",
                           "1234567-89ABC-DEF0-1234-56789ABCDEF0", "12345678-9ABC-DEF0-1234-56789ABCDEFG",
                           "123456789ABCDEF0123456789ABCDEF0"}) {
    Guid guid{};
    EXPECT_FALSE(parseGuid(text, guid)) << text;
  }
}

}  // namespace
}  // namespace koru::pack
