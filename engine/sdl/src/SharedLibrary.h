#pragma once
// A shared library opened at run time (dlopen) instead of linked: a
// program that never needs it never pays for loading it and everything it
// brings. Functions are looked up by name into typed pointers.
#include <string>

namespace qe {

class SharedLibrary {
 public:
  // Opens the first of the names that loads; error() says why none did.
  explicit SharedLibrary(std::initializer_list<const char*> names);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool ok() const { return handle_ != nullptr && error_.empty(); }
  const std::string& error() const { return error_; }

  // Points `fn` at the library's function `name`; a missing one makes the
  // library not ok, naming the function.
  template <class F>
  void Bind(F& fn, const char* name) {
    fn = reinterpret_cast<F>(Find(name));
  }

 private:
  void* Find(const char* name);
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace qe
