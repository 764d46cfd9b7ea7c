// Global::Clear empties a display node at once, in a scene and outside one.
#include <gtest/gtest.h>

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "progress/Global.h"

namespace {

// Checks that emptying a node destroys its whole subtree before the call returns and gives the
// same node back. Probe components write their node's name to a vector owned by the test when they
// are destroyed, so its contents show both that destruction has happened and in which order.
struct Probe : qe::Component {
  explicit Probe(std::vector<std::string>* log) : log(log) {}
  void OnDestroy() override { log->push_back(node()->name()); }
  std::vector<std::string>* log;
};

TEST(GlobalClear, DestroysChildrenNowFirstToLast) {
  qe::Scene scene;
  std::vector<std::string> destroyed;
  qe::Node* row = scene.root()->AddChild("answers");
  for (const char* name : {"a", "b", "c"}) row->AddChild(name)->AddComponent<Probe>(&destroyed);
  // This grandchild carries no probe, so the expected list stays at three names.
  row->child(1)->AddChild("inner");

  EXPECT_EQ(Global::Clear(row), row);
  EXPECT_EQ(row->childCount(), 0);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(scene.Find("b", true), nullptr);
}

TEST(GlobalClear, WorksOutsideAScene) {
  qe::Node row("options");
  row.AddChild("x")->AddChild("y");
  row.AddChild("z");
  EXPECT_EQ(Global::Clear(&row), &row);
  EXPECT_EQ(row.childCount(), 0);
  EXPECT_EQ(Global::Clear(nullptr), nullptr);
}

}  // namespace
