// Every program and library the suite builds into the sim image takes the functions the
// simulated platform replaces from simplatform.dll, never from Windows' DLLs:
// a link line that puts a Windows import library first silently binds the
// real (Wine) function instead.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "process_helpers.h"
#include "unique_handle.h"

namespace {

// Maps a PE file's image without running or resolving anything.
class MappedImage {
 public:
  explicit MappedImage(const std::wstring& path) {
    kd::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return;
    m_mapping.reset(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY | SEC_IMAGE, 0, 0, nullptr));
    if (!m_mapping) return;
    m_base = static_cast<const BYTE*>(MapViewOfFile(m_mapping.get(), FILE_MAP_READ, 0, 0, 0));
  }
  ~MappedImage() {
    if (m_base) UnmapViewOfFile(m_base);
  }
  MappedImage(const MappedImage&) = delete;
  MappedImage& operator=(const MappedImage&) = delete;

  bool valid() const { return m_base != nullptr; }
  const IMAGE_DATA_DIRECTORY& Directory(int index) const {
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(m_base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(m_base + dos->e_lfanew);
    return nt->OptionalHeader.DataDirectory[index];
  }
  template <typename T>
  const T* At(DWORD rva) const {
    return reinterpret_cast<const T*>(m_base + rva);
  }

 private:
  kd::UniqueHandle m_mapping;
  const BYTE* m_base = nullptr;
};

std::set<std::string> ExportedNames(const MappedImage& image) {
  std::set<std::string> names;
  const IMAGE_DATA_DIRECTORY& dir = image.Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
  if (dir.VirtualAddress == 0) return names;
  auto* exports = image.At<IMAGE_EXPORT_DIRECTORY>(dir.VirtualAddress);
  auto* nameRvas = image.At<DWORD>(exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) names.insert(image.At<char>(nameRvas[i]));
  return names;
}

struct Import {
  std::string dll;
  std::string function;
};

std::vector<Import> ImportedByName(const MappedImage& image) {
  std::vector<Import> imports;
  const IMAGE_DATA_DIRECTORY& dir = image.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
  if (dir.VirtualAddress == 0) return imports;
  for (auto* d = image.At<IMAGE_IMPORT_DESCRIPTOR>(dir.VirtualAddress); d->Name != 0; ++d) {
    const std::string dll = image.At<char>(d->Name);
    DWORD thunks = d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk;
    for (auto* t = image.At<IMAGE_THUNK_DATA64>(thunks); t->u1.AddressOfData != 0; ++t) {
      if (IMAGE_SNAP_BY_ORDINAL64(t->u1.Ordinal)) continue;
      auto* byName = image.At<IMAGE_IMPORT_BY_NAME>(static_cast<DWORD>(t->u1.AddressOfData));
      imports.push_back({dll, reinterpret_cast<const char*>(byName->Name)});
    }
  }
  return imports;
}

// The files kd_add_deliverable put into the sim image, ';'-separated.
std::vector<std::wstring> SimImageFiles() {
  std::vector<std::wstring> files;
  const std::string list = KD_SIM_IMAGE_FILES;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) {
      files.push_back(testsupport::BuildDirectory() + L"\\sim\\" + std::wstring(list.begin() + start, list.begin() + end));
    }
    start = end + 1;
  }
  return files;
}

TEST(SimImage, ReplacedFunctionsAreTakenFromThePlatformSeam) {
  MappedImage platform(testsupport::BuildDirectory() + L"\\sim\\simplatform.dll");
  ASSERT_TRUE(platform.valid());
  const std::set<std::string> replaced = ExportedNames(platform);
  ASSERT_FALSE(replaced.empty());

  const std::vector<std::wstring> files = SimImageFiles();
  ASSERT_FALSE(files.empty());
  for (const std::wstring& file : files) {
    MappedImage image(file);
    ASSERT_TRUE(image.valid()) << std::string(file.begin(), file.end());
    for (const Import& import : ImportedByName(image)) {
      if (_stricmp(import.dll.c_str(), "simplatform.dll") == 0) continue;
      EXPECT_EQ(replaced.count(import.function), 0u)
          << std::string(file.begin(), file.end()) << " takes " << import.function << " from " << import.dll;
    }
  }
}

}  // namespace
