#include "journal.h"

#include <cwchar>

#include "line_log.h"

namespace sim::journal {
namespace {

constexpr LineLog kLog{kJournalPath, L"VirtualNotebookJournal"};

}  // namespace

Details& Details::Add(const wchar_t* key, const std::wstring& value) {
  if (!m_text.empty()) m_text += L' ';
  m_text += key;
  m_text += L'=';
  m_text += EscapeField(value, true);
  return *this;
}

Details& Details::Add(const wchar_t* key, const wchar_t* value) { return Add(key, std::wstring(value ? value : L"")); }

Details& Details::Add(const wchar_t* key, long long value) { return Add(key, std::to_wstring(value)); }

Details& Details::AddHex(const wchar_t* key, unsigned long long value) {
  wchar_t buf[24];
  std::swprintf(buf, 24, L"0x%llx", value);
  return Add(key, std::wstring(buf));
}

std::wstring Entry::Get(const wchar_t* key) const {
  const std::wstring prefix = std::wstring(key) + L"=";
  size_t pos = 0;
  while (pos < details.size()) {
    size_t end = details.find(L' ', pos);
    if (end == std::wstring::npos) end = details.size();
    if (details.compare(pos, prefix.size(), prefix) == 0) {
      return UnescapeField(details.substr(pos + prefix.size(), end - pos - prefix.size()));
    }
    pos = end + 1;
  }
  return std::wstring();
}

bool Entry::Has(const wchar_t* key) const {
  const std::wstring prefix = std::wstring(key) + L"=";
  return details.compare(0, prefix.size(), prefix) == 0 || details.find(L" " + prefix) != std::wstring::npos;
}

bool ParseLine(const std::wstring& line, Entry* entry) {
  LineLog::Record record;
  if (!LineLog::Parse(line, &record)) return false;
  // The rest is component, event and details.
  const size_t first = record.rest.find(L'\t');
  if (first == std::wstring::npos) return false;
  const size_t second = record.rest.find(L'\t', first + 1);
  if (second == std::wstring::npos) return false;
  entry->time = record.time;
  entry->pid = record.pid;
  entry->process = record.process;
  entry->component = record.rest.substr(0, first);
  entry->event = record.rest.substr(first + 1, second - first - 1);
  entry->details = record.rest.substr(second + 1);
  return true;
}

void Append(const wchar_t* component, const wchar_t* event, const Details& details) {
  kLog.Append(std::wstring(component) + L"\t" + event + L"\t" + details.str());
}

Mark CurrentMark() { return kLog.CurrentMark(); }

std::vector<Entry> ReadAll() { return ReadSince(0); }

std::vector<Entry> ReadSince(Mark mark) {
  std::vector<Entry> entries;
  for (const LineLog::Record& record : kLog.ReadSince(mark)) {
    Entry e;
    if (ParseLine(record.time + L"\t" + std::to_wstring(record.pid) + L"\t" + record.process + L"\t" + record.rest,
                  &e)) {
      entries.push_back(std::move(e));
    }
  }
  return entries;
}

bool WaitFor(Mark mark, const std::function<bool(const Entry&)>& predicate, DWORD timeoutMs, Entry* found) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    for (const Entry& e : ReadSince(mark)) {
      if (predicate(e)) {
        if (found) *found = e;
        return true;
      }
    }
    if (::GetTickCount64() >= deadline) return false;
    ::Sleep(20);
  }
}

void Clear() { kLog.Clear(); }

}  // namespace sim::journal
