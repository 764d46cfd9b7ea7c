// GetComponent finds a final component class by its kind (a pointer compare)
// and any other by a cast: both find the component that is there, and only it.
#include <gtest/gtest.h>

#include "engine/Component.h"
#include "engine/Node.h"

using namespace qe;

namespace {

struct Plain : Cloneable<Plain> {};
struct Leaf final : Cloneable<Leaf> {};
struct Other final : Cloneable<Other> {};
struct Middle : Cloneable<Middle> {};
// Final, but what it inherits names Middle as its class: found by a cast.
struct Under final : Middle {};

}  // namespace

TEST(ComponentLookup, FinalClassesAndOthersAreFoundExactly) {
  Node node{"node"};
  auto* plain = node.AddComponent<Plain>();
  auto* under = node.AddComponent<Under>();
  auto* leaf = node.AddComponent<Leaf>();
  EXPECT_EQ(node.GetComponent<Leaf>(), leaf);
  EXPECT_EQ(node.GetComponent<Other>(), nullptr);
  EXPECT_EQ(node.GetComponent<Under>(), under);
  EXPECT_EQ(node.GetComponent<Middle>(), under);
  EXPECT_EQ(node.GetComponent<Plain>(), plain);
  EXPECT_EQ(node.GetComponent<Component>(), plain);
}
