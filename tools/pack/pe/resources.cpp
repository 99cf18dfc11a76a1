/*
 * Converts between a PE resource section and a flat list of resources. Reader walks the
 * three-level directory (type, name, language), bounds-checking every offset against the section,
 * and yields one Resource per data entry. Writing goes the other way: directoryTree groups the
 * entries into sorted types and names, then SectionWriter lays out the directories, data entries,
 * name strings and data. It fills the directories depth first, matching the sizes computed
 * beforehand. ResourceTable holds the list and edits it in place between read and write.
 */
#include "pe/resources.h"

#include <algorithm>
#include <map>
#include <set>

namespace koru::pack {

namespace {

constexpr uint32_t kSubdirectoryFlag = 0x80000000;
constexpr uint32_t kNameFlag = 0x80000000;
constexpr size_t kDirectoryHeaderSize = 16;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kDataEntrySize = 16;

char16_t upperAscii(char16_t unit) { return unit >= u'a' && unit <= u'z' ? unit - u'a' + u'A' : unit; }

// Holds the shared state of one walk: the section, the RVA used to turn data addresses into
// offsets, the error to fill in, and the directory offsets already seen.
struct Reader {
  const Bytes& section;
  uint32_t sectionRva;
  std::string& error;
  std::set<uint32_t> visited;  // directory offsets, so that a loop in a broken tree ends

  bool fail(const std::string& why) {
    error = "the resource directory is damaged (" + why + ")";
    return false;
  }

  bool readName(uint32_t field, ResourceId& out) {
    // With the high bit clear, the field is a numeric id, which must fit in 16 bits. With it set,
    // the rest is the offset of a string made of a 16-bit length in UTF-16 units followed by that
    // many units.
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
    // Each directory offset may be visited once, so both a cycle and a subdirectory shared by two
    // entries are refused.
    if (!visited.insert(at).second) return fail("a directory reached twice");
    if (!fits(section.size(), at, kDirectoryHeaderSize)) return fail("a directory outside the section");
    // A directory's named entries and its id entries follow its header together; both counts add
    // up to its length.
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
        if (!readDirectory(target & ~kSubdirectoryFlag, level + 1, path, out)) return false;
        continue;
      }
      // Level 2 entries must point at data entries, not subdirectories, and carry numeric language
      // ids.
      if (subdirectory || id.isText) return fail("a language that is not a number");
      if (!fits(section.size(), target, kDataEntrySize)) return fail("a data entry outside the section");
      uint32_t rva = read32(section, target), size = read32(section, target + 4);
      // Data entries hold RVAs: with sectionRva 0x2000, an RVA of 0x2040 is section offset 0x40.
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

// The distinct types, or the distinct names of one type, in directory order.
std::vector<ResourceId> sortedIds(const std::vector<const Resource*>& resources, ResourceId Resource::*member) {
  // The ids are deduplicated by linear search, then sorted so that names come before numeric ids.
  std::vector<ResourceId> ids;
  for (const Resource* resource : resources) {
    if (std::find(ids.begin(), ids.end(), resource->*member) == ids.end()) ids.push_back(resource->*member);
  }
  std::sort(ids.begin(), ids.end(), resourceIdLess);
  return ids;
}

// The three levels of the directory, each in directory order.
struct NameNode {
  ResourceId name;
  std::vector<const Resource*> languages;
};
struct TypeNode {
  ResourceId type;
  std::vector<NameNode> names;
};

std::vector<const Resource*> select(const std::vector<const Resource*>& resources, ResourceId Resource::*member,
                                    const ResourceId& id) {
  std::vector<const Resource*> selected;
  for (const Resource* resource : resources) {
    if (resource->*member == id) selected.push_back(resource);
  }
  return selected;
}

std::vector<TypeNode> directoryTree(const std::vector<Resource>& entries) {
  // The tree holds pointers into `entries`, so it must not outlive them; write uses it at once.
  std::vector<const Resource*> all;
  for (const Resource& resource : entries) all.push_back(&resource);
  std::vector<TypeNode> types;
  for (const ResourceId& type : sortedIds(all, &Resource::type)) {
    TypeNode typeNode{type, {}};
    std::vector<const Resource*> ofType = select(all, &Resource::type, type);
    for (const ResourceId& name : sortedIds(ofType, &Resource::name)) {
      NameNode nameNode{name, select(ofType, &Resource::name, name)};
      std::sort(nameNode.languages.begin(), nameNode.languages.end(),
                [](const Resource* a, const Resource* b) { return a->language < b->language; });
      typeNode.names.push_back(std::move(nameNode));
    }
    types.push_back(std::move(typeNode));
  }
  return types;
}

size_t directorySize(size_t entries) { return kDirectoryHeaderSize + entries * kDirectoryEntrySize; }

// Writes the section in four areas: the directory tables, the data entries, the name strings,
// then the data, each blob 8-byte aligned.
class SectionWriter {
 public:
  SectionWriter(const std::vector<TypeNode>& types, uint32_t sectionRva) : types_(types), sectionRva_(sectionRva) {}

  Bytes write() {
    // planAreas must run first: it sizes out_ to hold every directory, data entry and string, and
    // the writes below go into that space.
    planAreas();
    // Directories are allocated depth first: the root, then each type's name directory followed by
    // that type's language directories, ending where planAreas put the data entries.
    size_t root = allocateDirectory(types_.size());
    std::vector<ResourceId> typeIds;
    for (const TypeNode& typeNode : types_) typeIds.push_back(typeNode.type);
    writeHeader(root, typeIds);
    for (size_t index = 0; index < types_.size(); ++index) {
      size_t nameDirectory = allocateDirectory(types_[index].names.size());
      // A directory entry's target is the subdirectory's offset with the high bit set.
      writeEntry(root, index, types_[index].type, static_cast<uint32_t>(nameDirectory) | kSubdirectoryFlag);
      writeNames(types_[index], nameDirectory);
    }
    // Ends the section on an 8-byte boundary after the last blob.
    padTo(out_, 8);
    return std::move(out_);
  }

 private:
  // Places the data entries and the strings after the directories; the data follows them.
  void planAreas() {
    // One type with one name in one language gives three directories of 24 bytes each, so 72
    // bytes. Its 16-byte data entry ends at 88, which is already 8-aligned, so its data starts at
    // 88.
    size_t directories = directorySize(types_.size());
    size_t leaves = 0;
    for (const TypeNode& typeNode : types_) {
      directories += directorySize(typeNode.names.size());
      for (const NameNode& nameNode : typeNode.names) {
        directories += directorySize(nameNode.languages.size());
        leaves += nameNode.languages.size();
      }
    }
    nextDataEntry_ = directories;
    size_t stringsEnd = directories + leaves * kDataEntrySize;
    auto placeString = [&](const ResourceId& id) {
      // Equal texts share one stored string, for example a type and a name with the same text.
      // Each string takes 2 bytes of length plus 2 per unit, with no terminator.
      if (id.isText && stringOffsets_.emplace(id.text, static_cast<uint32_t>(stringsEnd)).second) {
        stringsEnd += 2 + id.text.size() * 2;
      }
    };
    for (const TypeNode& typeNode : types_) {
      placeString(typeNode.type);
      for (const NameNode& nameNode : typeNode.names) placeString(nameNode.name);
    }
    // Rounding up the end of the strings makes the first blob start 8-aligned.
    out_.assign(alignUp(stringsEnd, 8), 0);
    for (const auto& [text, at] : stringOffsets_) {
      write16(out_, at, static_cast<uint16_t>(text.size()));
      for (size_t index = 0; index < text.size(); ++index) write16(out_, at + 2 + index * 2, text[index]);
    }
  }

  void writeNames(const TypeNode& typeNode, size_t nameDirectory) {
    std::vector<ResourceId> nameIds;
    for (const NameNode& nameNode : typeNode.names) nameIds.push_back(nameNode.name);
    writeHeader(nameDirectory, nameIds);
    for (size_t index = 0; index < typeNode.names.size(); ++index) {
      const NameNode& nameNode = typeNode.names[index];
      size_t languageDirectory = allocateDirectory(nameNode.languages.size());
      writeEntry(nameDirectory, index, nameNode.name, static_cast<uint32_t>(languageDirectory) | kSubdirectoryFlag);
      writeLanguages(nameNode, languageDirectory);
    }
  }

  void writeLanguages(const NameNode& nameNode, size_t languageDirectory) {
    std::vector<ResourceId> languageIds;
    for (const Resource* resource : nameNode.languages) languageIds.push_back(ResourceId::id(resource->language));
    writeHeader(languageDirectory, languageIds);
    for (size_t index = 0; index < nameNode.languages.size(); ++index) {
      const Resource& resource = *nameNode.languages[index];
      // Data entries are handed out in sequence, in the same depth-first order as the directories.
      size_t dataEntry = nextDataEntry_;
      nextDataEntry_ += kDataEntrySize;
      // A data entry target has no subdirectory flag.
      writeEntry(languageDirectory, index, languageIds[index], static_cast<uint32_t>(dataEntry));
      // Each blob starts 8-aligned. Its RVA is sectionRva plus its offset, for example 0x56000 +
      // 0x58 = 0x56058.
      padTo(out_, 8);
      write32(out_, dataEntry, static_cast<uint32_t>(sectionRva_ + out_.size()));
      write32(out_, dataEntry + 4, static_cast<uint32_t>(resource.data.size()));
      write32(out_, dataEntry + 8, resource.codePage);
      out_.insert(out_.end(), resource.data.begin(), resource.data.end());
    }
  }

  size_t allocateDirectory(size_t entries) {
    size_t at = nextDirectory_;
    nextDirectory_ += directorySize(entries);
    return at;
  }

  void writeHeader(size_t at, const std::vector<ResourceId>& ids) {
    // The named count comes before the id count because the ids arrive sorted with names first.
    size_t named = std::count_if(ids.begin(), ids.end(), [](const ResourceId& id) { return id.isText; });
    write16(out_, at + 12, static_cast<uint16_t>(named));
    write16(out_, at + 14, static_cast<uint16_t>(ids.size() - named));
  }

  void writeEntry(size_t directory, size_t index, const ResourceId& id, uint32_t target) {
    size_t at = directory + kDirectoryHeaderSize + index * kDirectoryEntrySize;
    // Only texts placed by planAreas reach here; map::at would throw for any other.
    write32(out_, at, id.isText ? (stringOffsets_.at(id.text) | kNameFlag) : id.number);
    write32(out_, at + 4, target);
  }

  const std::vector<TypeNode>& types_;
  uint32_t sectionRva_;
  Bytes out_;
  std::map<std::u16string, uint32_t> stringOffsets_;
  size_t nextDirectory_ = 0, nextDataEntry_ = 0;
};

}  // namespace

bool resourceIdLess(const ResourceId& a, const ResourceId& b) {
  // Names sort before numeric ids, and numeric ids sort by value.
  if (a.isText != b.isText) return a.isText;
  if (!a.isText) return a.number < b.number;
  size_t common = std::min(a.text.size(), b.text.size());
  for (size_t i = 0; i < common; ++i) {
    // Only ASCII letters are folded, so "Alpha" sorts before "zeta". Other units compare by their
    // raw value, and a prefix sorts before its longer string.
    char16_t left = upperAscii(a.text[i]), right = upperAscii(b.text[i]);
    if (left != right) return left < right;
  }
  return a.text.size() < b.text.size();
}

const Resource* ResourceTable::find(uint16_t type, uint16_t name) const {
  // Matches only numeric type and name and returns the first entry in list order, whatever its
  // language.
  for (const Resource& resource : entries_) {
    if (resource.type == ResourceId::id(type) && resource.name == ResourceId::id(name)) return &resource;
  }
  return nullptr;
}

void ResourceTable::removeType(uint16_t type) {
  // Removes every entry of the type, in all names and languages.
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Resource& resource) { return resource.type == ResourceId::id(type); }),
                 entries_.end());
}

void ResourceTable::remove(uint16_t type, uint16_t name) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Resource& resource) {
                                  return resource.type == ResourceId::id(type) && resource.name == ResourceId::id(name);
                                }),
                 entries_.end());
}

void ResourceTable::put(Resource resource) {
  // An entry with the same type, name and language is replaced where it stands; otherwise the
  // resource is appended.
  for (Resource& entry : entries_) {
    if (entry.type == resource.type && entry.name == resource.name && entry.language == resource.language) {
      entry = std::move(resource);
      return;
    }
  }
  entries_.push_back(std::move(resource));
}

bool ResourceTable::read(const Bytes& section, uint32_t sectionRva, std::string& error) {
  Reader reader{section, sectionRva, error, {}};
  std::vector<Resource> found;
  Resource path;
  // The root directory is at offset 0 of the section.
  if (!reader.readDirectory(0, 0, path, found)) return false;
  // The entries are replaced only on success, so a failed read leaves the table as it was.
  entries_ = std::move(found);
  return true;
}

Bytes ResourceTable::write(uint32_t sectionRva) const {
  return SectionWriter(directoryTree(entries_), sectionRva).write();
}

}  // namespace koru::pack
