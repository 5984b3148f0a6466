// The product's launcher object, its seven pages in their registration order, and the
// program's static construction.
#include "launcher/tlx_launcher.h"

#include "launcher/clt_codecs.h"
#include "launcher/clt_env.h"
#include "launcher/clt_image_filter.h"
#include "launcher/clt_window.h"
#include "platform/input.h"
#include "platform/text_coverage.h"
#include "platform/true_colour_window.h"
#include "launcher/clt_path.h"
#include "launcher/clt_profile.h"
#include "launcher/clt_region_file.h"
#include "launcher/clt_trace.h"
#include "platform/files.h"
#include "platform/message_box.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>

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

// The buttons' place: centred across, from y 170 one every 65 pixels.
constexpr int BUTTON_TOP = 170, BUTTON_STEP = 65;

// The skinned window: the background picture with the current page's buttons over it,
// painted into a back buffer of 32-bit pixels that is copied to the window.
class Skin_Window final : public CltWindow {
 public:
  bool Open(const CltString& title) {
    if (!Load(m_Background, "product.bmp") || !Load(m_States[0], "unselect.tga") ||
        !Load(m_States[1], "pressed.tga") || !Load(m_States[2], "focused.tga") || !Load(m_TitleLooks[0], "active.tga") ||
        !Load(m_TitleLooks[1], "inactive.tga") || !Load(m_Close, "close.tga") || !Load(m_Minimise, "minimize.tga") ||
        !Load(m_Icon, "icon.tga"))
      return false;
    m_nWidth = m_Background.m_nWidth;
    m_nHeight = m_Background.m_nHeight;
    if (!m_Back.Create(*clt_BuiltInFormat(PF_BGRA32), m_nWidth, m_nHeight, 1)) return false;
    platform::Window_Desc desc;
    desc.class_name = "CltLauncherWindow";
    desc.title = title.c_str();
    desc.rect = {0, 0, m_nWidth, m_nHeight};
    desc.proc = [this](platform::Window w, std::uint32_t m, platform::Wparam wp, platform::Lparam lp) {
      return clt_WindowProc(this, w, m, wp, lp);
    };
    m_hWnd = platform::create_window(desc);
    if (!m_hWnd) return false;
    // A window no screen shows is of no use: the launcher then ends as it would without one.
    m_Place = {(platform::screen_width() - m_nWidth) / 2, (platform::screen_height() - m_nHeight) / 2};
    if (!platform::make_borderless_at(m_hWnd, m_Place.x, m_Place.y)) {
      platform::destroy_window(m_hWnd);
      return false;
    }
    platform::show_window(m_hWnd, platform::Show::show_normal);
    // The outline when its file is sound; a rectangular window otherwise.
    if (const auto rects = clt_ReadRegionFile(CLSID_CltFileStream, clt_JoinPath(g_Env()["DataDir"], "product.rgn").c_str())) {
      std::vector<platform::Rect> shape;
      for (const CltRect& r : *rects) shape.push_back({r.left, r.top, r.right, r.bottom});
      if (!platform::shape_window(m_hWnd, shape)) clt_Trace("Launcher window: the display cannot shape it\n");
    } else {
      clt_Trace("Launcher window: no sound outline in product.rgn, the window stays rectangular\n");
    }
    platform::set_focus(m_hWnd);
    platform::invalidate_rect(m_hWnd, nullptr, false);
    return true;
  }

  platform::Lresult HandleMessage(std::uint32_t message, platform::Wparam wparam, platform::Lparam lparam) override {
    const int x = static_cast<std::int16_t>(platform::low_word(static_cast<std::uintptr_t>(lparam)));
    const int y = static_cast<std::int16_t>(platform::high_word(static_cast<std::uintptr_t>(lparam)));
    switch (message) {
      case platform::WM_PAINT: {
        const platform::Paint_Info info = platform::begin_paint(m_hWnd);
        Compose();
        platform::copy_true_colour(m_hWnd, m_Back.FirstPixel(), m_nWidth, m_nHeight, m_Back.RowStep(),
                                   {0, 0, m_nWidth, m_nHeight});
        platform::end_paint(m_hWnd, info);
        return 0;
      }
      case platform::WM_ERASEBKGND: return 1;
      case platform::WM_ACTIVATE:
        m_bActive = platform::low_word(wparam) != platform::WA_INACTIVE;
        Redraw();
        return 0;
      case platform::WM_MOUSEMOVE: {
        if (m_bDragging) {
          // The window moves with the pointer, so the grabbed point stays under it.
          m_Place.x += x - m_Grab.x, m_Place.y += y - m_Grab.y;
          platform::make_borderless_at(m_hWnd, m_Place.x, m_Place.y);
          return 0;
        }
        const int hit = HitButton(x, y);
        if (hit >= 0 && hit != m_nFocus) SetFocusIndex(hit);
        return 0;
      }
      case platform::WM_LBUTTONDOWN:
      case platform::WM_LBUTTONDBLCLK:
        if (y >= 0 && y < TITLE_HEIGHT) {
          m_nTitlePress = x >= CLOSE_LEFT && x < CLOSE_LEFT + m_Close.m_nWidth         ? 1
                          : x >= MINIMISE_LEFT && x < MINIMISE_LEFT + m_Minimise.m_nWidth ? 2
                                                                                         : 0;
          if (m_nTitlePress == 0) m_bDragging = true, m_Grab = {x, y};
          platform::set_capture(m_hWnd);
          return 0;
        }
        m_nPressed = HitButton(x, y);
        if (m_nPressed >= 0) platform::set_capture(m_hWnd), Redraw();
        return 0;
      case platform::WM_LBUTTONUP: {
        if (m_bDragging || m_nTitlePress) {
          const int title_press = m_nTitlePress;
          m_bDragging = false, m_nTitlePress = 0;
          platform::release_capture();
          const bool on_title = y >= 0 && y < TITLE_HEIGHT;
          if (title_press == 1 && on_title && x >= CLOSE_LEFT && x < CLOSE_LEFT + m_Close.m_nWidth) Close();
          if (title_press == 2 && on_title && x >= MINIMISE_LEFT && x < MINIMISE_LEFT + m_Minimise.m_nWidth) {
            pvx_Main().PlayWave(nullptr, 0);
            platform::show_window(m_hWnd, platform::Show::minimize);
          }
          return 0;
        }
        const int pressed = m_nPressed;
        m_nPressed = -1;
        platform::release_capture();
        Redraw();
        if (pressed >= 0 && HitButton(x, y) == pressed) Press(pressed);
        return 0;
      }
      case platform::WM_KEYDOWN: {
        const int count = static_cast<int>(Buttons().size());
        if (wparam == static_cast<platform::Wparam>(platform::VK_TAB) && count > 0)
          SetFocusIndex(m_nFocus < 0 ? 0 : (m_nFocus + 1) % count);
        else if (wparam == static_cast<platform::Wparam>(platform::VK_RETURN) && m_nFocus >= 0 && m_nFocus < count)
          Press(m_nFocus);
        else if (wparam == static_cast<platform::Wparam>(platform::VK_ESCAPE) && count > 0)
          Press(count - 1);  // Escape acts as the last button
        return 0;
      }
      case platform::WM_SYSCOMMAND:
        // The window manager's close request always closes, with or without a page.
        if ((wparam & 0xFFF0) == platform::SC_CLOSE) {
          Close();
          return 0;
        }
        return CltWindow::HandleMessage(message, wparam, lparam);
      case platform::WM_CLOSE: Close(); return 0;
      case platform::WM_DESTROY: platform::post_quit_message(0); return 0;
      default: return CltWindow::HandleMessage(message, wparam, lparam);
    }
  }

  void Close() {
    while (pvx_Main().GetCurrentPage()) pvx_Main().Back();
    if (platform::is_window(m_hWnd)) platform::destroy_window(m_hWnd);
  }

 private:
  static bool Load(CltImage& image, const char* name) {
    const CltString path = clt_JoinPath(g_Env()["DataDir"], name);
    if (!clt_LoadImageFile(CLSID_CltFileStream, image, path.c_str()) || !image.Convert(*clt_BuiltInFormat(PF_BGRA32))) {
      clt_Trace("Launcher window: cannot read the skin picture %s\n", path.c_str());
      return false;
    }
    return true;
  }
  static PvxButtonPage* Page() { return dynamic_cast<PvxButtonPage*>(pvx_Main().GetCurrentPage()); }
  static std::vector<std::uint32_t> Buttons() {
    PvxButtonPage* page = Page();
    return page ? page->m_Shown : std::vector<std::uint32_t>{};
  }
  platform::Rect ButtonRect(int index) const {
    const int w = m_States[0].m_nWidth, h = m_States[0].m_nHeight;
    const int left = (m_nWidth - w) / 2, top = BUTTON_TOP + BUTTON_STEP * index;
    return {left, top, left + w, top + h};
  }
  int HitButton(int x, int y) const {
    const int count = static_cast<int>(Buttons().size());
    for (int i = 0; i < count; ++i) {
      const platform::Rect r = ButtonRect(i);
      if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return i;  // edges hit
    }
    return -1;
  }
  void SetFocusIndex(int index) {
    m_nFocus = index;
    pvx_Main().PlayWave("HOVER", 0);
    Redraw();
  }
  void Redraw() {
    if (platform::is_window(m_hWnd)) platform::invalidate_rect(m_hWnd, nullptr, false);
  }
  // The page may switch pages or close the window inside its own command: only the
  // number is kept across it.
  void Press(int index) {
    PvxButtonPage* page = Page();
    const std::vector<std::uint32_t> shown = Buttons();
    if (!page || index < 0 || index >= static_cast<int>(shown.size())) return;
    const std::uint32_t n = shown[static_cast<std::size_t>(index)];
    const int focus = m_nFocus;
    page->OnButton(n);
    if (!tlx_Launcher().m_bWindowOpen) {
      Close();
      return;
    }
    if (PvxButtonPage* now = Page(); now != page) {
      // A page coming back gets the focus it had when it was covered; a new one its first button.
      if (const auto kept = m_CoveredFocus.find(now); kept != m_CoveredFocus.end()) {
        m_nFocus = kept->second;
        m_CoveredFocus.erase(kept);
      } else {
        m_nFocus = 0;
        m_CoveredFocus[page] = focus;
      }
    }
    Redraw();
  }
  // The button's text as coverage: drawn white on black at twice the size, then reduced.
  const CltImage* TextMask(std::uint32_t text_number) {
    auto& mask = m_Masks[text_number];
    if (mask) return mask.get();
    mask = std::make_unique<CltImage>();
    const int w = m_States[0].m_nWidth - 20, h = m_States[0].m_nHeight - 20;
    CltImage big;
    if (!mask->Create(*clt_BuiltInFormat(PF_GREY8), w, h, 1) || !big.Create(*clt_BuiltInFormat(PF_GREY8), 2 * w, 2 * h, 1))
      return nullptr;
    platform::draw_text_coverage({big.FirstPixel(), 2 * w, 2 * h, big.RowStep()}, "DejaVuSans.ttf", 30,
                                 pvx_Main().GetText(text_number).c_str(), {0, 3, 2 * w, 2 * h + 3}, true);
    m_pFilter->Downsample(*mask, big, 0);
    return mask.get();
  }
  void Compose() {
    for (int y = 0; y < m_nHeight; ++y)
      std::memcpy(m_Back.PixelAddress(0, y), m_Background.PixelAddress(0, y), static_cast<std::size_t>(m_nWidth) * 4);
    const CltImage& look = m_TitleLooks[m_bActive ? 0 : 1];
    for (int y = 0; y < std::min(look.m_nHeight, m_nHeight); ++y)
      std::memcpy(m_Back.PixelAddress(0, y), look.PixelAddress(0, y),
                  static_cast<std::size_t>(std::min(look.m_nWidth, m_nWidth)) * 4);
    // The title buttons leave out their key colour, the pixel at (0, 1).
    for (auto [picture, left] : {std::pair<const CltImage*, int>{&m_Close, CLOSE_LEFT}, {&m_Minimise, MINIMISE_LEFT}}) {
      std::uint32_t key = 0;
      if (const std::uint8_t* k = picture->PixelAddress(0, 1)) key = k[0] | k[1] << 8 | k[2] << 16 | std::uint32_t{k[3]} << 24;
      m_pFilter->KeyedCopy(m_Back, left, 0, *picture, 0, 0, picture->m_nWidth, picture->m_nHeight, key);
    }
    m_pFilter->BlendImage(0, m_Back, m_Icon, 6, 7);
    // The title at (25, 6) in the title bar's colour (red 0x5A, green 0xB0, blue 0xAF).
    CltImage title;
    if (title.Create(*clt_BuiltInFormat(PF_GREY8), m_nWidth, 30, 1) &&
        platform::draw_text_coverage({title.FirstPixel(), m_nWidth, 30, title.RowStep()}, "DejaVuSans-Bold.ttf", 15,
                                     tlx_Launcher().m_strTitle.c_str(), {0, 0, m_nWidth, 30}, false))
      m_pFilter->BlendColour(0, m_Back, title, 25, 6, 0x5AB0AFu);
    PvxButtonPage* page = Page();
    const std::vector<std::uint32_t> shown = Buttons();
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
      // Normal, highlighted and pressed: their pictures and text colours.
      const int state = i == m_nPressed ? 1 : i == m_nFocus ? 2 : 0;
      static constexpr std::uint32_t COLOURS[3] = {0x53A4ADu, 0xFFFFFFu, 0xAAAAAAu};
      const platform::Rect r = ButtonRect(i);
      m_pFilter->BlendImage(0, m_Back, m_States[state], r.left, r.top);
      std::uint32_t colour = 0;
      m_pFilter->MixColour(0, 0, COLOURS[state], 255, colour);
      if (const CltImage* mask = TextMask(page->GetButtonTable()[shown[static_cast<std::size_t>(i)] - 1]))
        m_pFilter->BlendColour(0, m_Back, *mask, r.left + 11, r.top + 11, colour);
    }
  }

  static constexpr int TITLE_HEIGHT = 30, MINIMISE_LEFT = 450, CLOSE_LEFT = 470;
  CltImage m_Background, m_Back, m_Close, m_Minimise, m_Icon;
  std::array<CltImage, 2> m_TitleLooks;  // active, inactive
  bool m_bActive = true, m_bDragging = false;
  int m_nTitlePress = 0;  // 1 close, 2 minimise
  platform::Point m_Place, m_Grab;
  std::array<CltImage, 3> m_States;  // unselected, pressed, focused
  std::map<std::uint32_t, std::unique_ptr<CltImage>> m_Masks;  // by text number
  std::map<PvxButtonPage*, int> m_CoveredFocus;  // focus of the pages under the current one
  std::unique_ptr<CltImageFilter> m_pFilter = clt_CreateImageFilter();
  int m_nWidth = 0, m_nHeight = 0, m_nFocus = 0, m_nPressed = -1;
};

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
  Skin_Window window;
  if (!window.Open(g_Env()["ProductName"])) return 0;
  platform::Message msg;
  while (platform::get_message(msg)) {
    platform::translate_message(msg);
    platform::dispatch_message(msg);
  }
  m_bWindowOpen = false;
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
