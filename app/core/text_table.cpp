// Text table parsing in place: separators become NULs, quotes are dropped or collapsed.
#include "app/core/text_table.h"

#include <algorithm>
#include <cstring>

#include "app/core/resource_file.h"

text_table::text_table(const char* name, const uint8_t* bytes, size_t size) {
  if (name) std::strncpy(name_, name, max_name);
  // One spare NUL so that the last cell is always terminated.
  text_.assign(bytes, bytes + size);
  text_.push_back(0);
  char* t = text_.data();
  size_t rows = static_cast<size_t>(std::count(text_.begin(), text_.end() - 1, '\r'));
  rows_.reserve(rows);
  size_t pos = 0;
  for (size_t r = 0; r < rows; ++r) {
    std::vector<const char*> cells;
    bool at_end = false;
    for (;;) {
      size_t start = pos;
      size_t end = start;
      // A CR skipped as a row's "LF" leaves fewer row ends than CRs; a row that would run
      // into the text's end is not read, like any text after the last row end.
      while (end < size && t[end] != '\t' && t[end] != '\r') ++end;
      at_end = end >= size;
      const bool last = at_end || t[end] == '\r';
      t[end] = 0;
      char* cell = t + start;
      if (cell[0] == '"') {
        ++cell;
        size_t len = std::strlen(cell);
        if (len > 0) cell[len - 1] = 0;
      }
      // Collapse every run of double quotes to one.
      char* out = cell;
      for (char* in = cell; *in; ++in) {
        if (*in == '"' && in > cell && in[-1] == '"') continue;
        *out++ = *in;
      }
      *out = 0;
      cells.push_back(cell);
      pos = end + 1;
      if (last) break;
    }
    if (at_end) break;
    rows_.push_back(std::move(cells));
    if (pos < size) ++pos;  // the LF after the CR
  }
}

text_table::~text_table() = default;

int text_table::cell_count(int row) const {
  if (row < 0 || row >= row_count()) return 0;
  return static_cast<int>(rows_[row].size());
}

const char* text_table::cell(int row, int column) const {
  if (row < 0 || row >= row_count() || column < 0 || column >= static_cast<int>(rows_[row].size())) return nullptr;
  return rows_[row][column];
}

text_table* load_text_table(const char* name, uint32_t resource_id) {
  int owned = -1;
  int32_t size = 0;
  uint8_t* data = get_resource_data(resource_type_bina, resource_id, owned, size);
  if (!data) return nullptr;
  auto* table = new text_table(name, data, static_cast<size_t>(size));
  if (owned == 1) free_resource_data(data);
  return table;
}
