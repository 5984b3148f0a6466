// The computer players' AI switch (see the header).
#include "world/vorsk_ai_switch.h"

namespace {
bool ai_allowed = true;
}

bool vorsk_computer_ai_allowed() { return ai_allowed; }
void vorsk_set_computer_ai_allowed(bool allowed) { ai_allowed = allowed; }
