// Looked up at run time rather than linked, so a system without the function
// still registers; the module is never freed, the process keeps it anyway.
#include "platform/shell_notify.h"

#include <windows.h>

namespace quillmere::platform {
namespace {

using ShellChangeNotify = void(WINAPI*)(LONG event_id, UINT flags, LPCVOID item1, LPCVOID item2);
constexpr LONG kAssociationChanged = 0x08000000;  // SHCNE_ASSOCCHANGED
constexpr UINT kIdList = 0;                       // SHCNF_IDLIST, no flush

}  // namespace

void announce_association_change() {
  HMODULE shell = ::LoadLibraryA("shell32.dll");
  if (!shell) return;
  FARPROC found = ::GetProcAddress(shell, "SHChangeNotify");
  if (!found) return;
  reinterpret_cast<ShellChangeNotify>(reinterpret_cast<void*>(found))(kAssociationChanged, kIdList,
                                                                      nullptr, nullptr);
}

}  // namespace quillmere::platform
