// The class registry's two maps and the built-in factories for blocks and streams.
#include "launcher/clt_class_registry.h"

#include "launcher/clt_stream.h"

#include <cstring>
#include <memory>

// Hands out class objects by identifier: one map finds the object for a class, the other lists the
// objects that offer an interface. Registration goes through enter, which fills both maps, and
// clt_CreateObject compares the interface before it lets a factory make an instance. The first
// call that needs the maps builds them with the built-in factories already entered. The maps hold
// plain pointers, so a registered object has to outlive its last lookup.
const CltGuid CLSID_CltMemBlock{{0x51, 0x4b, 0x6c, 0x2e, 0x01, 0x00, 0x4d, 0x42, 0x9a, 0x10, 0x53, 0x4b, 0x52, 0x4e, 0x01, 0x01}};
const CltGuid IID_CltMemBlock{{0x51, 0x4b, 0x6c, 0x2e, 0x02, 0x00, 0x4d, 0x42, 0x9a, 0x10, 0x53, 0x4b, 0x52, 0x4e, 0x02, 0x01}};
const CltGuid CLSID_CltFileStream{{0x51, 0x4b, 0x6c, 0x2e, 0x03, 0x00, 0x46, 0x53, 0x9a, 0x10, 0x53, 0x4b, 0x52, 0x4e, 0x01, 0x02}};
const CltGuid IID_CltStream{{0x51, 0x4b, 0x6c, 0x2e, 0x04, 0x00, 0x46, 0x53, 0x9a, 0x10, 0x53, 0x4b, 0x52, 0x4e, 0x02, 0x02}};
const CltGuid IID_CltImageCodec{{0x51, 0x4b, 0x6c, 0x2e, 0x05, 0x00, 0x49, 0x43, 0x9a, 0x10, 0x53, 0x4b, 0x52, 0x4e, 0x02, 0x03}};
const CltGuid CLSID_CltFileSystem{{0x51, 0x4b, 0x6c, 0x2e, 0x06, 0x00, 0x46, 0x59, 0x9a, 0x10, 0x53, 0x4b, 0x52, 0x4e, 0x01, 0x04}};
const CltGuid IID_CltFileSystem{{0x51, 0x4b, 0x6c, 0x2e, 0x07, 0x00, 0x46, 0x59, 0x9a, 0x10, 0x53, 0x4b, 0x52, 0x4e, 0x02, 0x04}};

namespace {

// The first 32-bit word, little-endian.
struct Guid_Hash {
  // The identifiers defined in this file begin with the same four bytes, so they share one bucket
  // and Guid_Equal tells them apart.
  std::uint32_t operator()(const CltGuid& g) const {
    return std::uint32_t(g.bytes[0]) | std::uint32_t(g.bytes[1]) << 8 | std::uint32_t(g.bytes[2]) << 16 |
           std::uint32_t(g.bytes[3]) << 24;
  }
};
struct Guid_Equal {
  bool operator()(const CltGuid& a, const CltGuid& b) const { return a == b; }
};

class Mem_Block_Factory final : public CltClassObject {
 public:
  Mem_Block_Factory() : CltClassObject(&IID_CltMemBlock, &CLSID_CltMemBlock) {}
  // The pointer is converted to the interface type before it becomes void*, because the receiver
  // has to cast it back to exactly that type.
  bool CreateInstance(void** out) override {
    *out = static_cast<CltMemBlockInterface*>(new CltMemBlock);
    return true;
  }
};

class File_Stream_Factory final : public CltClassObject {
 public:
  File_Stream_Factory() : CltClassObject(&IID_CltStream, &CLSID_CltFileStream) {}
  bool CreateInstance(void** out) override {
    *out = static_cast<CltStream*>(new CltFileStream);
    return true;
  }
};

class File_System final : public CltFileSystemInterface {
 public:
  CltStream* CreateStream() override { return new CltFileStream; }
  std::uint32_t Second() override { return 0; }
  std::uint32_t Third() override { return 0; }
  std::uint32_t Fourth() override { return 0; }
  std::uint32_t Fifth(std::uintptr_t) override { return 0; }
};

class File_System_Factory final : public CltClassObject {
 public:
  File_System_Factory() : CltClassObject(&IID_CltFileSystem, &CLSID_CltFileSystem) {}
  bool CreateInstance(void** out) override {
    *out = static_cast<CltFileSystemInterface*>(new File_System);
    return true;
  }
};

struct Class_Registry {
  CltHashMap<CltGuid, CltClassObject*, Guid_Hash, Guid_Equal> classes;
  CltHashMap<CltGuid, CltArray<CltClassObject*>, Guid_Hash, Guid_Equal> categories;
};

Class_Registry& registry();

// The registry comes in as a parameter because the first calls run inside registry()'s own
// initializer, where calling registry() again would re-enter an unfinished static.
void enter(Class_Registry& r, CltClassObject* object, const CltGuid& class_id) {
  r.classes.Set(class_id, object);
  if (CltArray<CltClassObject*>* list = r.categories.Find(*object->m_pInterfaceId))
    list->Append(object);
  else {
    CltArray<CltClassObject*> fresh;
    fresh.Append(object);
    // The list is filled before it is stored: Set receives a copy, so a later Append to fresh
    // would not reach the map.
    r.categories.Set(*object->m_pInterfaceId, fresh);
  }
}

// Made on first use, the built-in factories entered before anyone else can register.
Class_Registry& registry() {
  static Class_Registry* r = [] {
    auto* made = new Class_Registry;  // lives to the end of the process, as the statics do
    static Mem_Block_Factory blocks;
    static File_Stream_Factory streams;
    static File_System_Factory file_system;
    enter(*made, &blocks, CLSID_CltMemBlock);
    enter(*made, &file_system, CLSID_CltFileSystem);
    enter(*made, &streams, CLSID_CltFileStream);
    return made;
  }();
  return *r;
}

}  // namespace

// An object that is null or names no interface is dropped without a sign to the caller.
void clt_RegisterClassObject(CltClassObject* object, const CltGuid& class_id) {
  if (object && object->m_pInterfaceId) enter(registry(), object, class_id);
}

bool clt_CreateObject(const CltGuid& interface_id, const CltGuid& class_id, void** out) {
  CltClassObject* const* found = registry().classes.Find(class_id);
  if (!found || !*found) return false;
  // This comparison is what ties the void* to a type: with another interface the caller would cast
  // the instance to an unrelated class. A refusal here or above leaves out unwritten.
  if (!((*found)->m_pInterfaceId && *(*found)->m_pInterfaceId == interface_id)) return false;
  return (*found)->CreateInstance(out);
}

CltArray<CltClassObject*> clt_GetClassObjects(const CltGuid& interface_id) {
  const CltArray<CltClassObject*>* list = registry().categories.Find(interface_id);
  return list ? *list : CltArray<CltClassObject*>();
}
