// A frame's Start and Update reach only components whose node is still active
// in the hierarchy when their turn comes: one that an earlier component of the
// same frame switched off, or moved under a switched-off node, is skipped.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Component.h"
#include "engine/Scene.h"

using namespace qe;

namespace {

constexpr double kFrame = 1.0 / 60;

// Counts its Start and Update calls.
struct Counter : Component {
  int starts = 0, updates = 0;
  void Start() override { ++starts; }
  void Update() override { ++updates; }
};

// Runs `act` from its Start or its Update, once.
struct Actor : Component {
  bool inStart = false;
  std::function<void()> act;
  void Start() override {
    if (inStart) Fire();
  }
  void Update() override {
    if (!inStart) Fire();
  }
  void Fire() {
    if (act) std::exchange(act, nullptr)();
  }
};

// The actor's node comes first in scene order; the counter's node sits under
// `parent`, after it. `shelf` is switched off.
struct Tree {
  Scene scene;
  Node* actorNode = scene.root()->AddChild("actor");
  Node* parent = scene.root()->AddChild("parent");
  Node* target = parent->AddChild("target");
  Node* shelf = scene.root()->AddChild("shelf");
  Actor* actor = actorNode->AddComponent<Actor>();
  Counter* counter = nullptr;
  Tree() { shelf->SetActive(false); }
};

struct Case {
  const char* what;
  bool inStart;    // the actor acts from its Start (the counter not started yet)
  void (*act)(Tree&);
  bool reached;  // the counter's Start (inStart) or Update runs in that frame
};

}  // namespace

TEST(UpdateOrder, ANodeSwitchedOffEarlierInTheFrameIsSkipped) {
  const Case cases[] = {
      {"nothing changes", false, [](Tree&) {}, true},
      {"its node switched off", false, [](Tree& t) { t.target->SetActive(false); }, false},
      {"its parent switched off", false, [](Tree& t) { t.parent->SetActive(false); }, false},
      {"moved under a switched-off node", false, [](Tree& t) { t.target->SetParent(t.shelf); }, false},
      {"another node switched off", false, [](Tree& t) { t.actorNode->AddChild("x")->SetActive(false); }, true},
      {"its node switched off before it starts", true, [](Tree& t) { t.target->SetActive(false); }, false},
      {"moved under a switched-off node before it starts", true, [](Tree& t) { t.target->SetParent(t.shelf); },
       false},
      {"nothing changes before it starts", true, [](Tree&) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tree t;
    t.actor->inStart = c.inStart;
    if (!c.inStart) {
      t.counter = t.target->AddComponent<Counter>();
      t.scene.Step(kFrame);  // both started and updated once
      ASSERT_EQ(t.counter->updates, 1);
    }
    t.actor->act = [&t, act = c.act] { act(t); };
    if (c.inStart) t.counter = t.target->AddComponent<Counter>();
    t.scene.Step(kFrame);
    if (c.inStart)
      EXPECT_EQ(t.counter->starts, c.reached ? 1 : 0);
    else
      EXPECT_EQ(t.counter->updates, c.reached ? 2 : 1);
  }
}
