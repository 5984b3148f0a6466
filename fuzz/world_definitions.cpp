// Civilisations, effects tables and task lists read from arbitrary bytes, as data-file records
// and as text. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/record_io.h"
#include "world/kvo_civilization.h"
#include "world/kvo_effects.h"
#include "world/kvo_task_list.h"

// Picks one of six readers by the first byte modulo six and gives it the rest, through a memory
// reader, a text scanner or a file. Civilisations and task lists are written only when their
// reader accepted the input, while both effects cases write whatever was constructed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int mode = data[0] % 6;
  const uint8_t* body = data + 1;
  const size_t n = size - 1;
  // Both tables stay empty, so no sprite or sound number in the input has an entry behind it.
  static Sprite_Table sprites;
  static Sound_Table sounds;
  const Master_Refs refs{&sprites, &sounds, nullptr};
  KVO_Memory_Reader in(body, n);
  KVO_Memory_Writer out;
  const std::string text(reinterpret_cast<const char*>(body), n);
  switch (mode) {
    case 0: {
      VORSK_Civilization c(in);
      c.load_prototypes(in, refs);
      if (in.ok()) c.write(out);
      break;
    }
    case 1: {
      KVO_Text_Scanner scan(text);
      VORSK_Civilization c(scan);
      if (c.text_ok()) c.write(out);
      break;
    }
    case 2: {
      VORSK_Effects fx(in);
      fx.write(out);
      break;
    }
    case 3: {
      static const std::string file =
          (std::filesystem::temp_directory_path() / "skarn-fuzz-world-effects.txt").string();
      // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
      // file before the constructor below opens it by path.
      std::ofstream(file, std::ios::binary).write(text.data(), std::streamsize(text.size()));
      KVO_Effects fx(file.c_str());
      fx.write(out);
      std::filesystem::remove(file);
      break;
    }
    case 4: {
      VORSK_Task_List list;
      if (list.read(in, sprites, sounds)) list.write(out);
      break;
    }
    default: {
      KVO_Text_Scanner scan(text);
      VORSK_Task_List list;
      if (list.read_text(scan, sprites, sounds)) list.write(out);
      break;
    }
  }
  return 0;
}
