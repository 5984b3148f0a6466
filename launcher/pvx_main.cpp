// The launcher core: entry, command line, registration, initialisation steps, pages and
// their stack.
#include "launcher/pvx_main.h"

#include "launcher/clt_env.h"
#include "launcher/clt_path.h"
#include "launcher/clt_sound.h"
#include "launcher/clt_system.h"
#include "launcher/pvx_setup_file.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/single_instance.h"

#include <cstdio>
#include <string>

namespace {

constexpr std::size_t COMMAND_LINE_LIMIT = 1023;

// The text is passed as an argument to "%s", not as the format itself, so a percent sign in a path
// or an expanded variable prints as it stands.
void trace_main(const char* text) {
  clt_Trace("PvxMain: ");
  clt_Trace("%s", text);
}

bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// MakeUpper changes its string in place, so both sides are copied first and the caller's strings
// keep their case.
bool same_text_ignoring_case(const CltString& a, const CltString& b) {
  CltString x(a), y(b);
  x.MakeUpper();
  y.MakeUpper();
  return x == y;
}

}  // namespace

// The newest CltApp takes the global slot that pvx_WinMain runs.
CltApp::CltApp() { clt_Globals().m_pApp = this; }

// The slot is cleared only while it still points here, so destroying an older object does not
// unhook a newer one.
CltApp::~CltApp() {
  clt_Trace("CltApp: ");
  clt_Trace("Destruction\n");
  if (clt_Globals().m_pApp == this) clt_Globals().m_pApp = nullptr;
}

// Reads switches of the form -KEY, /KEY, -KEY=value or -KEY="a value" and stores each in the
// environment under its upper-case key; a switch without "=" stores an empty value. Null text
// counts as empty. Switches read before a stop stay stored, and pvx_WinMain carries on with them
// whatever the result.
int ParseCommandLine(const char* text) {
  const char* p = text ? text : "";
  for (;;) {
    if (!*p) return 1;
    if (*p == ' ') {
      ++p;
      continue;
    }
    if (*p != '-' && *p != '/') return 0;
    ++p;
    std::string key, value;
    // Keys and values past 1,023 bytes are cut there; the rest is passed over.
    for (; ascii_alnum(*p); ++p)
      if (key.size() < COMMAND_LINE_LIMIT) key += *p;
    if (*p == '=') {
      ++p;
      // A quoted value runs to the next quote, an unquoted one to the next blank: -anchor="My
      // Data" stores ANCHOR as My Data, while without quotes the value would be My and the parse
      // would stop at the D.
      const char end = *p == '"' ? '"' : ' ';
      if (end == '"') ++p;
      for (; *p && *p != end; ++p)
        if (value.size() < COMMAND_LINE_LIMIT) value += *p;
    }
    CltString upper(key.c_str());
    upper.MakeUpper();
    clt_SetEnvValue(upper.c_str(), CltString(value.c_str(), value.size()), 0);
    // The end of the text must be tested before the step below, which would otherwise move past
    // the terminating zero.
    if (!*p) return 1;
    ++p;  // the character that ended the switch
  }
}

void AppendVersionLine(CltString& text, const char* name, const char* version, const char* revision, const char* time) {
  CltString line;
  // Version 3 and revision 105 print as 1.03.0105, after the name padded to 15 columns.
  line.Format("%-15s\t: 1.%02d.%04d (%s)\n", name, std::atoi(CltString(version).KeywordValue().c_str()),
              std::atoi(CltString(revision).KeywordValue().c_str()), CltString(time).KeywordValue().c_str());
  text += line;
}

PvxMain& pvx_Main() {
  static PvxMain* core = new PvxMain;  // ends with the process, after every page that points at it
  return *core;
}

PvxMain::PvxMain() { EarlyConstruction(); }

// Called from the constructor and again from both registration methods. The flag makes later calls
// do nothing, so a registry that already holds pages is not replaced by an empty one.
void PvxMain::EarlyConstruction() {
  if (m_bEarlyDone) return;
  m_bEarlyDone = true;
  m_pRegistry = std::make_unique<CltIndexList<PvxPage*>>();
  m_pTraceWindowSink = std::make_unique<CltViewerSink>();
  m_pQorSetup = nullptr;
  trace_main("Early construction completed.\n");
}

PvxMain::~PvxMain() {
  if (m_bHoldsLauncherMutex) platform::release_single_instance();
  // The setup object's table points at code inside the setup library, so the object must be
  // released before the library is closed.
  if (m_pQorSetup && m_pQorSetup->table->Release) m_pQorSetup->table->Release(m_pQorSetup);
  m_pQorSetup = nullptr;
  m_SetupDll.close();
  trace_main("Destruction completed.\n");
  m_pTraceWindowSink.reset();
}

void PvxMain::Hook() {
  if (m_pLauncher) m_pLauncher->LastHook();
}

// The launcher must not be null. The core keeps only the pointer and does not delete the object; a
// later registration replaces an earlier one.
void PvxMain::RegisterLauncher(PvxLauncher* launcher) {
  EarlyConstruction();
  trace_main("Registering launcher\n");
  m_pLauncher = launcher;
  launcher->m_pMain = this;
}

// GetName is a virtual call, so a page that registers itself from a constructor must do so where
// its class already overrides GetName.
void PvxMain::RegisterPage(PvxPage* page) {
  EarlyConstruction();
  clt_Trace("PvxMain: ");
  clt_Trace("Registering page [%s]\n", page->GetName().c_str());
  m_pRegistry->Append(page);
}

int PvxMain::ShowMessageBox(const CltString& text, unsigned style) {
  return platform::message_box(platform::Window{}, text.c_str(), g_Env()["ProductName"].c_str(), style);
}

// Gives an empty string until PreInitializeLauncher has obtained the setup object. Environment
// references in the text are expanded at each call, so the same number can give different words
// once a variable changes.
CltString PvxMain::GetText(std::uint32_t number) {
  if (!m_pQorSetup) return CltString();
  const char* text = m_pQorSetup->table->GetText(m_pQorSetup, number);
  return clt_ExpandEnvString(text ? text : "");
}

CltString PvxMain::GetLauncherDir() {
  if (m_dwOptions & PVX_OPTION_DEBUG_DIR) {
    const CltString& debug = g_Env()["DEBUG"];
    if (!debug.empty()) return debug;
    return CltString(platform::current_directory().c_str());
  }
  const CltString module = CltString(platform::program_path().c_str());
  // The native path's separator is "/"; both count, as everywhere in our paths.
  int last = std::max(module.ReverseFind('\\'), module.ReverseFind('/'));
  if (last < 0) return module;
  // A kind of separator that does not occur counts as last, so it cannot win the minimum. When the
  // path has a single separator it is kept, so /launcher gives / and not an empty folder;
  // /opt/skarn/launcher gives /opt/skarn.
  const int first = std::min(module.Find('\\') < 0 ? last : module.Find('\\'), module.Find('/') < 0 ? last : module.Find('/'));
  return first == last ? module.Left(last + 1) : module.Left(last);
}

// The order matters: the launcher folder and anchor give the data folder, that gives the setup
// file, and the setup file gives the registry folder and the library's name. Returns 0 only when
// the registry's Installed value is 1.
int PvxMain::PreInitializeLauncher() {
  m_dwState = 0;
  // 10 is PVX_OPTION_DEBUG_DIR with PVX_OPTION_NO_HANDOVER, 4 is PVX_OPTION_NO_WINDOW, 3 is
  // PVX_OPTION_VERSION with PVX_OPTION_NO_HANDOVER, and 2 is PVX_OPTION_NO_HANDOVER alone.
  m_dwOptions = clt_QueryEnvFlag("DEBUG", 10) | clt_QueryEnvFlag("I", 4) | clt_QueryEnvFlag("V", 3) |
                clt_QueryEnvFlag("Y", 2);
  clt_Trace("PvxMain: ");
  clt_Trace("m_dwOptions is [0x%08x]\n", m_dwOptions);
  clt_SetEnvValue("LauncherDir", GetLauncherDir(), 1);
  if (!clt_QueryEnvFlag("ANCHOR", 1)) clt_SetEnvValue("Anchor", "Install", 1);
  // The launcher's last chance to change the folder variables before DataDir is derived from them.
  if (m_pLauncher) m_pLauncher->OnBeforeDataDir();
  // An empty anchor makes the data folder the launcher folder itself.
  clt_SetEnvValue("DataDir", clt_JoinPath(g_Env()["LauncherDir"], g_Env()["Anchor"]), 1);
  clt_SetEnvValue("IniPath", clt_JoinPath(g_Env()["DataDir"], "setup.ini"), 1);
  if (!clt_IsDirectoryPresent(g_Env()["DataDir"])) clt_AssertFailed("clt_IsDirectoryPresent(g_Env[\"DataDir\"])", __FILE__, __LINE__);
  if (!clt_IsFilePresent(g_Env()["IniPath"])) clt_AssertFailed("clt_IsFilePresent(g_Env[\"IniPath\"])", __FILE__, __LINE__);
  clt_SetEnvValue("RegistryFolder", pvx_RegistryFolder(), 1);
  // The per-machine settings live in the game folder beside the launcher, which the game writes.
  platform::set_machine_registry_file(
      clt_JoinPath(clt_JoinPath(g_Env()["LauncherDir"], "Game"), "machine-registry.txt").c_str());
  clt_ReadRegDWORD(platform::Hive::local_machine, g_Env()["RegistryFolder"], "Installed", m_dwInstalled);
  if (m_dwInstalled == 1) return 0;
  std::uint32_t install_dx = 0;
  // A missing entry counts as no, and CheckDirectX then only shows a message instead of offering
  // the installation.
  m_bInstallDX = GetIniDWORD("Startup", "InstallDX", install_dx) && install_dx != 0;
  CltString install_dir;
  clt_ReadRegString(platform::Hive::local_machine, g_Env()["RegistryFolder"], "Install Path", install_dir);
  clt_SetEnvValue("InstallDir", install_dir, 0);
  CltString value;
  CltString launcher_name, directx_version, directx_url;
  GetIniString("Files", "Launcher", launcher_name);
  clt_SetEnvValue("LauncherName", launcher_name, 1);
  GetIniString("Startup", "DirectXVer", directx_version);
  clt_SetEnvValue("DirectXVersion", directx_version, 1);
  GetIniString("Url", "DirectX", directx_url);
  clt_SetEnvValue("DirectXUrl", directx_url, 0);

  CltString setup_dll;
  GetIniString("Files", "SetupDll", setup_dll);
  clt_Trace("PvxMain: ");
  clt_Trace("strSetupDll is [%s]\n", setup_dll.c_str());
  if (!m_SetupDll.open(clt_JoinPath(g_Env()["DataDir"], setup_dll).c_str())) {
    clt_Trace("PvxMain: ");
    clt_Trace("%s\n", m_SetupDll.problem().c_str());
    clt_AssertFailed("m_hSetupDll!=0", __FILE__, __LINE__);
  }
  const auto get_setup = reinterpret_cast<PvxGetSetupFunction>(m_SetupDll.symbol("QorSetup_GetSetup"));
  if (!get_setup) clt_AssertFailed("QorSetup_GetSetup!=0", __FILE__, __LINE__);
  if (!get_setup(g_Env()["DataDir"], &m_pQorSetup) || !m_pQorSetup)
    clt_AssertFailed("QorSetup_GetSetup(g_Env[\"DataDir\"],&m_pQorSetup)", __FILE__, __LINE__);
  // These need the setup object from the call above. ProductName is the caption ShowMessageBox
  // uses, and Language is the list of variants SelectPages works through.
  clt_SetEnvValue("ProductName", GetText(65280), 1);
  clt_SetEnvValue("Language", GetText(65520), 1);

  const CltString module(g_Env()["ModuleFileName"]);
  const int slash = std::max(module.ReverseFind('\\'), module.ReverseFind('/'));
  // With no separator, or with nothing after the last one, the whole path serves as the file name.
  const CltString file = (slash < 0 || slash + 1 >= module.GetLength()) ? module : module.Mid(slash + 1);
  m_strVersionText.Format("%s (Build %04d)\n\n", file.c_str(), m_pLauncher ? m_pLauncher->GetBuildNumber() : 0);
  AppendVersionLine(m_strVersionText, "PvxMain", "$Version: 3 $", "$Revision: 105 $", "$Modtime: 9/14/01 2:15p $");
  if (m_pLauncher) m_pLauncher->AppendVersionInfo(m_strVersionText);
  trace_main("PreInitializeLauncher completed.\n");
  return 1;
}

// Returns 0 only when the installed launcher was asked to take over, and Run then ends. Otherwise
// it sets m_dwState and SourceDir, which CheckDirectX later uses to find its installation folder.
int PvxMain::DetermineLauncherState() {
  // Both records are needed: an Installed value of 2 without an install path still counts as not
  // installed.
  if (m_dwInstalled != 2 || g_Env()["InstallDir"].empty()) {
    m_dwState = PVX_STATE_NOT_INSTALLED;
    clt_SetEnvValue("SourceDir", g_Env()["LauncherDir"], 1);
  } else {
    trace_main("Product is installed.\n");
    CltString product_file, product_folder;
    GetIniString("Files", "Product", product_file);
    clt_Trace("PvxMain: ");
    clt_Trace("strFilProduct is [%s].\n", product_file.c_str());
    GetIniString("Folders", "Product", product_folder);
    clt_Trace("PvxMain: ");
    clt_Trace("strFilDir is [%s].\n", product_folder.c_str());
    clt_SetEnvValue("ProductDir", clt_JoinPath(g_Env()["InstallDir"], product_folder), 1);
    // Built from ProductDir, so it must follow the line above. RunProduct starts this path.
    clt_SetEnvValue("ProductExe", clt_JoinPath(g_Env()["ProductDir"], product_file), 1);
    trace_main(clt_ExpandEnvString("Comparing LauncherDir [$[LauncherDir]] and InstallDir [$[InstallDir]].\n"));
    // Folders compare as the file system resolves them: our own folder written another way
    // (a link, a trailing separator) is still ours, and never starts itself again.
    const std::string ours = platform::canonical_path(g_Env()["LauncherDir"].c_str());
    const std::string theirs = platform::canonical_path(g_Env()["InstallDir"].c_str());
    // If either folder cannot be resolved, the written names are compared without regard to case;
    // two resolved paths must match exactly.
    const bool differ = ours.empty() || theirs.empty()
                            ? !same_text_ignoring_case(g_Env()["LauncherDir"], g_Env()["InstallDir"])
                            : ours != theirs;
    const CltString installed_launcher = clt_JoinPath(g_Env()["InstallDir"], g_Env()["LauncherName"]);
    if (clt_IsFilePresent(installed_launcher) && differ && !(m_dwOptions & PVX_OPTION_NO_HANDOVER)) {
      trace_main("Launcher is running from CD. Transferring to HD.\n");
      // No mutex is held yet, because Run calls CheckMutex later, so this launcher does not block
      // the copy it starts. A failed start shows a message, and this launcher ends either way.
      RunHelperProgram(installed_launcher, CltString(), g_Env()["InstallDir"], 1, 0);
      return 0;
    }
    trace_main("Launcher is running from HD or in debug mode.\n");
    m_dwState = clt_QueryEnvFlag("UNINSTALL", 1) ? PVX_STATE_UNINSTALL : PVX_STATE_INSTALLED;
    CltString source;
    clt_ReadRegString(platform::Hive::local_machine, g_Env()["RegistryFolder"], "Source Dir", source);
    clt_SetEnvValue("SourceDir", clt_NormalizeFolder(source), 1);
  }
  clt_Trace("PvxMain: ");
  clt_Trace("m_dwState is [%d]\n", static_cast<int>(m_dwState));
  return 1;
}

// The game is looked for first, so a refusal on its account leaves the launcher's own mutex
// untaken.
int PvxMain::CheckMutex() {
  CltString launcher_mutex, game_mutex;
  GetIniString("Mutex", "Launcher", launcher_mutex);
  GetIniString("Mutex", "Product", game_mutex);
  clt_Trace("PvxMain: ");
  clt_Trace("strLauncherMutex is [%s].\n", launcher_mutex.c_str());
  clt_Trace("PvxMain: ");
  clt_Trace("strGameMutex is [%s].\n", game_mutex.c_str());
  if (launcher_mutex.empty()) clt_AssertFailed("!strLauncherMutex.empty()", __FILE__, __LINE__);
  if (game_mutex.empty()) clt_AssertFailed("!strGameMutex.empty()", __FILE__, __LINE__);
  if (platform::instance_running(game_mutex.c_str())) {
    trace_main("Game is already running.\n");
    return 0;
  }
  if (platform::acquire_single_instance(launcher_mutex.c_str()) != 1) {
    trace_main("Launcher is already running.\n");
    return 0;
  }
  // Tells the destructor to release the mutex; it stays false when another launcher holds it.
  m_bHoldsLauncherMutex = true;
  trace_main("Launcher, Game are not running.\n");
  return 1;
}

int PvxMain::PreInitializePages() { return SelectPages(); }

// Chooses one page for each name, preferring variants in the order of the Language list and then
// pages with an empty variant. With "de,en", a page having both is taken in de, a page having only
// en in en, and a page having only fr is left out.
int PvxMain::SelectPages() {
  if (!m_pRegistry) return 1;
  // PreCreateLauncher shows this text for the version option, so the pages must be selected before
  // it runs.
  m_strVersionText += "\nPages:\n";
  CltString variants = g_Env()["Language"];
  for (;;) {
    PvxPage* next = nullptr;
    while (!m_pRegistry->IsEmpty()) {
      const int comma = variants.Find(',');
      const CltString current = comma < 0 ? variants : variants.Left(comma);
      for (std::int32_t s = m_pRegistry->Begin(); s != m_pRegistry->End(); s = m_pRegistry->Next(s))
        if (same_text_ignoring_case((*m_pRegistry)[s]->GetVariant(), current)) {
          next = (*m_pRegistry)[s];
          break;
        }
      if (next || current.empty()) break;
      // A dropped variant need not be tried again for later names: no registered page has it, and
      // the registry only shrinks from here. After the last one the list is empty, which matches
      // pages without a variant.
      variants = comma < 0 ? CltString() : variants.Mid(comma + 1);
    }
    if (!next) return 1;
    m_Pages.Append(next);
    // Both pointers are set before Prepare, so a page can already use them there.
    next->m_pLauncher = m_pLauncher;
    next->m_pMain = this;
    next->Prepare();
    m_strVersionText += "\t" + next->GetName() + "\t" + next->GetVariant() + "\n";
    const CltString name = next->GetName();
    for (std::int32_t s = m_pRegistry->Begin(); s != m_pRegistry->End();) {
      // The next position is read first, because the current entry may be removed.
      const std::int32_t following = m_pRegistry->Next(s);
      if (same_text_ignoring_case((*m_pRegistry)[s]->GetName(), name)) m_pRegistry->Remove(s);
      s = following;
    }
  }
}

// Looks the page up before touching the stack, so an unknown name returns 0 and the current page
// keeps its buttons.
int PvxMain::ShowPage(const char* name) {
  PvxPage* found = nullptr;
  for (std::int32_t s = m_Pages.Begin(); s != m_Pages.End(); s = m_Pages.Next(s))
    if (m_Pages[s]->GetName() == name) {
      found = m_Pages[s];
      break;
    }
  if (!found) return 0;
  // The page being covered stays on the stack and is told to remember; Back passes false for a
  // page that is leaving.
  if (!m_PageStack.IsEmpty()) m_PageStack.Front()->DestroyButtons(true);
  found->CreateButtons();
  m_PageStack.Prepend(found);
  return 1;
}

// Returns to the page below by creating its buttons again. Leaving the last page closes the
// launcher window, and an empty stack is left as it is.
int PvxMain::Back() {
  if (m_PageStack.IsEmpty()) return 1;
  m_PageStack.Front()->DestroyButtons(false);
  m_PageStack.Remove(m_PageStack.Head());
  if (m_PageStack.IsEmpty()) {
    if (m_pLauncher) m_pLauncher->DestroyLauncherWindow();
  } else {
    m_PageStack.Front()->CreateButtons();
  }
  return 1;
}

PvxPage* PvxMain::GetCurrentPage() { return m_PageStack.Front(); }

int PvxMain::PlayWave(const char* name, int wait) {
  // Purging comes first, so a null name simply stops the current sound.
  clt_PlaySound(nullptr, CLT_SND_PURGE);
  if (name) {
    const CltString path = clt_JoinPath(g_Env()["DataDir"], CltString(name) + ".wav");
    clt_PlaySound(path.c_str(), CLT_SND_FILENAME | (wait ? CLT_SND_SYNC : CLT_SND_ASYNC));
  }
  return 1;
}

// Returns 0 when the work is done without a window. The version text takes precedence over the
// no-window option, and with that option the uninstall state still goes on to the window.
int PvxMain::PreCreateLauncher() {
  if (m_dwOptions & PVX_OPTION_VERSION) {
    ShowMessageBox(m_strVersionText, platform::MB_OK);
    return 0;
  }
  if (m_dwOptions & PVX_OPTION_NO_WINDOW) {
    if (m_dwState == PVX_STATE_INSTALLED) {
      RunProduct(0, 0);
      return 0;
    }
    if (m_dwState == PVX_STATE_NOT_INSTALLED) {
      RunInstaller();
      return 0;
    }
  }
  return 1;
}

// Each step relies on the ones before it, and a 0 from any of them ends the program with exit code
// 0 before the launcher's own Run is called.
std::uint32_t PvxMain::Run() {
  trace_main("Init started.\n");
  trace_main("PreIninitializeLauncher started.\n");
  if (!PreInitializeLauncher()) return 0;
  trace_main("DetermineLauncherState started.\n");
  if (!DetermineLauncherState()) return 0;
  trace_main("CheckMutex started.\n");
  if (!clt_QueryEnvFlag("DISABLEMUTEX", 4) && !CheckMutex()) return 0;
  trace_main("PreInitializePages started.\n");
  if (!PreInitializePages()) return 0;
  trace_main("PreCreateLauncher started.\n");
  if (!PreCreateLauncher()) return 0;
  trace_main("Running launcher...");
  return m_pLauncher ? m_pLauncher->Run() : 0;
}

// Needs a CltApp to exist already, which is why main calls pvx_ConstructStatics first. The
// switches must be stored before Run, whose first step reads the options from them.
int pvx_WinMain(const char* command_line) {
  if (!clt_Globals().m_pApp) return 0;
  clt_Trace("WinMain: Initializing CltWinApp\n");
  ParseCommandLine(command_line);
  clt_SetEnvValue("ModuleFileName", CltString(platform::program_path().c_str()), 1);
  clt_Trace("CltApp: ");
  clt_Trace("Running application...\n");
  return static_cast<int>(clt_Globals().m_pApp->Run());
}
