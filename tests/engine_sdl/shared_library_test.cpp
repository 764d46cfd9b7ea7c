// Libraries opened at run time: the fallback between names, and a clear error
// (never a null function called later) when a library or a function is missing.
#include <gtest/gtest.h>

#include "SharedLibrary.h"

namespace qe {
namespace {

TEST(SharedLibrary, FallsBackToTheNextNameAndBindsItsFunctions) {
  SharedLibrary lib({"libquibbly-no-such-library.so.0", "libSDL2_image-2.0.so.0"});
  int (*init)(int) = nullptr;
  lib.Bind(init, "IMG_Init");
  EXPECT_TRUE(lib.ok()) << lib.error();
  EXPECT_NE(init, nullptr);
}

TEST(SharedLibrary, MissingLibraryOrFunctionIsReportedNotOk) {
  SharedLibrary none({"libquibbly-no-such-library.so.0"});
  void (*fn)() = nullptr;
  none.Bind(fn, "IMG_Init");
  EXPECT_FALSE(none.ok());
  EXPECT_NE(none.error().find("libquibbly-no-such-library"), std::string::npos) << none.error();
  EXPECT_EQ(fn, nullptr);

  SharedLibrary lib({"libSDL2_image-2.0.so.0"});
  lib.Bind(fn, "IMG_NoSuchFunction");
  EXPECT_FALSE(lib.ok());
  EXPECT_NE(lib.error().find("IMG_NoSuchFunction"), std::string::npos) << lib.error();
}

}  // namespace
}  // namespace qe
