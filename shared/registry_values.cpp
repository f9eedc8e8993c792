#include "registry_values.h"

#include "unique_handle.h"

namespace kd::reg {
namespace {

UniqueHkey OpenForRead(const Value& value) {
  UniqueHkey key;
  if (::RegOpenKeyExW(value.root, value.subkey, 0, value.readAccess | value.view, key.put()) != ERROR_SUCCESS) {
    return UniqueHkey();
  }
  return key;
}

UniqueHkey CreateForWrite(const Value& value) {
  UniqueHkey key;
  if (::RegCreateKeyExW(value.root, value.subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | value.view,
                        nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
    return UniqueHkey();
  }
  return key;
}

bool SetValue(const Value& value, DWORD type, const void* data, DWORD size) {
  UniqueHkey key = CreateForWrite(value);
  return key && ::RegSetValueExW(key.get(), value.name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

}  // namespace

Value FlyoutValue(const wchar_t* windowsSchemeName) {
  return Value{HKEY_LOCAL_MACHINE, kFlyoutKey, windowsSchemeName};
}

std::optional<DWORD> ReadDword(const Value& value) {
  UniqueHkey key = OpenForRead(value);
  if (!key) return std::nullopt;
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof(data);
  if (::RegQueryValueExW(key.get(), value.name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof(data)) {
    return std::nullopt;
  }
  return data;
}

bool IsExactlyOne(const Value& value) {
  std::optional<DWORD> data = ReadDword(value);
  return data && *data == 1;
}

bool WriteDword(const Value& value, DWORD data) { return SetValue(value, REG_DWORD, &data, sizeof(data)); }

bool DeleteValue(const Value& value) {
  UniqueHkey key;
  if (::RegOpenKeyExW(value.root, value.subkey, 0, KEY_SET_VALUE | value.view, key.put()) != ERROR_SUCCESS) {
    return false;
  }
  return ::RegDeleteValueW(key.get(), value.name) == ERROR_SUCCESS;
}

std::optional<std::wstring> ReadString(const Value& value, DWORD maxBytes) {
  UniqueHkey key = OpenForRead(value);
  if (!key) return std::nullopt;
  // Room for a terminator the stored data may lack.
  std::vector<BYTE> buf(maxBytes + sizeof(wchar_t), 0);
  DWORD type = 0;
  DWORD size = maxBytes;
  if (::RegQueryValueExW(key.get(), value.name, nullptr, &type, buf.data(), &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return std::nullopt;
  }
  const wchar_t* text = reinterpret_cast<const wchar_t*>(buf.data());
  size_t chars = size / sizeof(wchar_t);
  while (chars > 0 && text[chars - 1] == L'\0') --chars;
  return std::wstring(text, chars);
}

bool WriteString(const Value& value, const std::wstring& data, DWORD type, Terminator terminator) {
  const size_t chars = data.size() + (terminator == Terminator::kInclude ? 1 : 0);
  return SetValue(value, type, data.c_str(), static_cast<DWORD>(chars * sizeof(wchar_t)));
}

std::optional<std::vector<BYTE>> ReadBinary(const Value& value, DWORD size) {
  UniqueHkey key = OpenForRead(value);
  if (!key) return std::nullopt;
  std::vector<BYTE> data(size);
  DWORD type = 0;
  DWORD read = size;
  if (::RegQueryValueExW(key.get(), value.name, nullptr, &type, data.data(), &read) != ERROR_SUCCESS ||
      type != REG_BINARY || read != size) {
    return std::nullopt;
  }
  return data;
}

bool WriteBinary(const Value& value, const std::vector<BYTE>& data) {
  return SetValue(value, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
}

bool Exists(const Value& value) {
  UniqueHkey key = OpenForRead(value);
  return key && ::RegQueryValueExW(key.get(), value.name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

}  // namespace kd::reg
