// Memory blocks and file streams, created by class identifier through the class registry.
#pragma once

#include "launcher/clt_string.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Declares two kinds of objects that callers use through an interface and give back with Release.
// A block goes through Alloc, Lock, Unlock and Release, and each successful Lock needs its Unlock
// before the block can be resized or freed. A stream is opened, read or written, then closed, and
// can be opened again. Release deletes the object itself, so both concrete classes must be made
// with new when it is used.
class CltMemBlockInterface {
 public:
  virtual bool Alloc(std::size_t size) = 0;
  virtual bool Realloc(std::size_t size) = 0;
  virtual bool Free() = 0;
  virtual void* Lock() = 0;
  virtual void* Unlock() = 0;
  virtual std::size_t GetSize() const = 0;
  virtual void Release() = 0;

 protected:
  // Protected and not virtual: deleting through the interface does not compile, which leaves
  // Release as the way to end a block.
  ~CltMemBlockInterface() = default;
};

class CltMemBlock final : public CltMemBlockInterface {
 public:
  CltMemBlock() = default;
  ~CltMemBlock();
  // A copy would share the memory and free it a second time.
  CltMemBlock(const CltMemBlock&) = delete;
  CltMemBlock& operator=(const CltMemBlock&) = delete;
  bool Alloc(std::size_t size) override;
  bool Realloc(std::size_t size) override;
  bool Free() override;
  void* Lock() override;
  void* Unlock() override;
  std::size_t GetSize() const override { return m_nSize; }
  void Release() override { delete this; }

 private:
  void* m_pBlock = nullptr;
  // Counts nested locks; Realloc and Free work only at 0.
  std::int32_t m_nLocks = 0;
  // The size as requested, so 0 even where one byte was really allocated.
  std::size_t m_nSize = 0;
};

// Open flags.
constexpr std::uint32_t CLT_STREAM_READ = 1, CLT_STREAM_WRITE = 2, CLT_STREAM_KEEP = 4, CLT_STREAM_TEXT = 0x100;
// Seek origins.
constexpr int CLT_SEEK_START = 0, CLT_SEEK_END = 1, CLT_SEEK_CURRENT = 2;

class CltStream {
 public:
  virtual bool Open(const char* name, std::uint32_t flags) = 0;
  virtual void Close() = 0;
  virtual std::size_t Read(void* buffer, std::size_t size, std::size_t count) = 0;
  virtual std::size_t Write(const void* buffer, std::size_t size, std::size_t count) = 0;
  virtual int Seek(long offset, int origin) = 0;
  virtual long Tell() = 0;
  // Gives a new, closed stream of the same class, not a copy of the open file; the caller must
  // release it.
  virtual CltStream* CreateNew() = 0;
  virtual void Release() = 0;
  virtual ~CltStream() = default;
};

class CltFileStream final : public CltStream {
 public:
  CltFileStream() = default;
  // Closes a file still open, so Release alone is enough to let go of it.
  ~CltFileStream() override { Close(); }
  CltFileStream(const CltFileStream&) = delete;
  CltFileStream& operator=(const CltFileStream&) = delete;
  // The name is a Windows-style or native path ("\" and "/" both separate).
  bool Open(const char* name, std::uint32_t flags) override;
  void Close() override;
  std::size_t Read(void* buffer, std::size_t size, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t size, std::size_t count) override;
  int Seek(long offset, int origin) override;
  long Tell() override;
  CltStream* CreateNew() override { return new CltFileStream; }
  void Release() override { delete this; }

 private:
  // Null while closed; the operations test it before they touch the file.
  std::FILE* m_pFile = nullptr;
};

// The standard library's mode text for a set of open flags ("r+b", "wt", ...).
CltString clt_StreamMode(std::uint32_t flags);
