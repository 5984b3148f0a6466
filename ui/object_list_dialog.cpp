// The object list dialog.
#include "ui/object_list_dialog.h"

#include <algorithm>
#include <cctype>

#include "platform/text_compare.h"

// One shared set of callbacks for all these dialogs. Each may be empty, so users test it before
// calling.
object_list_source& object_list_sources() {
  static object_list_source s;
  return s;
}

object_list_dialog::object_list_dialog(const char* n) : list_dialog(n) {}

namespace {

// Case-insensitive order, as the user's locale compares names ignoring case.
bool name_before(const object_list_dialog::item& a, const object_list_dialog::item& b) {
  return platform::compare_no_case(a.name, b.name) < 0;
}

}  // namespace

// Another kind, no provider or a provider that fails returns 0 with no items, and setup then stops
// before any panel is made.
int object_list_dialog::fill_items() {
  items.clear();
  const auto& src = object_list_sources().current_player_prototypes;
  std::vector<object_list_entry> prototypes;
  if (list_kind != 1 || !src || !src(prototypes)) return 0;
  items.push_back({" <None> ", -1});
  for (size_t i = 0; i < prototypes.size(); ++i) {
    if (!prototypes[i].listed) continue;
    std::string n = !prototypes[i].language_name.empty() ? prototypes[i].language_name : prototypes[i].own_name;
    // The number is the prototype's index, not its row, so it survives skipping and sorting: with
    // prototype 1 unlisted, the numbers are 0 and 2.
    items.push_back({n.substr(0, 99), int16_t(i)});
  }
  return 1;
}

int object_list_dialog::get_initial_id() {
  if (list_kind != 1) return -1;
  const auto& f = object_list_sources().remembered_type;
  return f ? f() : -1;
}

int object_list_dialog::setup(panel* par, const char* info_name, int info_id, int kind, const char* title) {
  list_kind = kind;
  items.clear();
  line_texts.clear();
  if (error) return 0;
  if (!fill_items()) return 0;
  // Sorting comes before the search below because preselected is a row of the sorted list. Equal
  // names keep their prototype order.
  std::stable_sort(items.begin(), items.end(), name_before);
  preselected = 0;
  const int initial = get_initial_id();
  // A remembered type that is not listed leaves row 0 selected.
  if (initial != -1)
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].number == initial) {
        preselected = int16_t(i);
        break;
      }
  std::vector<const char*> lines;
  // All texts are stored before any pointer is taken, since growth of the vector moves the strings
  // and could leave earlier pointers dangling.
  for (const item& it : items) line_texts.push_back(it.name);
  for (const std::string& t : line_texts) lines.push_back(t.c_str());
  return list_dialog::setup(par, info_name, info_id, 310, 400, 10, 10, 290, 25, title, 10, 45, 290, 305, lines.data(),
                            int(lines.size()), preselected, 10, 160, 360, 140, 30) != 0;
}

// Rows match items one to one, so items must not be reordered after setup. The <None> row and a
// line out of range both give -1.
int object_list_dialog::get_selected_id() {
  const int line = get_selected_line();
  if (line < 0 || line >= int(items.size())) return -1;
  return items[size_t(line)].number;
}
