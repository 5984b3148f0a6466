// A span list's row as (start, end) pairs, for tests to compare with a model.
#pragma once

#include <utility>
#include <vector>

#include "media/kvo_span_list.h"

using Spans = std::vector<std::pair<int, int>>;

inline Spans row_spans(const KVO_Span_List& list, int row) {
  Spans out;
  for (const KVO_Span_Node* n = list.first_node(row); n; n = n->next) out.push_back({n->start, n->end});
  return out;
}
