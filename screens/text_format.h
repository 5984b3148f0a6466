// Texts of the string table that are printf formats for a value of the program ("Map Type:
// %s", "Population: %d"). The table can be edited by anyone, so a format is used only when
// its conversions are exactly the ones the values fill; otherwise the text is shown as it
// stands, followed by the values.
#pragma once

#include <string>

// True when `format` has exactly the conversions of `kinds` in order ('s' a text, 'd' a
// whole number; flags, width and precision allowed, "%%" is a plain percent sign).
bool format_fits(const char* format, const char* kinds);

std::string format_text(const std::string& format, const char* value);
std::string format_number(const std::string& format, int value);
std::string format_text_number(const std::string& format, const char* text, int number);
