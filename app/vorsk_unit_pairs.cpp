// The transform pair table.
#include "app/vorsk_unit_pairs.h"

#include <array>
#include <utility>

namespace {
// No id occurs twice, within a column or across the two, so the first match is the only one and a
// pair can be followed there and back: convert_unit_id(74) gives 41, unconvert_unit_id(41) gives
// 74, while convert_unit_id(41) stays 41.
constexpr std::array<std::pair<int32_t, int32_t>, 29> PAIRS = {{
    {180, 151},   {183, 152},   {232, 157},  {204, 154},  {52, 15},     {239, 178},   {44, 36},    {61, 39},
    {74, 41},     {62, 40},     {97, 22},    {77, 42},    {115, 98},    {125, 100},   {136, 111},  {134, 107},
    {89, 33},     {140, 114},   {1075, 609}, {1077, 610}, {1078, 738},  {1081, 1111}, {1079, 739}, {1076, 740},
    {1085, 741},  {1082, 742},  {1084, 743}, {1083, 1000}, {1080, 1095},
}};
}  // namespace

int32_t convert_unit_id(int32_t id) {
  for (const auto& [first, second] : PAIRS)
    if (first == id) return second;
  return id;
}

int32_t unconvert_unit_id(int32_t id) {
  for (const auto& [first, second] : PAIRS)
    if (second == id) return first;
  return id;
}
