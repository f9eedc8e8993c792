#include "display_modes.h"

#include <algorithm>
#include <cwchar>

#include "life_cycle.h"
#include "machine_profile.h"

namespace sim {
namespace {

constexpr wchar_t kSection[] = L"Display";

std::vector<DWORD> ParseNumbers(const std::wstring& text) {
  std::vector<DWORD> numbers;
  const wchar_t* p = text.c_str();
  while (*p) {
    wchar_t* end = nullptr;
    unsigned long n = std::wcstoul(p, &end, 10);
    if (end == p) {
      ++p;  // a separator
      continue;
    }
    numbers.push_back(static_cast<DWORD>(n));
    p = end;
  }
  return numbers;
}

DisplayMode ReadMode(const wchar_t* prefix, const DisplayMode& fallback) {
  const std::wstring p(prefix);
  DisplayMode m;
  m.width = ReadMachineDword(kSection, (p + L"Width").c_str(), fallback.width);
  m.height = ReadMachineDword(kSection, (p + L"Height").c_str(), fallback.height);
  m.bitsPerPel = ReadMachineDword(kSection, (p + L"BitsPerPel").c_str(), fallback.bitsPerPel);
  m.frequency = ReadMachineDword(kSection, (p + L"Frequency").c_str(), fallback.frequency);
  return m;
}

bool WriteMode(const wchar_t* prefix, const DisplayMode& m) {
  const std::wstring p(prefix);
  return WriteMachineDword(kSection, (p + L"Width").c_str(), m.width) &&
         WriteMachineDword(kSection, (p + L"Height").c_str(), m.height) &&
         WriteMachineDword(kSection, (p + L"BitsPerPel").c_str(), m.bitsPerPel) &&
         WriteMachineDword(kSection, (p + L"Frequency").c_str(), m.frequency);
}

bool RegistryModeStored() {
  return ReadMachineDword(kSection, L"RegistryWidth", 0) != 0;
}

// A new start runs in the stored mode; a dynamic change does not survive it.
void OnNewStart(LifeEvent event) {
  if (event != LifeEvent::kRestart && event != LifeEvent::kShutdown) return;
  if (RegistryModeStored()) WriteMode(L"", ReadMode(L"Registry", DisplayMode{}));
}

const bool g_registered = RegisterLifeEventHandler(OnNewStart);

}  // namespace

bool operator==(const DisplayMode& a, const DisplayMode& b) {
  return a.width == b.width && a.height == b.height && a.bitsPerPel == b.bitsPerPel && a.frequency == b.frequency;
}

DisplayMode ReadCurrentDisplayMode() {
  // A machine that was never reset still has a screen.
  return ReadMode(L"", DisplayMode{1024, 768, 32, 60});
}

DisplayMode ReadRegistryDisplayMode() { return ReadMode(L"Registry", ReadCurrentDisplayMode()); }

std::vector<DisplayMode> ReadDisplayModes() {
  const DisplayMode current = ReadCurrentDisplayMode();
  // A machine that lists no modes still offers the one it runs in.
  std::vector<DWORD> sizes = ParseNumbers(ReadMachineString(kSection, L"Resolutions", L""));
  if (sizes.size() < 2) sizes = {current.width, current.height};
  std::vector<DWORD> depths = ParseNumbers(ReadMachineString(kSection, L"ColorDepths", L""));
  if (depths.empty()) depths = {current.bitsPerPel};
  std::sort(depths.begin(), depths.end());
  std::vector<std::pair<DWORD, DWORD>> resolutions;
  for (size_t i = 0; i + 1 < sizes.size(); i += 2) resolutions.emplace_back(sizes[i], sizes[i + 1]);
  std::sort(resolutions.begin(), resolutions.end());
  std::vector<DisplayMode> modes;
  for (DWORD depth : depths) {
    for (const auto& r : resolutions) modes.push_back(DisplayMode{r.first, r.second, depth, current.frequency});
  }
  return modes;
}

bool IsDisplayModeSupported(const DisplayMode& mode) {
  const std::vector<DisplayMode> modes = ReadDisplayModes();
  return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

bool SetCurrentDisplayMode(const DisplayMode& mode) {
  // The mode of the next start is the one in force before the first
  // dynamic change.
  if (!RegistryModeStored() && !WriteMode(L"Registry", ReadCurrentDisplayMode())) return false;
  return WriteMode(L"", mode);
}

bool SetRegistryDisplayMode(const DisplayMode& mode) { return WriteMode(L"Registry", mode); }

std::wstring ReadDisplayAdapterName() { return ReadMachineString(kSection, L"Adapter", L"Standard VGA Graphics Adapter"); }

std::wstring ReadMonitorName() { return ReadMachineString(kSection, L"Monitor", L"Generic PnP Monitor"); }

}  // namespace sim
