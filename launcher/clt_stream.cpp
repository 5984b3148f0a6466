// Memory blocks on the heap and file streams on the standard library's files.
#include "launcher/clt_stream.h"

#include "platform/files.h"

#include <cstdlib>

// Implements a lockable heap block and a stream over a C file. A block holds at most one
// allocation, and a positive lock count bars resizing and freeing it, so that a pointer from Lock
// stays valid. The stream holds at most one open file, and its operations report failure while it
// is closed.
CltMemBlock::~CltMemBlock() {
  if (m_nLocks == 0) std::free(m_pBlock);
}

bool CltMemBlock::Alloc(std::size_t size) {
  if (m_pBlock || m_nLocks > 0) return false;
  // At least one byte is requested, so a null result can only mean failure; the recorded size
  // stays 0.
  m_pBlock = std::malloc(size ? size : 1);
  if (!m_pBlock) return false;
  m_nSize = size;
  return true;
}

bool CltMemBlock::Realloc(std::size_t size) {
  if (!m_pBlock || m_nLocks > 0) return false;
  // The memory may move here, which is why a locked block is refused above.
  void* grown = std::realloc(m_pBlock, size ? size : 1);
  if (!grown) return false;  // the old block stays as it was
  m_pBlock = grown;
  m_nSize = size;
  return true;
}

bool CltMemBlock::Free() {
  if (!m_pBlock || m_nLocks > 0) return false;
  std::free(m_pBlock);
  m_pBlock = nullptr;
  m_nSize = 0;
  return true;
}

void* CltMemBlock::Lock() {
  // Without memory nothing is counted, so a null result needs no Unlock.
  if (m_pBlock) ++m_nLocks;
  return m_pBlock;
}

void* CltMemBlock::Unlock() {
  if (m_pBlock && m_nLocks > 0) --m_nLocks;
  return m_pBlock;
}

CltString clt_StreamMode(std::uint32_t flags) {
  // READ, WRITE and KEEP give "r+b", READ with TEXT gives "rt". KEEP without WRITE changes
  // nothing.
  const bool read = flags & CLT_STREAM_READ, write = flags & CLT_STREAM_WRITE, keep = flags & CLT_STREAM_KEEP;
  CltString mode;
  if (write && read)
    mode = keep ? "r+" : "w+";
  else if (write)
    mode = keep ? "a" : "w";
  else if (read)
    mode = "r";
  mode += (flags & CLT_STREAM_TEXT) ? "t" : "b";
  return mode;
}

bool CltFileStream::Open(const char* name, std::uint32_t flags) {
  // The former file is closed first and stays closed even if the new one fails to open.
  Close();
  CltString mode = clt_StreamMode(flags);
  // "t" is the Windows text mode; here text and binary files are the same.
  if (mode.Find('t') >= 0) mode = mode.Left(mode.GetLength() - 1);
  if (mode.empty()) return false;  // no mode letter: the library refuses to open
  m_pFile = platform::open_file(name ? name : "", mode.c_str());
  return m_pFile != nullptr;
}

void CltFileStream::Close() {
  if (m_pFile) std::fclose(m_pFile);
  m_pFile = nullptr;
}

std::size_t CltFileStream::Read(void* buffer, std::size_t size, std::size_t count) {
  // The result counts whole items, not bytes: one item of 100 bytes gives 1 or 0.
  return m_pFile ? std::fread(buffer, size, count, m_pFile) : 0;
}

std::size_t CltFileStream::Write(const void* buffer, std::size_t size, std::size_t count) {
  return m_pFile ? std::fwrite(buffer, size, count, m_pFile) : 0;
}

int CltFileStream::Seek(long offset, int origin) {
  if (!m_pFile) return -1;
  // The launcher's origin numbers are translated by name; any value other than end or current
  // means the start.
  const int whence = origin == CLT_SEEK_END ? SEEK_END : origin == CLT_SEEK_CURRENT ? SEEK_CUR : SEEK_SET;
  return std::fseek(m_pFile, offset, whence);
}

long CltFileStream::Tell() { return m_pFile ? std::ftell(m_pFile) : -1; }
