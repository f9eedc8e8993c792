// Every language's texts are drawn with real glyphs and fit the controls
// that show them, measured with the fonts the programs use. Wine draws
// Arial, Tahoma and MS Shell Dlg with a wider face than Windows does, so a
// text that fits here fits on the notebook too.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "language_modules.h"

namespace {

using langtest::Text;

constexpr LANGID kEnglish = 0x0409;

class ScreenDc {
 public:
  ScreenDc() : m_dc(CreateCompatibleDC(nullptr)) {}
  ~ScreenDc() { DeleteDC(m_dc); }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC get() const { return m_dc; }

 private:
  HDC m_dc;
};

// A font selected into a DC for the object's life.
class SelectedFont {
 public:
  SelectedFont(HDC dc, const wchar_t* face, int points, bool bold)
      : m_dc(dc),
        m_font(CreateFontW(-MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL,
                           FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH, face)),
        m_old(SelectObject(dc, m_font.get())) {}
  ~SelectedFont() { SelectObject(m_dc, m_old); }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

 private:
  HDC m_dc;
  kd::UniqueGdiObject m_font;
  HGDIOBJ m_old;
};

int LineWidth(HDC dc, const std::wstring& text) {
  SIZE size = {};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// --- Glyphs -----------------------------------------------------------------

// The pixels one character leaves in Arial 9 on a small white bitmap.
class GlyphPicture {
 public:
  GlyphPicture() {
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kSize, -kSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    m_bitmap.reset(CreateDIBSection(m_dc.get(), &info, DIB_RGB_COLORS, &m_bits, nullptr, 0));
    m_old = SelectObject(m_dc.get(), m_bitmap.get());
  }
  ~GlyphPicture() { SelectObject(m_dc.get(), m_old); }
  GlyphPicture(const GlyphPicture&) = delete;
  GlyphPicture& operator=(const GlyphPicture&) = delete;

  std::vector<DWORD> Draw(wchar_t c) {
    SelectedFont font(m_dc.get(), L"Arial", 9, false);
    PatBlt(m_dc.get(), 0, 0, kSize, kSize, WHITENESS);
    TextOutW(m_dc.get(), 4, 4, &c, 1);
    GdiFlush();
    const DWORD* pixels = static_cast<const DWORD*>(m_bits);
    return std::vector<DWORD>(pixels, pixels + kSize * kSize);
  }

 private:
  static constexpr int kSize = 32;
  ScreenDc m_dc;
  kd::UniqueGdiObject m_bitmap;
  void* m_bits = nullptr;
  HGDIOBJ m_old = nullptr;
};

// A character no font of the machine has is drawn as the missing-glyph box;
// every character of every module must look different from it.
TEST(LanguageTexts, EveryCharacterIsDrawnWithARealGlyph) {
  GlyphPicture picture;
  const std::vector<DWORD> missing = picture.Draw(L'\xE000');
  for (const langtest::ModuleInfo& info : langtest::Modules()) {
    kd::UniqueHmodule module = langtest::LoadModule("sim", info.language);
    ASSERT_TRUE(module) << info.name;
    std::set<wchar_t> characters;
    for (const auto& entry : langtest::ReadStringTable(module.get()).texts) {
      for (wchar_t c : entry.second) {
        if (c > L' ') characters.insert(c);
      }
    }
    std::wstring boxes;
    for (wchar_t c : characters) {
      if (picture.Draw(c) == missing) boxes += c;
    }
    EXPECT_TRUE(boxes.empty()) << info.name << ": no glyph for " << boxes.size() << " characters";
  }
}

// --- Settings window ----------------------------------------------------------

// One text in the settings window: the string, the width it has and the font
// it is drawn with.
struct Place {
  UINT id;
  int width;
  const wchar_t* face;
  int points;
  bool bold;
  const char* where;
  // The label's own width is not fixed: it may take as much room as the
  // English text does.
  bool englishMayBeWider = false;
};

// Combo lists lose about 18 pixels to their drop-down button; the device
// list loses its check box and scroll bar.
const Place kPlaces[] = {
    {161, 220, L"Arial", 10, false, "page button"},
    {162, 220, L"Arial", 10, false, "page button"},
    {217, 220, L"Arial", 10, false, "advanced-settings button"},
    {253, 235, L"Arial", 9, true, "group title"},
    {176, 235, L"Arial", 9, true, "group title"},
    {178, 235, L"Arial", 9, true, "group title"},
    {238, 230, L"Arial", 9, false, "device list label"},
    {230, 170, L"Arial", 9, false, "Zenthra switch label"},
    {237, 230, L"Arial", 9, false, "downclock list label"},
    {163, 226, L"Arial", 9, false, "processor control label"},
    {164, 231, L"Arial", 9, false, "slider label"},
    {165, 231, L"Arial", 9, false, "slider label"},
    {175, 231, L"Arial", 9, false, "slider label"},
    {171, 120, L"Arial", 9, false, "time-out label", true},
    {172, 120, L"Arial", 9, false, "time-out label", true},
    {173, 120, L"Arial", 9, false, "time-out label", true},
    {174, 120, L"Arial", 9, false, "time-out label", true},
    {218, 120, L"Arial", 9, false, "custom row label", true},
    {219, 120, L"Arial", 9, false, "custom row label", true},
    {220, 120, L"Arial", 9, false, "custom row label", true},
    {221, 120, L"Arial", 9, false, "custom row label", true},
    {265, 120, L"Arial", 9, false, "custom row label", true},
    {179, 116, L"Arial", 10, false, "OK button"},
    {180, 116, L"Arial", 10, false, "Cancel button"},
    {181, 116, L"Arial", 10, false, "Save button"},
    {239, 105, L"Arial", 9, false, "Enable All button"},
    {252, 105, L"Arial", 9, false, "Disable All button"},
    {152, 208, L"Arial", 9, false, "processor control list"},
    {153, 208, L"Arial", 9, false, "processor control list"},
    {154, 208, L"Arial", 9, false, "processor control list"},
    {231, 208, L"Arial", 9, false, "overclock list"},
    {232, 208, L"Arial", 9, false, "overclock list"},
    {233, 208, L"Arial", 9, false, "overclock list"},
    {234, 208, L"Arial", 9, false, "downclock list"},
    {235, 208, L"Arial", 9, false, "downclock list"},
    {236, 208, L"Arial", 9, false, "downclock list"},
    {254, 208, L"Arial", 9, false, "step lists"},
    {159, 88, L"Arial", 9, false, "custom row list"},
    {160, 88, L"Arial", 9, false, "custom row list"},
};

// The settings program draws some labels smaller in some languages.
int PointsIn(const Place& place, LANGID language) {
  if (place.id == 176 && language == 0x040A) return 8;
  if (place.id == 174 && language == 0x0411) return 7;
  if (place.id == 218 && (language == 0x0411 || language == 0x0412)) return 7;
  if (place.id == 221 && language == 0x0412) return 7;
  return place.points;
}

int WidthIn(HDC dc, HMODULE module, const Place& place, LANGID language) {
  SelectedFont font(dc, place.face, PointsIn(place, language), place.bold);
  return LineWidth(dc, Text(module, place.id));
}

TEST(LanguageTexts, SettingsWindowTextsFitTheirControls) {
  ScreenDc dc;
  kd::UniqueHmodule english = langtest::LoadModule("sim", kEnglish);
  ASSERT_TRUE(english);
  for (const langtest::ModuleInfo& info : langtest::Modules()) {
    kd::UniqueHmodule module = langtest::LoadModule("sim", info.language);
    ASSERT_TRUE(module) << info.name;
    for (const Place& place : kPlaces) {
      int room = place.width;
      if (place.englishMayBeWider) room = std::max(room, WidthIn(dc.get(), english.get(), place, kEnglish));
      EXPECT_LE(WidthIn(dc.get(), module.get(), place, info.language), room)
          << info.name << ", string " << place.id << " in the " << place.where;
    }
    // Time-out lists, 106 pixels wide.
    for (UINT id = 131; id <= 146; ++id) {
      SelectedFont font(dc.get(), L"Arial", 9, false);
      EXPECT_LE(LineWidth(dc.get(), Text(module.get(), id)), 88) << info.name << ", string " << id;
    }
    // Device list, 221 pixels wide, in MS Sans Serif.
    for (UINT id = 240; id <= 251; ++id) {
      SelectedFont font(dc.get(), L"MS Sans Serif", 8, false);
      EXPECT_LE(LineWidth(dc.get(), Text(module.get(), id)), 184) << info.name << ", string " << id;
    }
  }
}

// The battery line is built from pieces in a label 400 pixels wide; its
// longest forms are these.
TEST(LanguageTexts, BatteryLineFitsItsLabel) {
  ScreenDc dc;
  SelectedFont font(dc.get(), L"Arial", 9, false);
  for (const langtest::ModuleInfo& info : langtest::Modules()) {
    kd::UniqueHmodule module = langtest::LoadModule("sim", info.language);
    ASSERT_TRUE(module) << info.name;
    HMODULE m = module.get();
    const std::wstring lines[] = {
        Text(m, 147) + L" (100%)",
        L"100% " + Text(m, 148),
        L"100% " + Text(m, 203),
        Text(m, 191),
        L"10 " + Text(m, 150) + L" 59 " + Text(m, 151) + L" (100%) " + Text(m, 149),
    };
    for (const std::wstring& line : lines) {
      EXPECT_LE(LineWidth(dc.get(), line), 400) << info.name;
    }
  }
}

// --- Agent dialogs --------------------------------------------------------------

// The confirmation dialogs' static text and check box, in dialog units of
// MS Shell Dlg 8, word-wrapped as a static control wraps.
class DialogMeasure {
 public:
  DialogMeasure() : m_font(m_dc.get(), L"MS Shell Dlg", 8, false) {
    TEXTMETRICW metrics = {};
    GetTextMetricsW(m_dc.get(), &metrics);
    m_baseY = metrics.tmHeight;
    const wchar_t alphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    m_baseX = (LineWidth(m_dc.get(), alphabet) / 26 + 1) / 2;
  }

  // True when the text, wrapped to the width, is no taller than the height.
  bool Fits(const std::wstring& text, int widthDlu, int heightDlu, int* neededDlu) {
    RECT rect = {0, 0, MulDiv(widthDlu, m_baseX, 4), 0};
    DrawTextW(m_dc.get(), text.c_str(), static_cast<int>(text.size()), &rect,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    *neededDlu = MulDiv(rect.bottom, 8, m_baseY);
    return rect.bottom <= MulDiv(heightDlu, m_baseY, 8);
  }

 private:
  ScreenDc m_dc;
  SelectedFont m_font;
  int m_baseX = 0;
  int m_baseY = 0;
};

TEST(LanguageTexts, ConfirmationDialogTextsFitTheirTemplates) {
  DialogMeasure measure;
  for (const langtest::ModuleInfo& info : langtest::Modules()) {
    SCOPED_TRACE(info.name);
    kd::UniqueHmodule module = langtest::LoadModule("sim", info.language);
    ASSERT_TRUE(module);
    HMODULE m = module.get();
    int needed = 0;
    // Switchable graphics (template 131): the mode's text, the warning and
    // the question, in a static 171 x 57.
    for (UINT id : {258u, 259u, 260u}) {
      const std::wstring text = Text(m, id) + L"\n" + Text(m, 261) + L"\n" + Text(m, 262);
      EXPECT_TRUE(measure.Fits(text, 171, 57, &needed)) << "string " << id << " needs " << needed;
    }
    // Zenthra and Quovi (template 132): one text in a static 171 x 43.
    for (UINT id : {256u, 264u, 266u, 267u, 268u, 269u}) {
      EXPECT_TRUE(measure.Fits(Text(m, id), 171, 43, &needed)) << "string " << id << " needs " << needed;
    }
    // The check box, 171 x 19 less its box.
    EXPECT_TRUE(measure.Fits(Text(m, 263), 157, 19, &needed)) << "string 263 needs " << needed;
  }
}

}  // namespace
