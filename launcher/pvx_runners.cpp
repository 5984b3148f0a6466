// The core's operations that leave the launcher: the game start with its checks, the
// installer, and the runner every program start goes through.
#include "launcher/clt_env.h"
#include "launcher/clt_path.h"
#include "launcher/clt_system.h"
#include "launcher/pvx_main.h"
#include "launcher/pvx_setup_file.h"
#include "platform/audio.h"
#include "platform/desktop_open.h"
#include "platform/files.h"
#include "platform/host_info.h"
#include "platform/message_box.h"
#include "platform/process.h"

namespace {

constexpr std::uint64_t MEBIBYTE = 1048576;

}  // namespace

int PvxMain::RunHelperProgram(const CltString& file, const CltString& parameters, const CltString& directory,
                              int report, int wait) {
  if (clt_RunProgram(file, parameters, directory, wait != 0)) return 1;
  if (report) ShowMessageBox(GetText(20487), platform::MB_OK | platform::MB_ICONHAND);
  return 0;
}

int PvxMain::CheckMemory() {
  const platform::Memory_Status memory = platform::memory_status();
  std::uint32_t ram = 0, buffer = 0;
  // Sums in 64 bits, and RAM=0 asks for nothing: no machine has less.
  if (GetIniDWORD("SysCheck", "RAM", ram) && ram > 0 && memory.total < (std::uint64_t(ram) - 1) * MEBIBYTE)
    return ShowMessageBox(GetText(20488), platform::MB_YESNO | platform::MB_ICONINFORMATION) == platform::IDYES;
  if (GetIniDWORD("Buffer", "Product", buffer) && memory.page_available < std::uint64_t(buffer) * MEBIBYTE)
    return ShowMessageBox(GetText(20489), platform::MB_YESNO | platform::MB_ICONINFORMATION) == platform::IDYES;
  return 1;
}

int PvxMain::CheckDirectX() {
  const std::uint32_t state = m_pQorSetup ? m_pQorSetup->table->GetDirectXState(m_pQorSetup) : 2;
  if (state == 1) return 1;
  if (state == 4) return 0;
  if (!m_bInstallDX) {
    ShowMessageBox(GetText(20498), platform::MB_OK | platform::MB_ICONINFORMATION);
    return 0;
  }
  if (ShowMessageBox(GetText(20486), platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES) return 0;
  CltString folder;
  if (!GetIniString("Folders", "DirectX", folder))
    clt_AssertFailed("GetIniString(SCT_FOLDERS,VAL_DIRECTX,strDirectX)", __FILE__, __LINE__);
  const CltString source = clt_JoinPath(g_Env()["SourceDir"], folder);
  if (!clt_IsDirectoryPresent(source)) {
    platform::message_box(platform::Window{}, GetText(53319).c_str(), GetText(30720).c_str(), platform::MB_OK);
    return 0;
  }
  if (m_pQorSetup->table->InstallDirectX(m_pQorSetup, source) == 0)
    return m_pQorSetup->table->GetDirectXState(m_pQorSetup) != 0 ? 1 : 0;
  // The machine is never restarted from here: the question says a restart is needed, and
  // the launcher ends so that the user restarts when ready.
  if (platform::message_box(platform::Window{}, GetText(30850).c_str(), GetText(30720).c_str(),
                            platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return 0;
  clt_Trace("PvxMain: ");
  clt_Trace("A restart of the machine is needed.\n");
  if (m_pLauncher) m_pLauncher->DestroyLauncherWindow();
  return -1;
}

int PvxMain::CheckDirectSound() {
  // Opening the device is the whole test here; the question is asked once, by the start hook.
  return platform::Sound_Device::create() ? 1 : 0;
}

int PvxMain::RunProduct(std::uint32_t context, int wait) {
  if (!CheckMemory()) return 0;
  const int directx = CheckDirectX();
  if (directx == -1) return 1;
  if (directx == 0) return 0;
  CltString parameters;
  CltString directory = g_Env()["ProductDir"];
  if (m_pLauncher && !m_pLauncher->OnStartProduct(context, parameters, directory)) return 0;
  return RunHelperProgram(g_Env()["ProductExe"], parameters, directory, 1, wait);
}

int PvxMain::RunInstaller() {
  if (m_pLauncher && !m_pLauncher->OnInstall()) return 0;
  CltString installer;
  GetIniString("Files", "Installer", installer);
  return RunHelperProgram(clt_JoinPath(g_Env()["DataDir"], installer), CltString(), g_Env()["LauncherDir"], 1, 0);
}

int PvxMain::Uninstall(std::uint32_t argument) {
  if (m_pLauncher && !m_pLauncher->OnUninstall(argument)) return 0;
  CltString command;
  clt_ReadRegString(platform::Hive::local_machine, g_Env()["RegistryFolder"], "UninstallString", command);
  if (command.empty()) clt_AssertFailed("!strUninstall.empty()", __FILE__, __LINE__);
  // The command is split into its words and its program started without a shell, and only
  // from an absolute path: the record is outside data, never a command line to interpret.
  const std::vector<std::string> words = clt_SplitParameters(command);
  if (words.empty() || words[0].empty() || words[0][0] != '/') {
    ShowMessageBox(GetText(20487), platform::MB_OK | platform::MB_ICONHAND);
    return 1;
  }
  if (platform::start_process_in(words, "").pid != 0) {
    if (m_pLauncher) m_pLauncher->DestroyLauncherWindow();
  } else {
    ShowMessageBox(GetText(20487), platform::MB_OK | platform::MB_ICONHAND);
  }
  return 1;
}

// The helper programs' places are taken by our own: the system check is a program of the
// data folder, the documents are its text files, and the home page is one of our texts.
namespace {
constexpr std::uint32_t HOMEPAGE_TEXT = 4200;
struct Document {
  const char* keyword;
  const char* file;
};
constexpr Document DOCUMENTS[] = {{"README", "README.txt"}, {"TSGUIDE", "TSGUIDE.txt"}, {"LICENSE", "LICENSE.txt"}};
}  // namespace

int PvxMain::RunSysCheck() {
  RunHelperProgram(clt_JoinPath(g_Env()["DataDir"], "skarn-syscheck"), CltString(), g_Env()["DataDir"], 1, 1);
  return 1;
}

int PvxMain::RunDoc(const char* keyword) {
  for (const Document& d : DOCUMENTS)
    if (CltString(keyword) == d.keyword) {
      if (platform::open_folder_document(g_Env()["DataDir"].c_str(), d.file)) return 1;
      break;
    }
  ShowMessageBox(GetText(20487), platform::MB_OK | platform::MB_ICONHAND);
  return 0;
}

int PvxMain::RunUrl(const char* keyword) {
  if (CltString(keyword) == "HOMEPAGE" && platform::open_web_address(GetText(HOMEPAGE_TEXT).c_str())) return 1;
  ShowMessageBox(GetText(20487), platform::MB_OK | platform::MB_ICONHAND);
  return 0;
}

int PvxMain::InvokeHelp(std::uint32_t command, std::uint32_t data) {
  (void)data;
  m_HelpCalls.push_back(command);
  return 1;
}

std::uint32_t PvxLauncher::OnStartProduct(std::uint32_t context, CltString& parameters, CltString& directory) {
  (void)context;
  (void)parameters;
  (void)directory;
  return 1;
}
