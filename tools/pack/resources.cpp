/*
 * Converts between the flat ResourceTable and the three-level directory tree of a resource
 * section. Reading walks the tree recursively through Reader, which emits one Resource for each
 * language leaf. Writing groups the entries into type, name and language levels, sorts each level
 * with resourceIdLess, then lays out in order the directories, the 16-byte data entries, the
 * length-prefixed name strings and the 8-aligned data blobs. find, remove and put are linear scans
 * over the entries.
 */
#include "resources.h"

#include <algorithm>
#include <map>
#include <set>

namespace koru::pack {

namespace {

// The two flags are the same high bit: in an entry's target it marks a subdirectory, and in its
// name field it marks a string offset.
constexpr uint32_t kSubdirectoryFlag = 0x80000000;
constexpr uint32_t kNameFlag = 0x80000000;
constexpr size_t kDirectoryHeaderSize = 16;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kDataEntrySize = 16;

// Only a to z are folded; every other UTF-16 unit compares by its raw value.
char16_t upperAscii(char16_t unit) { return unit >= u'a' && unit <= u'z' ? unit - u'a' + u'A' : unit; }

struct Reader {
  const Bytes& section;
  uint32_t sectionRva;
  std::string& error;
  std::set<uint32_t> visited;  // directory offsets, so that a loop in a broken tree ends

  bool fail(const std::string& why) {
    error = "the resource directory is damaged (" + why + ")";
    return false;
  }

  // Without the flag, the field is an integer id that must fit in 16 bits. With the flag, its low
  // 31 bits give the section offset of a string: a 16-bit count of UTF-16 units, then the units. A
  // count of 4 needs 2 + 8 bytes.
  bool readName(uint32_t field, ResourceId& out) {
    if ((field & kNameFlag) == 0) {
      if (field > 0xFFFF) return fail("an id above 65535");
      out = ResourceId::id(static_cast<uint16_t>(field));
      return true;
    }
    uint32_t at = field & ~kNameFlag;
    if (!fits(section.size(), at, 2)) return fail("a name outside the section");
    uint16_t length = read16(section, at);
    if (!fits(section.size(), at + 2u, length * 2u)) return fail("a name outside the section");
    std::u16string text;
    for (uint16_t i = 0; i < length; ++i) text.push_back(read16(section, at + 2u + i * 2u));
    out = ResourceId::name(std::move(text));
    return true;
  }

  // Level 0 is the type directory, 1 the name directory, 2 the language directory.
  bool readDirectory(uint32_t at, int level, Resource& path, std::vector<Resource>& out) {
    // The visited check comes first, so a cycle fails instead of recursing forever. `path` carries
    // the type and name of the enclosing levels.
    if (!visited.insert(at).second) return fail("a directory reached twice");
    if (!fits(section.size(), at, kDirectoryHeaderSize)) return fail("a directory outside the section");
    // Named entries are counted at +12 and id entries at +14; the entries themselves follow the
    // 16-byte header.
    size_t count = static_cast<size_t>(read16(section, at + 12)) + read16(section, at + 14);
    if (!fits(section.size(), at + kDirectoryHeaderSize, count * kDirectoryEntrySize)) {
      return fail("a directory outside the section");
    }
    for (size_t i = 0; i < count; ++i) {
      size_t entry = at + kDirectoryHeaderSize + i * kDirectoryEntrySize;
      uint32_t nameField = read32(section, entry), target = read32(section, entry + 4);
      ResourceId id;
      if (!readName(nameField, id)) return false;
      bool subdirectory = (target & kSubdirectoryFlag) != 0;
      if (level < 2) {
        if (!subdirectory) return fail("data where a directory belongs");
        (level == 0 ? path.type : path.name) = id;
        // Each entry overwrites path's type or name before descending, so sibling subtrees reuse
        // one path object.
        if (!readDirectory(target & ~kSubdirectoryFlag, level + 1, path, out)) return false;
        continue;
      }
      // At the language level every entry must be a data entry with a numeric id.
      if (subdirectory || id.isText) return fail("a language that is not a number");
      // A data entry holds the data's RVA, its size and a code page, at offsets 0, 4 and 8.
      if (!fits(section.size(), target, kDataEntrySize)) return fail("a data entry outside the section");
      uint32_t rva = read32(section, target), size = read32(section, target + 4);
      // The RVA is rejected if it lies below the section before it is subtracted, which rules out
      // wraparound. With sectionRva 0x2000 and rva 0x2410, the data starts at section offset
      // 0x410.
      if (rva < sectionRva || !fits(section.size(), rva - sectionRva, size)) {
        return fail("data outside the section");
      }
      Resource resource;
      resource.type = path.type;
      resource.name = path.name;
      resource.language = id.number;
      resource.codePage = read32(section, target + 8);
      auto first = section.begin() + (rva - sectionRva);
      resource.data.assign(first, first + size);
      out.push_back(std::move(resource));
    }
    return true;
  }
};

// Collects the distinct values of one ResourceId member, using exact ==, and sorts them into
// directory order.
template <class T>
std::vector<ResourceId> sortedIds(const std::vector<T>& items, ResourceId T::*member) {
  std::vector<ResourceId> ids;
  for (const T& item : items) {
    if (std::find(ids.begin(), ids.end(), item.*member) == ids.end()) ids.push_back(item.*member);
  }
  std::sort(ids.begin(), ids.end(), resourceIdLess);
  return ids;
}

}  // namespace

// Text ids come before numbers. Texts compare unit by unit after ASCII upper-casing, and on a
// shared prefix the shorter one comes first: "abc" precedes "ABD", and "ab" precedes "abc".
bool resourceIdLess(const ResourceId& a, const ResourceId& b) {
  if (a.isText != b.isText) return a.isText;
  if (!a.isText) return a.number < b.number;
  size_t common = std::min(a.text.size(), b.text.size());
  for (size_t i = 0; i < common; ++i) {
    char16_t x = upperAscii(a.text[i]), y = upperAscii(b.text[i]);
    if (x != y) return x < y;
  }
  return a.text.size() < b.text.size();
}

// Matches integer ids only, so resources with a text type or name are never found; returns the
// first match in entries_ order.
const Resource* ResourceTable::find(uint16_t type, uint16_t name) const {
  for (const Resource& r : entries_) {
    if (r.type == ResourceId::id(type) && r.name == ResourceId::id(name)) return &r;
  }
  return nullptr;
}

void ResourceTable::removeType(uint16_t type) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Resource& r) { return r.type == ResourceId::id(type); }),
                 entries_.end());
}

void ResourceTable::remove(uint16_t type, uint16_t name) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Resource& r) {
                                  return r.type == ResourceId::id(type) && r.name == ResourceId::id(name);
                                }),
                 entries_.end());
}

// A match is replaced in place and keeps its position. Names are matched case-sensitively, so two
// names differing only in ASCII case stay separate entries.
void ResourceTable::put(Resource resource) {
  for (Resource& r : entries_) {
    if (r.type == resource.type && r.name == resource.name && r.language == resource.language) {
      r = std::move(resource);
      return;
    }
  }
  entries_.push_back(std::move(resource));
}

bool ResourceTable::read(const Bytes& section, uint32_t sectionRva, std::string& error) {
  // The walk starts at the root directory at offset 0, with an empty visited set.
  Reader reader{section, sectionRva, error, {}};
  std::vector<Resource> found;
  Resource path;
  if (!reader.readDirectory(0, 0, path, found)) return false;
  // entries_ is replaced only after the whole tree has been read.
  entries_ = std::move(found);
  return true;
}

Bytes ResourceTable::write(uint32_t sectionRva) const {
  // The tree, each level in directory order.
  struct NameNode { ResourceId name; std::vector<const Resource*> languages; };
  struct TypeNode { ResourceId type; std::vector<NameNode> names; };
  std::vector<TypeNode> types;
  // Builds the tree in directory order. ofType holds copies used only to gather names; the name
  // nodes keep pointers into entries_, which are valid for the rest of this const call.
  for (const ResourceId& type : sortedIds(entries_, &Resource::type)) {
    TypeNode typeNode{type, {}};
    std::vector<Resource> ofType;
    for (const Resource& r : entries_) {
      if (r.type == type) ofType.push_back(r);
    }
    for (const ResourceId& name : sortedIds(ofType, &Resource::name)) {
      NameNode nameNode{name, {}};
      for (const Resource& r : entries_) {
        if (r.type == type && r.name == name) nameNode.languages.push_back(&r);
      }
      // Languages are placed in ascending numeric order, as directory order requires.
      std::sort(nameNode.languages.begin(), nameNode.languages.end(),
                [](const Resource* a, const Resource* b) { return a->language < b->language; });
      typeNode.names.push_back(std::move(nameNode));
    }
    types.push_back(std::move(typeNode));
  }

  // Sizes of the areas: directories, data entries, strings, then the data.
  auto directorySize = [](size_t entries) { return kDirectoryHeaderSize + entries * kDirectoryEntrySize; };
  // Sizes every directory: one type with one name and two languages takes 24 + 24 + 32 = 80 bytes,
  // its two data entries 32 more, so the strings start at 112.
  size_t directories = directorySize(types.size());
  size_t leaves = 0;
  for (const TypeNode& t : types) {
    directories += directorySize(t.names.size());
    for (const NameNode& n : t.names) {
      directories += directorySize(n.languages.size());
      leaves += n.languages.size();
    }
  }
  size_t dataEntriesAt = directories;
  size_t stringsAt = dataEntriesAt + leaves * kDataEntrySize;
  std::map<std::u16string, uint32_t> stringOffsets;
  size_t stringsEnd = stringsAt;
  // Each distinct text is stored once, with offsets assigned in walk order; each takes 2 bytes
  // plus 2 per unit.
  auto noteString = [&](const ResourceId& id) {
    if (id.isText && stringOffsets.emplace(id.text, static_cast<uint32_t>(stringsEnd)).second) {
      stringsEnd += 2 + id.text.size() * 2;
    }
  };
  for (const TypeNode& t : types) {
    noteString(t.type);
    for (const NameNode& n : t.names) noteString(n.name);
  }

  // The fixed areas up to the end of the strings are allocated at once and rounded to 8 bytes; the
  // data blobs are appended after them.
  Bytes out(alignUp(stringsEnd, 8), 0);
  for (const auto& [text, at] : stringOffsets) {
    write16(out, at, static_cast<uint16_t>(text.size()));
    for (size_t i = 0; i < text.size(); ++i) write16(out, at + 2 + i * 2, text[i]);
  }

  // Directories are allocated in the same depth-first order in which they were counted, so they
  // exactly fill the area before dataEntriesAt.
  size_t nextDirectory = 0, nextDataEntry = dataEntriesAt;
  auto allocateDirectory = [&](size_t entries) {
    size_t at = nextDirectory;
    nextDirectory += directorySize(entries);
    return at;
  };
  // Only the two counts are written; the other header fields stay zero. The ids are already sorted
  // with names first, matching that count layout.
  auto writeHeader = [&](size_t at, const std::vector<ResourceId>& ids) {
    size_t named = std::count_if(ids.begin(), ids.end(), [](const ResourceId& id) { return id.isText; });
    write16(out, at + 12, static_cast<uint16_t>(named));
    write16(out, at + 14, static_cast<uint16_t>(ids.size() - named));
  };
  auto writeEntry = [&](size_t directory, size_t index, const ResourceId& id, uint32_t target) {
    size_t at = directory + kDirectoryHeaderSize + index * kDirectoryEntrySize;
    // A text id's entry points at its string offset with the name flag set; every text was noted
    // above, so the lookup finds it.
    write32(out, at, id.isText ? (stringOffsets.at(id.text) | kNameFlag) : id.number);
    write32(out, at + 4, target);
  };

  size_t root = allocateDirectory(types.size());
  std::vector<ResourceId> typeIds;
  for (const TypeNode& t : types) typeIds.push_back(t.type);
  writeHeader(root, typeIds);
  for (size_t ti = 0; ti < types.size(); ++ti) {
    const TypeNode& t = types[ti];
    size_t nameDirectory = allocateDirectory(t.names.size());
    writeEntry(root, ti, t.type, static_cast<uint32_t>(nameDirectory) | kSubdirectoryFlag);
    std::vector<ResourceId> nameIds;
    for (const NameNode& n : t.names) nameIds.push_back(n.name);
    writeHeader(nameDirectory, nameIds);
    for (size_t ni = 0; ni < t.names.size(); ++ni) {
      const NameNode& n = t.names[ni];
      size_t languageDirectory = allocateDirectory(n.languages.size());
      writeEntry(nameDirectory, ni, n.name, static_cast<uint32_t>(languageDirectory) | kSubdirectoryFlag);
      std::vector<ResourceId> languageIds;
      for (const Resource* r : n.languages) languageIds.push_back(ResourceId::id(r->language));
      writeHeader(languageDirectory, languageIds);
      for (size_t li = 0; li < n.languages.size(); ++li) {
        const Resource& r = *n.languages[li];
        size_t dataEntry = nextDataEntry;
        nextDataEntry += kDataEntrySize;
        writeEntry(languageDirectory, li, languageIds[li], static_cast<uint32_t>(dataEntry));
        // Each blob starts on an 8-byte boundary, and its data entry records sectionRva plus that
        // offset: at size 0x83 with sectionRva 0x2000, the output is padded to 0x88, giving RVA
        // 0x2088.
        padTo(out, 8);
        write32(out, dataEntry, static_cast<uint32_t>(sectionRva + out.size()));
        write32(out, dataEntry + 4, static_cast<uint32_t>(r.data.size()));
        write32(out, dataEntry + 8, r.codePage);
        out.insert(out.end(), r.data.begin(), r.data.end());
      }
    }
  }
  // The final padding makes the section's length a multiple of 8.
  padTo(out, 8);
  return out;
}

}  // namespace koru::pack
