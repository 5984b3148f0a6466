// The index-linked list, the growable array, the class registry and the file stream's modes.
#include "launcher/clt_class_registry.h"
#include "launcher/clt_containers.h"
#include "launcher/clt_stream.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Follows the links by slot number. A slot is a place in the storage and not a rank in the list,
// so counting up from 0 could give another order.
std::vector<int> walk(const CltIndexList<int>& list) {
  std::vector<int> out;
  for (std::int32_t s = list.Begin(); s != list.End(); s = list.Next(s)) out.push_back(list[s]);
  return out;
}

}  // namespace

TEST(CltIndexList, ARemovedHeadSlotIsTakenByTheNextInsert) {
  CltIndexList<int> list;
  EXPECT_EQ(list.Begin(), list.End());
  EXPECT_EQ(list.Front(), 0);
  const std::int32_t head = list.Append(1);
  list.Append(2);
  list.Append(3);
  list.Remove(head);
  EXPECT_EQ(list.Front(), 2);
  // -1 stands for the place before the head. The slot freed by Remove is handed out again, so
  // three slots still suffice.
  EXPECT_EQ(list.InsertAfter(-1, 9), head);
  EXPECT_EQ(walk(list), (std::vector<int>{9, 2, 3}));
  EXPECT_EQ(list.GetUsed(), 3);
}

TEST(CltIndexList, GrowthPast256KeepsEveryLink) {
  CltIndexList<int> list;
  std::vector<int> expected;
  // Even numbers go to the tail and odd ones to the head: after four steps the list is 3, 1, 0, 2.
  for (int i = 0; i < 300; ++i) {
    // Alternately at the head and the tail, so links cross the old storage's end.
    if (i % 2) {
      list.Prepend(i);
      expected.insert(expected.begin(), i);
    } else {
      list.Append(i);
      expected.push_back(i);
    }
    // The 256th element fills the first block; the next one forces the growth to 512.
    if (i == 255) {
      EXPECT_EQ(list.GetCapacity(), 256);
    }
  }
  EXPECT_EQ(list.GetCapacity(), 512);
  EXPECT_EQ(walk(list), expected);
  std::vector<int> backwards;
  // walk() goes by the forward links alone, so the previous links are checked from the tail, where
  // a negative slot ends the chain.
  for (std::int32_t s = list.Tail(); s >= 0; s = list.At(s).previous) backwards.push_back(list[s]);
  EXPECT_EQ(backwards, std::vector<int>(expected.rbegin(), expected.rend()));
}

TEST(CltArray, SetAtPastTheCapacityGrowsByTheStepOrToTheIndex) {
  CltArray<int> a;
  a.SetAt(0, 5);
  EXPECT_EQ(a.GetCapacity(), 256);
  // One more step of 256 would reach 512, too little for index 700, so the growth has to go to the
  // index. The count becomes the highest index plus one.
  a.SetAt(700, 7);
  EXPECT_EQ(a.GetCount(), 701);
  EXPECT_GE(a.GetCapacity(), 701);
  EXPECT_EQ(a[0], 5);
  EXPECT_EQ(a[700], 7);
}

namespace {

const CltGuid CLSID_Probe{{0x70, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
const CltGuid IID_Probe{{0x71, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
const CltGuid IID_Nobody{{0x72, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};

// Hands itself out as the object it makes, so the pointer received tells which registration
// answered, and calls shows whether it was asked.
struct Probe : CltClassObject {
  explicit Probe(int id) : CltClassObject(&IID_Probe, &CLSID_Probe), id(id) {}
  bool CreateInstance(void** out) override {
    ++calls;
    *out = this;
    return true;
  }
  int id, calls = 0;
};

}  // namespace

TEST(CltClassRegistry, ASecondObjectReplacesTheFirstInTheClassMapWhileBothStayListed) {
  // Static, because the registry keeps the addresses and nothing here takes them out again when
  // the test ends.
  static Probe first(1), second(2);
  clt_RegisterClassObject(&first, CLSID_Probe);
  clt_RegisterClassObject(&second, CLSID_Probe);
  void* made = nullptr;
  ASSERT_TRUE(clt_CreateObject(IID_Probe, CLSID_Probe, &made));
  EXPECT_EQ(made, &second);
  const CltArray<CltClassObject*> listed = clt_GetClassObjects(IID_Probe);
  ASSERT_EQ(listed.GetCount(), 2);
  EXPECT_EQ(listed[0], &first);
  EXPECT_EQ(listed[1], &second);

  // The wrong interface: false, and the object is never asked.
  const int calls = second.calls;
  made = nullptr;
  EXPECT_FALSE(clt_CreateObject(IID_CltStream, CLSID_Probe, &made));
  EXPECT_EQ(second.calls, calls);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(clt_GetClassObjects(IID_Nobody).GetCount(), 0);
}

TEST(CltClassRegistry, BlocksAndStreamsAreMadeByClassId) {
  void* made = nullptr;
  ASSERT_TRUE(clt_CreateObject(IID_CltMemBlock, CLSID_CltMemBlock, &made));
  auto* block = static_cast<CltMemBlockInterface*>(made);
  EXPECT_TRUE(block->Alloc(16));
  // A block that has memory refuses a second Alloc, and while locked it refuses Realloc and Free
  // too, since either could move or end the memory behind the pointer from Lock.
  EXPECT_FALSE(block->Alloc(16));
  ASSERT_NE(block->Lock(), nullptr);
  EXPECT_FALSE(block->Realloc(32));
  EXPECT_FALSE(block->Free());
  block->Unlock();
  EXPECT_TRUE(block->Realloc(32));
  EXPECT_EQ(block->GetSize(), 32u);
  block->Release();
  ASSERT_TRUE(clt_CreateObject(IID_CltStream, CLSID_CltFileStream, &made));
  static_cast<CltStream*>(made)->Release();
  // The file system makes file streams; its other operations answer 0.
  ASSERT_TRUE(clt_CreateObject(IID_CltFileSystem, CLSID_CltFileSystem, &made));
  auto* files = static_cast<CltFileSystemInterface*>(made);
  CltStream* stream = files->CreateStream();
  ASSERT_TRUE(dynamic_cast<CltFileStream*>(stream));
  stream->Release();
  EXPECT_EQ(files->Second() | files->Third() | files->Fourth() | files->Fifth(1), 0u);
  delete files;
  EXPECT_FALSE(clt_CreateObject(IID_CltStream, CLSID_CltFileSystem, &made)) << "the file system is no stream";
  EXPECT_EQ(clt_GetClassObjects(IID_CltFileSystem).GetCount(), 1);
}

TEST(CltFileStream, ModeTextsFollowTheFlags) {
  // Flag 1 reads, 2 writes and 4 keeps what is there: 3 empties the file on opening, 7 updates it
  // in place and 6 appends. 0 names no direction and gives a text that opens nothing.
  struct Case {
    std::uint32_t flags;
    const char* mode;
  } cases[] = {{1, "rb"}, {2, "wb"}, {6, "ab"}, {3, "w+b"}, {7, "r+b"}, {0x201, "rb"}, {0x101, "rt"}, {0, "b"}};
  for (const Case& c : cases) EXPECT_EQ(clt_StreamMode(c.flags), c.mode) << c.flags;
}

TEST(CltFileStream, UpdateKeepsTheFileAndWriteAloneTruncatesIt) {
  testing_support::Temp_Dir dir;
  const std::string path = dir.str() + "/f.bin";
  ASSERT_TRUE(testing_support::write_file_bytes(path, {'a', 'b', 'c', 'd'}));
  CltFileStream s;
  ASSERT_TRUE(s.Open(path.c_str(), CLT_STREAM_READ | CLT_STREAM_WRITE | CLT_STREAM_KEEP));
  ASSERT_EQ(s.Write("X", 1, 1), 1u);
  ASSERT_EQ(s.Seek(0, CLT_SEEK_END), 0);
  // Still 4: the write replaced a byte and did not add one.
  EXPECT_EQ(s.Tell(), 4);
  s.Close();
  EXPECT_EQ(testing_support::read_file_bytes(path), (std::vector<std::uint8_t>{'X', 'b', 'c', 'd'}));
  // Opening for writing alone already empties the file, before a byte is written.
  ASSERT_TRUE(s.Open(path.c_str(), CLT_STREAM_WRITE));
  s.Close();
  EXPECT_TRUE(testing_support::read_file_bytes(path).empty());
  EXPECT_FALSE(s.Open((dir.str() + "/missing").c_str(), CLT_STREAM_READ));
  EXPECT_FALSE(s.Open(path.c_str(), 0));
}
