// The process-wide class registry: factory objects and services registered under 16-byte
// class identifiers, listed by the interface they offer. Made on first use, with the built-in
// factories already in it, so no static object can reach it before it exists.
#pragma once

#include "launcher/clt_containers.h"

#include <array>
#include <cstdint>

struct CltGuid {
  std::array<std::uint8_t, 16> bytes{};
  friend bool operator==(const CltGuid&, const CltGuid&) = default;
};

// Our own fixed identifiers; they never leave the launcher.
extern const CltGuid CLSID_CltMemBlock, IID_CltMemBlock, CLSID_CltFileStream, IID_CltStream, IID_CltImageCodec,
    CLSID_CltFileSystem, IID_CltFileSystem;

class CltStream;
// The file system's interface: its first operation makes a new file stream; the other four
// answer 0 in this program.
class CltFileSystemInterface {
 public:
  virtual ~CltFileSystemInterface() = default;
  virtual CltStream* CreateStream() = 0;
  virtual std::uint32_t Second() = 0;
  virtual std::uint32_t Third() = 0;
  virtual std::uint32_t Fourth() = 0;
  virtual std::uint32_t Fifth(std::uintptr_t argument) = 0;
};

class CltClassObject {
 public:
  CltClassObject(const CltGuid* interface_id, const CltGuid* class_id, const CltGuid* service_id = nullptr)
      : m_pInterfaceId(interface_id), m_pClassId(class_id), m_pServiceId(service_id) {}
  virtual bool CreateInstance(void** out) {
    (void)out;
    return false;
  }
  virtual bool GetInstance(void** out) {
    (void)out;
    return false;
  }
  virtual ~CltClassObject() = default;

  const CltGuid* m_pInterfaceId;
  const CltGuid* m_pClassId;    // the plain factories register under this one
  const CltGuid* m_pServiceId;  // objects that are services themselves (codecs) under this one
};

// Replaces an earlier object under the same class id in the class map; appends to the
// interface's list either way.
void clt_RegisterClassObject(CltClassObject* object, const CltGuid& class_id);
// False when the class is unknown or offers another interface (the object is not asked).
bool clt_CreateObject(const CltGuid& interface_id, const CltGuid& class_id, void** out);
// A copy of the objects registered with the interface; empty when there are none.
CltArray<CltClassObject*> clt_GetClassObjects(const CltGuid& interface_id);
