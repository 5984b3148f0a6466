// The product's launcher object, its seven pages in their registration order, and the
// program's static construction.
#include "launcher/tlx_launcher.h"

#include "launcher/clt_env.h"
#include "launcher/clt_path.h"
#include "launcher/clt_profile.h"
#include "platform/files.h"
#include "platform/message_box.h"

#include <algorithm>

namespace {

// Text numbers of the titles and buttons.
constexpr std::uint32_t INSTALL_BUTTONS[] = {4096, 4098, 4099, 4100, 0};
constexpr std::uint32_t LAUNCH_BUTTONS[] = {4111, 4098, 4099, 4100, 0};
constexpr std::uint32_t HELP_BUTTONS[] = {4097, 4116, 4117, 4105, 0};
constexpr std::uint32_t ADDITIONAL_BUTTONS[] = {4102, 4118, 4105, 0};
constexpr std::uint32_t OPTIONS_BUTTONS[] = {4121, 4109, 4105, 0};

class Table_Page : public PvxButtonPage {
 public:
  Table_Page(const char* name, const char* variant, std::uint32_t title, const std::uint32_t* buttons)
      : m_pName(name), m_pVariant(variant), m_nTitle(title), m_pButtons(buttons) {
    pvx_Main().RegisterPage(this);
  }
  CltString GetName() override { return CltString(m_pName); }
  CltString GetVariant() override { return CltString(m_pVariant); }
  const std::uint32_t* GetButtonTable() override { return m_pButtons; }
  void OnButtonsCreated() override { tlx_Launcher().SetTitle(m_pMain->GetText(m_nTitle)); }

 private:
  const char* m_pName;
  const char* m_pVariant;
  std::uint32_t m_nTitle;
  const std::uint32_t* m_pButtons;
};

class Install_Page final : public Table_Page {
 public:
  Install_Page() : Table_Page("INSTALL", "", 4096, INSTALL_BUTTONS) {}
  void OnButton(std::uint32_t n) override {
    switch (n & 0xFFFF) {
      case 1:
        m_pMain->PlayWave("CLICK", 1);
        if (m_pMain->RunInstaller()) m_pMain->Back();
        break;
      case 2: m_pMain->PlayWave("CLICK", 0), m_pMain->ShowPage("HELP"); break;
      case 3: m_pMain->PlayWave("CLICK", 0), m_pMain->ShowPage("OPTIONS"); break;
      case 4: m_pMain->PlayWave("BACK", 1), m_pMain->Back(); break;
      default: break;
    }
  }
};

class Launch_Page final : public Table_Page {
 public:
  explicit Launch_Page(const char* variant) : Table_Page("LAUNCH", variant, 4111, LAUNCH_BUTTONS) {}
  void OnButton(std::uint32_t n) override {
    switch (n & 0xFFFF) {
      case 1: Start(); break;
      case 2: m_pMain->PlayWave("CLICK", 0), m_pMain->ShowPage("HELP"); break;
      case 3: m_pMain->PlayWave("CLICK", 0), m_pMain->ShowPage("OPTIONS"); break;
      case 4: m_pMain->PlayWave("BACK", 1), m_pMain->Back(); break;
      default: break;
    }
  }

 private:
  void Start() {
    if (GetVariant().empty()) {
      const CltString ini = clt_JoinPath(g_Env()["DataDir"], "\\setup.ini");
      const auto app_type = clt_ReadProfileString(ini, "Startup", "AppType");
      if (app_type && *app_type == "Demo" && !DemoDirectXCheck()) {
        platform::message_box(platform::Window{}, m_pMain->GetText(20500).c_str(), m_pMain->GetText(65280).c_str(),
                              platform::MB_OK);
        return;
      }
    }
    m_pMain->PlayWave("START", 1);
    if (m_pMain->RunProduct(0, 0)) m_pMain->Back();
  }
  // The setup library loaded afresh for this one question.
  static bool DemoDirectXCheck() {
    CltString library;
    platform::Dynamic_Library dll;
    CltString name;
    const auto setup_dll = clt_ReadProfileString(g_Env()["IniPath"], "Files", "SetupDll");
    if (!setup_dll || !dll.open(clt_JoinPath(g_Env()["DataDir"], setup_dll->c_str()).c_str())) return false;
    if (auto startup = reinterpret_cast<PvxStartupFunction>(dll.symbol("QorSetup_Startup"))) startup(g_Env()["DataDir"]);
    auto check = reinterpret_cast<PvxCheckDirectXFunction>(dll.symbol("QorSetup_CheckDirectX"));
    const bool ready = check && check() == 1;
    if (auto shutdown = reinterpret_cast<PvxShutdownFunction>(dll.symbol("QorSetup_Shutdown"))) shutdown();
    return ready;
  }
};

class Help_Page final : public Table_Page {
 public:
  Help_Page() : Table_Page("HELP", "", 4098, HELP_BUTTONS) {}
  void OnButton(std::uint32_t n) override {
    switch (n & 0xFFFF) {
      case 1:
        m_pMain->PlayWave("CLICK", 1);
        // The window is hidden while the system check runs, and the launcher waits for it.
        tlx_Launcher().m_bWindowHidden = true;
        m_pMain->RunSysCheck();
        tlx_Launcher().m_bWindowHidden = false;
        break;
      case 2: m_pMain->PlayWave("CLICK", 1), m_pMain->RunDoc("README"); break;
      case 3: m_pMain->PlayWave("CLICK", 1), m_pMain->RunDoc("TSGUIDE"); break;
      case 4: m_pMain->PlayWave("BACK", 1), m_pMain->Back(); break;
      default: break;
    }
  }
};

class Additional_Page final : public Table_Page {
 public:
  explicit Additional_Page(const char* variant) : Table_Page("ADDITIONAL", variant, 4121, ADDITIONAL_BUTTONS) {}
  void OnButton(std::uint32_t n) override {
    switch (n & 0xFFFF) {
      case 1: m_pMain->PlayWave("CLICK", 1), m_pMain->RunUrl("HOMEPAGE"); break;
      case 2: m_pMain->PlayWave("CLICK", 1), m_pMain->RunDoc("LICENSE"); break;
      case 3: m_pMain->PlayWave("BACK", 1), m_pMain->Back(); break;
      default: break;
    }
  }
};

class Options_Page final : public Table_Page {
 public:
  Options_Page() : Table_Page("OPTIONS", "", 4099, OPTIONS_BUTTONS) {}
  std::uint32_t Prepare() override {
    if (m_pMain->m_dwState == PVX_STATE_NOT_INSTALLED) HideButton(2);
    return 1;
  }
  void OnButton(std::uint32_t n) override {
    switch (n & 0xFFFF) {
      case 1: m_pMain->PlayWave("CLICK", 1), m_pMain->ShowPage("ADDITIONAL"); break;
      case 2:
        m_pMain->PlayWave("CLICK", 1);
        if (platform::message_box(platform::Window{}, m_pMain->GetText(28690).c_str(), m_pMain->GetText(4099).c_str(),
                                  platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) !=
            platform::IDNO)
          m_pMain->Uninstall(1);
        break;
      case 3: m_pMain->PlayWave("BACK", 1), m_pMain->Back(); break;
      default: break;
    }
  }
};

// The pages in their one order of construction, which the selection and the version text
// depend on.
void construct_pages() {
  static Install_Page install;
  static Launch_Page launch("");
  static Launch_Page launch_int("INT");
  static Help_Page help;
  static Additional_Page additional("");
  static Additional_Page additional_int("INT");
  static Options_Page options;
}

}  // namespace

std::uint32_t PvxButtonPage::CreateButtons() {
  m_Shown.clear();
  const std::uint32_t* table = GetButtonTable();
  for (std::uint32_t n = 1; table[n - 1] != 0; ++n)
    if (std::find(m_Hidden.begin(), m_Hidden.end(), n) == m_Hidden.end()) m_Shown.push_back(n);
  m_bCurrent = true;
  OnButtonsCreated();
  return 1;
}

std::uint32_t PvxButtonPage::DestroyButtons(bool remember) {
  (void)remember;
  m_Shown.clear();
  m_bCurrent = false;
  return 1;
}

void PvxButtonPage::HideButton(std::uint32_t n) { m_Hidden.push_back(n); }

CTlxLauncher& tlx_Launcher() {
  static CTlxLauncher* launcher = [] {
    auto* made = new CTlxLauncher;  // lives to the end, as the static object it stands for
    pvx_Main().RegisterLauncher(made);
    return made;
  }();
  return *launcher;
}

std::uint32_t CTlxLauncher::OnStartProduct(std::uint32_t context, CltString& parameters, CltString& directory) {
  (void)context;
  (void)parameters;
  directory = clt_JoinPath(g_Env()["LauncherDir"], "\\Game");
  platform::set_current_directory(g_Env()["SourceDir"].c_str());
  if (m_pMain->CheckDirectSound()) return 1;
  return platform::message_box(platform::Window{}, m_pMain->GetText(20499).c_str(), m_pMain->GetText(65280).c_str(),
                               platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) !=
         platform::IDNO;
}

std::uint32_t CTlxLauncher::Run() {
  // The first page by the state; in state 3 there is none of that name.
  m_bWindowOpen = true;
  const char* first = m_pMain->m_dwState == PVX_STATE_INSTALLED       ? "LAUNCH"
                      : m_pMain->m_dwState == PVX_STATE_NOT_INSTALLED ? "INSTALL"
                                                                      : "UNINSTALL";
  m_pMain->ShowPage(first);
  return 0;
}

std::uint32_t CTlxLauncher::DestroyLauncherWindow() {
  m_bWindowOpen = false;
  return 1;
}

void CTlxLauncher::AppendVersionInfo(CltString& text) {
  AppendVersionLine(text, "CTlxLauncher", "$Version: 0 $", "$Revision: 14 $", "$Modtime: 9/25/01 1:23p $");
}

std::uint32_t CTlxLauncher::GetBuildNumber() {
  return static_cast<std::uint32_t>(std::atoi(CltString("$Build: 3 $").KeywordValue().c_str()));
}

void pvx_ConstructStatics() {
  tlx_Launcher();
  construct_pages();
  clt_Globals();
  pvx_Main();
  g_Env();
  static CltDebugSink debug_sink;
}
