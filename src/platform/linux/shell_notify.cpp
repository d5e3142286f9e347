// Linux desktops have no such notice in the process. The function is looked
// up by its Windows name among the process's own symbols, so a host that
// provides one (a test, a compatibility layer) is told, and everyone else
// skips the notice, as Windows does when shell32 lacks it.
#include "platform/shell_notify.h"

#include <dlfcn.h>

namespace quillmere::platform {
namespace {

using ShellChangeNotify = void (*)(long event_id, unsigned flags, const void* item1,
                                   const void* item2);
constexpr long kAssociationChanged = 0x08000000;  // SHCNE_ASSOCCHANGED

}  // namespace

void announce_association_change() {
  void* symbol = ::dlsym(RTLD_DEFAULT, "SHChangeNotify");
  if (!symbol) return;
  reinterpret_cast<ShellChangeNotify>(symbol)(kAssociationChanged, 0, nullptr, nullptr);
}

}  // namespace quillmere::platform
