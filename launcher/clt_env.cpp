// The environment store over the framework's hash map.
#include "launcher/clt_env.h"

#include "launcher/clt_trace.h"

#include <cstring>
#include <string>

namespace {

// Keeps named texts under upper-cased keys and expands references to them. The free functions work
// on the store that g_Env returns, the one the globals name, so constructing another CltEnv
// redirects them until it is destroyed. Lookups come in two kinds: Find reports an absent key as
// null, while operator[] puts a placeholder text in its place, which is what expansion relies on.
constexpr std::size_t EXPANSION_LIMIT = 1023;

CltString upper_copy(const char* key) {
  CltString k(key ? key : "");
  k.MakeUpper();
  return k;
}

}  // namespace

// The signed cast is part of the result: a byte such as 0xE9 counts as -23, and the sum wraps
// modulo 2^32. "AB" gives 65 * 33 + 66 = 2211.
std::uint32_t clt_EnvHash(const char* upper_key) {
  std::uint32_t h = 0;
  for (const char* p = upper_key; *p; ++p)
    h = h * 33u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
  return h;
}

CltEnv::CltEnv() : m_pPrevious(clt_Globals().m_pEnv) {
  m_Map.Set(CltString("__UNDEFINED"), CltString("[Undefined]"));
  clt_Globals().m_pEnv = this;
}

CltEnv::~CltEnv() {
  // Stores can nest. One that is no longer current leaves the globals alone, so it cannot displace
  // a newer store.
  if (clt_Globals().m_pEnv == this) clt_Globals().m_pEnv = m_pPrevious;
}

const CltString* CltEnv::Find(const char* key) const { return m_Map.Find(upper_copy(key)); }

const CltString& CltEnv::operator[](const char* key) const {
  if (const CltString* v = Find(key)) return *v;
  // Static because the caller receives a reference, which has to outlive this call.
  static const CltString fallback("[Undefined]");
  const CltString* undefined = m_Map.Find(CltString("__UNDEFINED"));
  return undefined ? *undefined : fallback;
}

void CltEnv::Set(const char* key, const CltString& value) {
  CltString k = upper_copy(key);
  if (k.empty()) return;  // an empty key would equal no entry: nothing could read it back
  m_Map.Set(k, value);
}

CltString CltEnv::Dump() const {
  std::string text;
  m_Map.ForEach([&](const CltString& k, const CltString& v) {
    text += k.c_str();
    text += ": ";
    text += v.c_str();
    text += "\n";
  });
  return CltString(text.c_str(), text.size());
}

CltEnv& g_Env() {
  // The store the globals name: the program's one, made here on first use.
  if (CltEnv* current = clt_Globals().m_pEnv) return *current;
  // The constructor enters the store in the globals, so later calls return it from the test above.
  static CltEnv env;
  return env;
}

void clt_SetEnvValue(const char* key, const CltString& value, int demand_value) {
  if (demand_value && value.empty()) clt_AssertFailed("!strSecond.empty()", __FILE__, __LINE__);
  g_Env().Set(key, value);
  if (value.empty())
    clt_Trace("%s is empty.\n", key);
  else
    clt_Trace("%s is [%s]\n", key, value.c_str());
}

int clt_GetEnvValue(const char* key, CltString& out, int result) {
  const CltString* v = g_Env().Find(key);
  if (!v) return 0;
  // An empty value still gives result but leaves out as it was, so a default placed there
  // beforehand survives.
  if (!v->empty()) out = *v;
  return result;
}

std::uint32_t clt_QueryEnvFlag(const char* key, std::uint32_t flag) { return g_Env().Find(key) ? flag : 0; }

CltString clt_ExpandEnvString(const char* text) {
  std::string result, key;
  enum { copying, after_dollar, in_key } state = copying;
  auto add = [&](std::string& to, char c) {
    if (to.size() < EXPANSION_LIMIT) to += c;
  };
  for (const char* p = text ? text : ""; *p; ++p) {
    const char c = *p;
    switch (state) {
      case copying:
        if (c == '$')
          state = after_dollar;
        else
          add(result, c);
        break;
      case after_dollar:
        if (c == '[') {
          key.clear();
          state = in_key;
        } else {
          add(result, '$');
          // The character after the dollar is copied without being examined for another reference,
          // so "$$[A]" comes out unchanged.
          add(result, c);
          state = copying;
        }
        break;
      case in_key:
        if (c == ']') {
          const CltString& value = g_Env()[key.c_str()];
          // The subtraction cannot wrap, since result never grows past the limit. The value is not
          // scanned again: a "$[B]" inside it stays literal.
          result.append(value.c_str(), std::min<std::size_t>(static_cast<std::size_t>(value.GetLength()),
                                                             EXPANSION_LIMIT - result.size()));
          state = copying;
        } else {
          add(key, c);
        }
        break;
    }
  }
  return CltString(result.c_str(), result.size());
}

CltString clt_DumpEnv() { return g_Env().Dump(); }
