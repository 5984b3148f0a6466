// The object list dialog: one object type of the current player picked from an
// alphabetical list headed by " <None> "; the answer is the type's number.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/message_dialog.h"

// What the dialog lists: the current player's object prototypes, in table order. Each
// entry: whether the prototype exists and is not hidden, its language-text name (empty
// when it has none) and its own name. Installed by the world; without one nothing is
// listed and the dialog cannot open.
struct object_list_entry {
  bool listed = false;
  std::string language_name;
  std::string own_name;
};
struct object_list_source {
  std::function<bool(std::vector<object_list_entry>& out)> current_player_prototypes;   // false: no player
  std::function<int()> remembered_type;   // the last type chosen (-1 none)
};
object_list_source& object_list_sources();

class object_list_dialog : public list_dialog {
 public:
  struct item {
    std::string name;   // at most 99 characters
    int16_t number = -1;
  };
  explicit object_list_dialog(const char* name);
  ~object_list_dialog() override = default;

  using list_dialog::setup;
  int setup(panel* parent, const char* info_name, int info_id, int list_kind, const char* title);
  virtual int get_selected_id();
  virtual int fill_items();
  virtual int get_initial_id();

  int list_kind = 0;
  int16_t preselected = 0;
  std::vector<item> items;
  std::vector<std::string> line_texts;
};
