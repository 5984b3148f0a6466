// Path texts in the launcher's form: "\" and "/" both separate, a drive folder keeps its
// backslash ("C:\"), and the files are reached through platform::map_path.
#pragma once

#include "launcher/clt_string.h"

// Exactly one separator between the parts, whichever side brings it; an empty name gives
// the folder, an empty folder the name as a folder.
CltString clt_JoinPath(const CltString& folder, const CltString& name);
CltString clt_JoinPath(const CltString& folder, const char* name);
CltString clt_JoinPath(const char* folder, const CltString& name);
// "C:" gives "C:\", "C:\" stays; otherwise one trailing separator goes ("E:\Setup\").
CltString clt_NormalizeFolder(const CltString& folder);
