#include "SharedLibrary.h"

#include <dlfcn.h>

namespace qe {

SharedLibrary::SharedLibrary(std::initializer_list<const char*> names) {
  std::string tried;
  for (const char* name : names) {
    handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle_) return;
    tried += std::string(tried.empty() ? "" : "; ") + dlerror();
  }
  error_ = tried.empty() ? "no library name given" : tried;
}

// Left loaded on purpose: SDL, the libraries opened after it and their threads
// may still hold pointers into it while the process ends.
SharedLibrary::~SharedLibrary() = default;

void* SharedLibrary::Find(const char* name) {
  if (!handle_) return nullptr;
  void* fn = dlsym(handle_, name);
  if (!fn && error_.empty()) error_ = std::string("missing function ") + name;
  return fn;
}

}  // namespace qe
