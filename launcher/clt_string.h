// The framework's byte string: one handle to a shared, reference-counted buffer with copy on
// write, wrapped constants that are never copied until written, and writable buffers handed
// out under a lock count.
#pragma once

#include <cstdint>
#include <cstddef>

// The buffer header. A buffer of its own has its characters right after the header; a
// wrapped literal points at a constant text and has capacity 0, so every write allocates.
struct CltStringData {
  std::int32_t m_nLength = 0;
  std::uint32_t m_nCapacity = 0;
  std::uint16_t m_nRefs = 0;
  std::uint16_t m_nLocks = 0;
  char* m_pChars = nullptr;
};

class CltString {
 public:
  CltString() = default;
  CltString(const char* text);  // NOLINT: texts convert, as everywhere in the framework
  CltString(const char* text, std::size_t length);
  CltString(const CltString& other);
  CltString(CltString&& other) noexcept : m_pData(other.m_pData) { other.m_pData = nullptr; }
  ~CltString();

  CltString& operator=(const char* text);
  CltString& operator=(const CltString& other);
  CltString& operator=(CltString&& other) noexcept;

  // A string over a constant text that must outlive it; nothing is copied until written.
  static CltString Wrap(const char* text);

  CltString& operator+=(const CltString& other);
  CltString& operator+=(const char* text);
  friend CltString operator+(const CltString& a, const CltString& b);
  friend CltString operator+(const CltString& a, const char* b);
  friend CltString operator+(const char* a, const CltString& b);

  int GetLength() const { return m_pData ? m_pData->m_nLength : 0; }
  bool empty() const { return GetLength() == 0; }
  const char* c_str() const { return m_pData ? m_pData->m_pChars : ""; }
  operator const char*() const { return c_str(); }  // NOLINT
  char operator[](int i) const { return c_str()[i]; }

  CltString Left(int count) const;
  CltString Mid(int start, int count = -1) const;
  int Find(char c) const;
  int ReverseFind(char c) const;
  void MakeUnique();
  void MakeUpper();
  // A private buffer with room for exactly n characters (at least 1), its length n and the
  // text kept as far as it fits; the buffer stays locked until ReleaseBuffer.
  char* GetBuffer(int n);
  void ReleaseBuffer();
  // printf-style, at most 1,024 characters.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Of a source-control keyword such as "$Revision: 14 $": "14".
  CltString KeywordValue() const;

  // Byte-wise, as the store's keys compare.
  friend bool operator==(const CltString& a, const CltString& b);
  friend bool operator==(const CltString& a, const char* b);

  // For the tests of sharing: the buffer header, or null for the empty handle.
  const CltStringData* Data() const { return m_pData; }

 private:
  void Attach(CltStringData* data);
  void Release();
  bool OwnsWritable(std::size_t length) const;
  void AssignBytes(const char* text, std::size_t length);

  CltStringData* m_pData = nullptr;
};

// Upper-cases in place as the 8-bit code page does: ASCII letters and the accented letters of
// the Western code page (0xE0..0xFE but 0xF7, and 0x9A, 0x9C, 0x9E, 0xFF).
void clt_UpperBytes(char* text, std::size_t length);
