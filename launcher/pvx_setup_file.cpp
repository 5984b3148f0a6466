// Setup-file reads of the launcher core.
#include "launcher/pvx_setup_file.h"

#include "launcher/clt_env.h"
#include "launcher/clt_path.h"
#include "launcher/clt_profile.h"
#include "launcher/clt_trace.h"

// IniPath must be set before this is called. The trace line is opened here and closed by Fail or
// Success, so another trace in between would split it.
int GetIniString(const char* section, const char* key, CltString& out) {
  clt_Trace("PvxMain: ");
  clt_Trace("\tGetIniString - Section [%s] Key [%s] - ", section, key);
  const auto value = clt_ReadProfileString(g_Env()["IniPath"].c_str(), section, key);
  if (!value) {
    clt_Trace("Fail\n");
    return 0;
  }
  clt_Trace("Success [%s]\n", value->c_str());
  out = CltString(value->c_str(), value->size());
  return 1;
}

int GetIniDWORD(const char* section, const char* key, std::uint32_t& out) {
  clt_Trace("PvxMain: ");
  clt_Trace("\tGetIniDWORD - Section [%s] Key [%s] - ", section, key);
  // The marker is passed as the default, so getting it back means there is no usable entry.
  const std::uint32_t n = clt_ReadProfileInt(g_Env()["IniPath"].c_str(), section, key, PVX_INI_MISSING);
  if (n == PVX_INI_MISSING) {
    clt_Trace("Fail\n");
    return 0;
  }
  clt_Trace("Success [%d]\n", static_cast<int>(n));
  out = n;
  return 1;
}

// The results are not checked: a failed read leaves its string empty, so without a Product the
// path goes from Company straight to Version.
CltString pvx_RegistryFolder() {
  CltString company, product, version;
  GetIniString("Registry", "Company", company);
  GetIniString("Registry", "Product", product);
  GetIniString("Registry", "Version", version);
  return clt_JoinPath(clt_JoinPath(clt_JoinPath(CltString("Software"), company), product), version);
}
