// The framework string's buffers and operations.
#include "launcher/clt_string.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Strings here are handles to a heap block with a header and, unless a constant is wrapped, the
// characters behind it. Copies share the block through its reference count. Text is changed in a
// block that no other handle shares: the current one where OwnsWritable allows it, or a fresh one
// that is allocated before Release drops the old and Attach takes the new. An empty text usually
// has no block at all, just a null handle.
constexpr int FORMAT_LIMIT = 1024;

// A buffer of its own for n characters (n >= 1): header, characters and a terminator.
CltStringData* new_buffer(std::size_t n) {
  // One block holds everything, so a single free releases header and text: n = 5 takes the header
  // plus 6 bytes. The capacity leaves out the terminator, and the reference count stays 0 until
  // Attach.
  void* block = std::malloc(sizeof(CltStringData) + n + 1);
  if (!block) return nullptr;
  auto* data = new (block) CltStringData;
  data->m_nLength = static_cast<std::int32_t>(n);
  data->m_nCapacity = static_cast<std::uint32_t>(n);
  data->m_pChars = reinterpret_cast<char*>(data + 1);
  data->m_pChars[0] = '\0';
  data->m_pChars[n] = '\0';
  return data;
}

CltStringData* buffer_with(const char* text, std::size_t length) {
  // Null stands for the empty text as well as for a failed allocation; both read back as length 0
  // and "".
  if (length == 0) return nullptr;
  CltStringData* data = new_buffer(length);
  if (!data) return nullptr;
  std::memcpy(data->m_pChars, text, length);
  data->m_pChars[length] = '\0';
  return data;
}

}  // namespace

void clt_UpperBytes(char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    unsigned char u = c;
    // Capitals lie 32 below in the main ranges (0xE9 to 0xC9) but 16 below for the three letters
    // near 0x9A (0x9A to 0x8A). 0xF7 is the division sign, and 0xFF has its capital at 0x9F. The
    // tests need unsigned values, as a plain char may be negative here.
    if (c >= 'a' && c <= 'z') u = static_cast<unsigned char>(c - 32);
    else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) u = static_cast<unsigned char>(c - 32);
    else if (c == 0x9A || c == 0x9C || c == 0x9E) u = static_cast<unsigned char>(c - 16);
    else if (c == 0xFF) u = 0x9F;
    text[i] = static_cast<char>(u);
  }
}

CltString::CltString(const char* text) : CltString(text, text ? std::strlen(text) : 0) {}

CltString::CltString(const char* text, std::size_t length) { Attach(buffer_with(text, length)); }

CltString::CltString(const CltString& other) {
  if (!other.m_pData) return;
  // A locked buffer is being written through a handed-out pointer: the copy gets its own text.
  if (other.m_pData->m_nLocks > 0)
    Attach(buffer_with(other.m_pData->m_pChars, static_cast<std::size_t>(other.GetLength())));
  else
    Attach(other.m_pData);
}

CltString::~CltString() { Release(); }

// Doesn't drop what the handle held before: a handle that may hold a buffer must go through
// Release first.
void CltString::Attach(CltStringData* data) {
  m_pData = data;
  if (m_pData) ++m_pData->m_nRefs;
}

void CltString::Release() {
  if (!m_pData) return;
  // For a wrapped text the block is the header alone, so the constant characters are never freed.
  if (--m_pData->m_nRefs == 0) std::free(m_pData);
  m_pData = nullptr;
}

// In-place writing needs a sole, unlocked owner with room. The test for a capacity above 0 keeps
// wrapped constants out even when length is 0.
bool CltString::OwnsWritable(std::size_t length) const {
  return m_pData && m_pData->m_nRefs == 1 && m_pData->m_nLocks == 0 && m_pData->m_nCapacity >= length &&
         m_pData->m_nCapacity > 0;
}

void CltString::AssignBytes(const char* text, std::size_t length) {
  if (length > 0 && OwnsWritable(length)) {
    // The text may lie inside this same buffer, as when a string is assigned its own tail, so the
    // ranges can overlap.
    std::memmove(m_pData->m_pChars, text, length);
    m_pData->m_pChars[length] = '\0';
    m_pData->m_nLength = static_cast<std::int32_t>(length);
    return;
  }
  // Copied before Release, because text may point into the buffer about to be freed.
  CltStringData* fresh = buffer_with(text, length);
  Release();
  Attach(fresh);
}

CltString& CltString::operator=(const char* text) {
  AssignBytes(text ? text : "", text ? std::strlen(text) : 0);
  return *this;
}

CltString& CltString::operator=(const CltString& other) {
  if (this == &other || m_pData == other.m_pData) return *this;
  // The copy constructor decides between sharing and copying a locked buffer; after the swap, the
  // destructor of copy releases the old buffer.
  CltString copy(other);
  std::swap(m_pData, copy.m_pData);
  return *this;
}

CltString& CltString::operator=(CltString&& other) noexcept {
  if (this != &other) {
    Release();
    m_pData = other.m_pData;
    other.m_pData = nullptr;
  }
  return *this;
}

CltString CltString::Wrap(const char* text) {
  CltString s;
  if (!text || !*text) return s;
  void* block = std::malloc(sizeof(CltStringData));
  if (!block) return s;
  auto* data = new (block) CltStringData;
  data->m_nLength = static_cast<std::int32_t>(std::strlen(text));
  data->m_pChars = const_cast<char*>(text);  // never written: capacity 0 forces a copy first
  s.Attach(data);
  return s;
}

CltString& CltString::operator+=(const CltString& other) {
  if (other.empty()) return *this;
  const std::size_t a = static_cast<std::size_t>(GetLength()), b = static_cast<std::size_t>(other.GetLength());
  // Both parts are copied before Release, so appending a string to itself works. Without memory
  // the old text stays.
  CltStringData* fresh = new_buffer(a + b);
  if (!fresh) return *this;
  std::memcpy(fresh->m_pChars, c_str(), a);
  std::memcpy(fresh->m_pChars + a, other.c_str(), b);
  fresh->m_pChars[a + b] = '\0';
  Release();
  Attach(fresh);
  return *this;
}

CltString& CltString::operator+=(const char* text) { return *this += Wrap(text); }

CltString operator+(const CltString& a, const CltString& b) {
  CltString r(a);
  r += b;
  return r;
}
CltString operator+(const CltString& a, const char* b) { return a + CltString::Wrap(b); }
CltString operator+(const char* a, const CltString& b) { return CltString::Wrap(a) + b; }

CltString CltString::Left(int count) const {
  // An out-of-range count, negative ones included, gives the whole string, sharing its buffer.
  if (count < 0 || count >= GetLength()) return *this;
  return CltString(c_str(), static_cast<std::size_t>(count));
}

CltString CltString::Mid(int start, int count) const {
  const int length = GetLength();
  if (start < 0) start = 0;
  if (start >= length || count == 0) return CltString();
  // Compared with the rest of the text rather than by adding start and count, which could
  // overflow. Mid(2, 10) of "abcdef" is cut to 4 characters, "cdef".
  if (count < 0 || count > length - start) count = length - start;
  return CltString(c_str() + start, static_cast<std::size_t>(count));
}

int CltString::Find(char c) const {
  for (int i = 0; i < GetLength(); ++i)
    if (c_str()[i] == c) return i;
  return -1;
}

int CltString::ReverseFind(char c) const {
  for (int i = GetLength() - 1; i >= 0; --i)
    if (c_str()[i] == c) return i;
  return -1;
}

void CltString::MakeUnique() {
  if (!m_pData) return;
  // Copies even when this handle is the sole owner; an empty text ends as a null handle.
  CltStringData* fresh = buffer_with(m_pData->m_pChars, static_cast<std::size_t>(GetLength()));
  Release();
  Attach(fresh);
}

void CltString::MakeUpper() {
  MakeUnique();
  if (m_pData) clt_UpperBytes(m_pData->m_pChars, static_cast<std::size_t>(GetLength()));
}

char* CltString::GetBuffer(int n) {
  if (n < 1) n = 1;
  CltStringData* fresh = new_buffer(static_cast<std::size_t>(n));
  if (!fresh) return nullptr;
  const std::size_t keep = std::min<std::size_t>(static_cast<std::size_t>(GetLength()), static_cast<std::size_t>(n));
  // The zero fill lets ReleaseBuffer find the end of the text if the caller writes fewer than n
  // characters.
  std::memset(fresh->m_pChars, 0, static_cast<std::size_t>(n) + 1);
  std::memcpy(fresh->m_pChars, c_str(), keep);
  // While the lock is held, copies get their own text and assignments move to another buffer, so
  // the returned pointer isn't shared.
  fresh->m_nLocks = 1;
  Release();
  Attach(fresh);
  return fresh->m_pChars;
}

void CltString::ReleaseBuffer() {
  if (!m_pData) return;
  if (m_pData->m_nLocks > 0) --m_pData->m_nLocks;
  // The length was n while locked and is now measured from what was written; a completely filled
  // buffer stops at the capacity.
  m_pData->m_nLength = static_cast<std::int32_t>(::strnlen(m_pData->m_pChars, m_pData->m_nCapacity));
}

void CltString::Format(const char* format, ...) {
  if (!OwnsWritable(FORMAT_LIMIT)) {
    CltStringData* fresh = new_buffer(FORMAT_LIMIT);
    if (!fresh) return;
    Release();
    Attach(fresh);
  }
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(m_pData->m_pChars, m_pData->m_nCapacity + 1, format, args);
  va_end(args);
  // Measured again because vsnprintf returns the length the untruncated text would have had, which
  // can exceed the buffer.
  m_pData->m_nLength = static_cast<std::int32_t>(::strnlen(m_pData->m_pChars, m_pData->m_nCapacity));
  if (n < 0) {
    m_pData->m_pChars[0] = '\0';
    m_pData->m_nLength = 0;
  }
}

CltString CltString::KeywordValue() const {
  const int colon = Find(':');
  const int dollar = ReverseFind('$');
  if (colon < 0 || dollar < 0) return CltString();
  // In "$Revision: 14 $" the colon is at 9 and the last dollar at 14, so start is 11, end is 13
  // and Mid takes 2 characters.
  const int start = colon + 2, end = dollar - 1;  // one blank after ":" and before "$"
  if (end <= start) return CltString();
  return Mid(start, end - start);
}

bool operator==(const CltString& a, const CltString& b) {
  return a.GetLength() == b.GetLength() && std::memcmp(a.c_str(), b.c_str(), static_cast<std::size_t>(a.GetLength())) == 0;
}
bool operator==(const CltString& a, const char* b) { return std::strcmp(a.c_str(), b ? b : "") == 0; }
