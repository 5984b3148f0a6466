// The launcher's reads of its setup file (at the environment's "IniPath"), with their trace
// lines, and the registry folder the setup file names.
#pragma once

#include "launcher/clt_string.h"

#include <cstdint>

// The number a missing entry reads as; a stored 123456 therefore reads as missing too.
constexpr std::uint32_t PVX_INI_MISSING = 123456;

// 1 with the value in out when the entry exists and is not empty; 0 with out unchanged.
int GetIniString(const char* section, const char* key, CltString& out);
// 1 with the number in out; 0 with out unchanged when the entry is missing (or 123456).
int GetIniDWORD(const char* section, const char* key, std::uint32_t& out);
// "Software" joined with [Registry] Company, Product and Version; a missing part adds nothing.
CltString pvx_RegistryFolder();
