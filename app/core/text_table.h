// A small spreadsheet delivered as a 'bina' resource: rows end with CR LF, cells are
// separated by TABs. A cell that begins with a double quote loses that quote and its last
// character; in every cell a run of two or more double quotes stands for one. A TAB always
// ends a cell, also inside quotes. Only rows ended by a CR are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class text_table {
 public:
  static constexpr size_t max_name = 12;

  // Parses a copy of the bytes; the cells point into that copy.
  text_table(const char* name, const uint8_t* bytes, size_t size);
  virtual ~text_table();
  text_table(const text_table&) = delete;
  text_table& operator=(const text_table&) = delete;

  const char* name() const { return name_; }
  int row_count() const { return static_cast<int>(rows_.size()); }
  // 0 for a row outside the table.
  int cell_count(int row) const;
  // The cell's text, valid while the table lives; null outside the table.
  const char* cell(int row, int column) const;

 private:
  char name_[max_name + 1] = {};
  std::vector<char> text_;
  std::vector<std::vector<const char*>> rows_;
};

// The table in 'bina' resource resource_id of the open archives, or null when no archive
// holds it. The caller deletes it.
text_table* load_text_table(const char* name, uint32_t resource_id);
