// A gadget as the Sidebar loads it: gadget.xml names the HTML page, and the
// page brings its controls (<object id classid>), its scripts (files and
// inline, in page order), its event scripts (<script for event>), its
// onload script and the elements a script or a click reaches by id, placed
// by the page's style sheet.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace sidebar {

struct PageObject {
  std::wstring id;
  CLSID clsid;
};

struct PageEventScript {
  std::wstring object;
  std::wstring event;
  std::wstring parameters;  // "controlCode" of "Refresh(controlCode)"
  std::wstring body;
};

struct PageElement {
  std::wstring id;
  std::wstring onclick;
  RECT rect = {};  // in the gadget, from the style's left and top and an image's size
};

struct GadgetPage {
  std::wstring folder;
  std::vector<PageObject> objects;
  std::vector<std::wstring> scripts;
  std::vector<PageEventScript> events;
  std::wstring onload;
  std::vector<PageElement> elements;
};

// False when the folder has no gadget.xml, its page cannot be read, or a
// control's class id is malformed.
bool LoadGadgetPage(const std::wstring& folder, GadgetPage* page);

}  // namespace sidebar
