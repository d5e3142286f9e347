#pragma once
// Managed state: one value per type, registered before the application runs
// and looked up by type from then on.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace quillmere::host {

// "ns::Type" for a type, as the compiler spells it.
template <class T>
constexpr std::string_view type_name() {
  std::string_view f = __PRETTY_FUNCTION__;  // "... [with T = ns::Type; ...]"
  const auto start = f.find("T = ") + 4;
  const auto end = f.find_first_of(";]", start);
  return f.substr(start, end - start);
}

class StateManager {
 public:
  // Registering a type twice is a fatal error of the program (message on
  // standard error, exit status 101).
  // The value is built in place (states hold mutexes, which do not move).
  template <class T, class... Args>
  void manage(Args&&... args) {
    if (states_.contains(std::type_index(typeid(T)))) already_managed(type_name<T>());
    states_.emplace(std::type_index(typeid(T)), std::make_shared<T>(std::forward<Args>(args)...));
  }

  // Looking up a type that was never registered is a fatal error too.
  template <class T>
  T& get() const {
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) not_managed(type_name<T>());
    return *static_cast<T*>(it->second.get());
  }

 private:
  [[noreturn]] static void already_managed(std::string_view type);
  [[noreturn]] static void not_managed(std::string_view type);
  std::map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace quillmere::host
