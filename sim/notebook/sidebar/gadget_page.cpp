#include "gadget_page.h"

#include <objbase.h>

#include <cwchar>
#include <cwctype>

#include "unique_handle.h"

namespace sidebar {
namespace {

// A file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::wstring& path) {
  std::string bytes;
  kd::UniqueHandle file(
      ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return bytes;
  char buffer[4096];
  DWORD read = 0;
  while (::ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
  return bytes;
}

// A UTF-8 file as text; empty when it cannot be read.
std::wstring ReadText(const std::wstring& path) {
  std::string bytes = ReadBytes(path);
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  if (bytes.empty()) return L"";
  const int chars = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(chars), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], chars);
  return text;
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// One start tag: its lower-case name, its attributes and where it ends.
struct Tag {
  std::wstring name;
  std::vector<std::pair<std::wstring, std::wstring>> attributes;
  size_t end = 0;  // just after '>'

  std::wstring Get(const wchar_t* attribute) const {
    for (const auto& a : attributes) {
      if (a.first == attribute) return a.second;
    }
    return L"";
  }
};

// The next start tag at or after from; false at the end of the text.
bool NextTag(const std::wstring& text, size_t from, size_t* start, Tag* tag) {
  for (size_t at = text.find(L'<', from); at != std::wstring::npos; at = text.find(L'<', at + 1)) {
    if (at + 1 >= text.size() || !std::iswalpha(text[at + 1])) continue;
    size_t i = at + 1;
    tag->name.clear();
    tag->attributes.clear();
    while (i < text.size() && (std::iswalnum(text[i]) || text[i] == L':')) tag->name.push_back(text[i++]);
    tag->name = Lower(tag->name);
    for (;;) {
      while (i < text.size() && (std::iswspace(text[i]) || text[i] == L'/')) ++i;
      if (i >= text.size()) return false;
      if (text[i] == L'>') break;
      std::wstring name;
      while (i < text.size() && !std::iswspace(text[i]) && text[i] != L'=' && text[i] != L'>') name.push_back(text[i++]);
      std::wstring value;
      if (i < text.size() && text[i] == L'=') {
        ++i;
        const wchar_t quote = i < text.size() ? text[i] : L'\0';
        if (quote == L'"' || quote == L'\'') {
          const size_t close = text.find(quote, i + 1);
          if (close == std::wstring::npos) return false;
          value = text.substr(i + 1, close - i - 1);
          i = close + 1;
        } else {
          while (i < text.size() && !std::iswspace(text[i]) && text[i] != L'>') value.push_back(text[i++]);
        }
      }
      tag->attributes.emplace_back(Lower(name), value);
    }
    tag->end = i + 1;
    *start = at;
    return true;
  }
  return false;
}

// The text between a tag's end and its closing tag.
std::wstring Body(const std::wstring& text, const Tag& tag, size_t* after) {
  const std::wstring close = L"</" + tag.name;
  const size_t end = Lower(text).find(close, tag.end);
  *after = end == std::wstring::npos ? text.size() : end;
  return text.substr(tag.end, *after - tag.end);
}

// "#id { ... left: 56px; top: 54px; ... }" rules of a style sheet.
void PlaceFromStyle(const std::wstring& css, std::vector<PageElement>* elements) {
  for (PageElement& element : *elements) {
    const size_t rule = css.find(L"#" + element.id + L" ");
    const size_t open = rule == std::wstring::npos ? rule : css.find(L'{', rule);
    const size_t close = open == std::wstring::npos ? open : css.find(L'}', open);
    if (close == std::wstring::npos) continue;
    const std::wstring body = css.substr(open + 1, close - open - 1);
    auto pixels = [&](const wchar_t* property) -> LONG {
      size_t at = body.find(property);
      while (at != std::wstring::npos && at > 0 && body[at - 1] == L'-') at = body.find(property, at + 1);
      return at == std::wstring::npos ? 0 : std::wcstol(body.c_str() + body.find(L':', at) + 1, nullptr, 10);
    };
    const LONG left = pixels(L"left");
    const LONG top = pixels(L"top");
    OffsetRect(&element.rect, left, top);
  }
}

// A PNG's size from its header; 0 x 0 for anything else.
SIZE ImageSize(const std::wstring& path) {
  SIZE size = {0, 0};
  const std::string bytes = ReadBytes(path);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return size;
  const auto* header = reinterpret_cast<const unsigned char*>(bytes.data());
  size.cx = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
  size.cy = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
  return size;
}

}  // namespace

bool LoadGadgetPage(const std::wstring& folder, GadgetPage* page) {
  *page = GadgetPage();
  page->folder = folder;
  const std::wstring manifest = ReadText(folder + L"\\gadget.xml");
  size_t at = 0;
  Tag tag;
  std::wstring pageFile;
  while (NextTag(manifest, at, &at, &tag)) {
    if (tag.name == L"base" && !tag.Get(L"src").empty()) pageFile = tag.Get(L"src");
    at = tag.end;
  }
  const std::wstring html = pageFile.empty() ? L"" : ReadText(folder + L"\\" + pageFile);
  if (html.empty()) return false;

  std::wstring css;
  for (at = 0; NextTag(html, at, &at, &tag); at = tag.end) {
    if (tag.name == L"script") {
      size_t after = 0;
      const std::wstring body = Body(html, tag, &after);
      if (!tag.Get(L"src").empty()) {
        page->scripts.push_back(ReadText(folder + L"\\" + tag.Get(L"src")));
      } else if (!tag.Get(L"for").empty()) {
        const std::wstring event = tag.Get(L"event");
        const size_t paren = event.find(L'(');
        PageEventScript script{tag.Get(L"for"), event.substr(0, paren), L"", body};
        if (paren != std::wstring::npos) script.parameters = event.substr(paren + 1, event.find(L')') - paren - 1);
        page->events.push_back(script);
      } else {
        page->scripts.push_back(body);
      }
      tag.end = after;
    } else if (tag.name == L"style") {
      size_t after = 0;
      css += Body(html, tag, &after);
      tag.end = after;
    } else if (tag.name == L"link" && Lower(tag.Get(L"rel")) == L"stylesheet") {
      css += ReadText(folder + L"\\" + tag.Get(L"href"));
    } else if (tag.name == L"object") {
      std::wstring clsid = tag.Get(L"classid");
      if (Lower(clsid.substr(0, 6)) == L"clsid:") clsid = L"{" + clsid.substr(6) + L"}";
      PageObject object{tag.Get(L"id"), GUID_NULL};
      if (FAILED(::CLSIDFromString(clsid.c_str(), &object.clsid))) return false;
      page->objects.push_back(object);
    } else if (tag.name == L"body") {
      page->onload = tag.Get(L"onload");
    } else if (!tag.Get(L"id").empty()) {
      PageElement element{tag.Get(L"id"), tag.Get(L"onclick"), {}};
      if (tag.name == L"img") {
        const SIZE size = ImageSize(folder + L"\\" + tag.Get(L"src"));
        element.rect = {0, 0, size.cx, size.cy};
      }
      page->elements.push_back(element);
    }
  }
  PlaceFromStyle(css, &page->elements);
  return true;
}

}  // namespace sidebar
