// The environment store: the launcher's one table of named texts (command-line switches,
// folders, setup values). Keys are upper-cased; a key never set reads as the value of
// "__UNDEFINED", "[Undefined]" unless that was set too. Entries are never removed.
#pragma once

#include "launcher/clt_containers.h"
#include "launcher/clt_string.h"

#include <cstdint>

// The bucket hash: x 33 plus each byte taken as signed, in 32 bits.
std::uint32_t clt_EnvHash(const char* upper_key);

class CltEnv {
 public:
  // Enters itself in the globals, where the assertion box finds it.
  CltEnv();
  virtual ~CltEnv();
  CltEnv(const CltEnv&) = delete;
  CltEnv& operator=(const CltEnv&) = delete;

  // The value, or the value of "__UNDEFINED" for a key never set.
  const CltString& operator[](const char* key) const;
  const CltString* Find(const char* key) const;
  void Set(const char* key, const CltString& value);
  CltString Dump() const;

 private:
  struct Key_Hash {
    std::uint32_t operator()(const CltString& k) const { return clt_EnvHash(k.c_str()); }
  };
  struct Key_Equal {
    bool operator()(const CltString& a, const CltString& b) const { return !a.empty() && !b.empty() && a == b; }
  };
  CltHashMap<CltString, CltString, Key_Hash, Key_Equal> m_Map;
  CltEnv* m_pPrevious;  // the store in the globals before this one, put back at its end
};

// The store the globals name; the program's own is made on first use.
CltEnv& g_Env();

// With demand_value, an empty value is an assertion failure and nothing is stored. Traces
// "KEY is [value]" or "KEY is empty." with the key as given.
void clt_SetEnvValue(const char* key, const CltString& value, int demand_value);
// Present: copies a non-empty value to out and gives result; absent: 0, out unchanged.
int clt_GetEnvValue(const char* key, CltString& out, int result);
// flag when the key is present (also with an empty value), else 0.
std::uint32_t clt_QueryEnvFlag(const char* key, std::uint32_t flag);
// Every "$[key]" replaced by its lookup, in one pass; a lone "$" or an unclosed reference
// at the end is dropped. The result and each key hold at most 1,023 bytes; more is cut.
CltString clt_ExpandEnvString(const char* text);
// "KEY: value\n" per entry, buckets in ascending order, each in stored order.
CltString clt_DumpEnv();
