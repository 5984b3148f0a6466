// The program-wide switch that lets computer players think: off while the scenario editor
// plays a map, so that its computer players stand still. On at start.
#pragma once

bool vorsk_computer_ai_allowed();
void vorsk_set_computer_ai_allowed(bool allowed);
