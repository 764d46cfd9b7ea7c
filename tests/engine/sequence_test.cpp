// Timed sequences: ordering of waits, nesting, cancellation by owner state and name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Scene.h"

using namespace qe;

namespace {

constexpr double kFrame = 1.0 / 60;

// The smallest component that can own sequences. It never touches log itself, so the owner tests
// may pass null.
struct Recorder : Component {
  std::vector<std::string>* log;
  explicit Recorder(std::vector<std::string>* l) : log(l) {}
  void Update() override {}
};

void RunFor(Scene& s, double seconds) {
  // Adding 0.5 rounds to the nearest whole frame: 0.49 s is 29.4 frames and runs 29.
  int frames = int(seconds / kFrame + 0.5);
  for (int i = 0; i < frames; ++i) s.Step(kFrame);
}

// The coroutine keeps these references across its waits, so log and scene must outlive it.
Sequence Timed(std::vector<std::string>& log, Scene& s) {
  log.push_back("start");
  co_await Wait(0.5);
  // Game time in sixtieths of a second: 0.5 s logs as 30, and 1.5 s as 90.
  log.push_back("half@" + std::to_string(int(s.clock().time() * 60 + 0.5)));
  co_await Wait(1.0);
  log.push_back("done@" + std::to_string(int(s.clock().time() * 60 + 0.5)));
}

// The tag is taken by value, so the coroutine holds its own copy across the wait.
Sequence Child(std::vector<std::string>& log, std::string tag) {
  log.push_back(tag + "-in");
  co_await Wait(0.25);
  log.push_back(tag + "-out");
}

Sequence Parent(std::vector<std::string>& log) {
  log.push_back("p-start");
  co_await Child(log, "a");
  co_await Child(log, "b");
  log.push_back("p-end");
}

// Has no end of its own, so a count that stands still proves it was stopped from outside. The
// first tick comes before the first wait.
Sequence Forever(int& ticks) {
  while (true) {
    ++ticks;
    co_await NextFrame();
  }
}

// The member order matters: node needs the scene, and owner needs both node and log.
struct Fixture : ::testing::Test {
  Scene scene;
  std::vector<std::string> log;
  Node* node = scene.root()->AddChild("owner");
  Recorder* owner = node->AddComponent<Recorder>(&log);
};

TEST_F(Fixture, WaitsResumeAtTheirGameTimeInOrder) {
  owner->StartSequence(Timed(log, scene));
  ASSERT_EQ(log, (std::vector<std::string>{"start"}));  // runs to its first wait at once
  RunFor(scene, 2.0);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "half@30", "done@90"}));
}

TEST_F(Fixture, TimeScaleStretchesWaits) {
  scene.clock().SetTimeScale(0.5);
  owner->StartSequence(Timed(log, scene));
  // At half speed the 0.5 s wait takes a full second of frames: still waiting after 0.9 s, past it
  // after 1.1 s.
  RunFor(scene, 0.9);
  EXPECT_EQ(log.size(), 1u);
  RunFor(scene, 0.2);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(Fixture, AwaitedSequencesRunToTheirEndBeforeTheCallerGoesOn) {
  owner->StartSequence(Parent(log));
  RunFor(scene, 1.0);
  EXPECT_EQ(log, (std::vector<std::string>{"p-start", "a-in", "a-out", "b-in", "b-out", "p-end"}));
}

TEST_F(Fixture, EndOfFrameResumesInTheSameFrameAfterTweens) {
  float seenValue = -1;
  float tweened = 0;
  // A tween of zero length reaches 1 in its first step, so a sequence resumed before the tweens
  // would still see 0.
  scene.tweens().Value(0, 1, 0.0f, [&](float v) { tweened = v; });
  // The lambda captures nothing and takes parameters instead: the closure dies at the end of this
  // statement, while parameters live on in the coroutine.
  owner->StartSequence([](float& seen, float& tw) -> Sequence {
    co_await EndOfFrame();
    seen = tw;
  }(seenValue, tweened));
  long before = scene.frame();
  scene.Step(kFrame);
  EXPECT_EQ(scene.frame(), before + 1);
  EXPECT_EQ(seenValue, 1.0f);
}

TEST_F(Fixture, WaitUntilChecksEachFrame) {
  bool flag = false;
  owner->StartSequence([](bool& f, std::vector<std::string>& l) -> Sequence {
    co_await WaitUntil([&f] { return f; });
    l.push_back("released");
  }(flag, log));
  RunFor(scene, 0.5);
  EXPECT_TRUE(log.empty());
  flag = true;
  scene.Step(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"released"}));
}

// How a sequence's owner ends it: each way must stop it for good.
struct OwnerCase {
  Scene scene;
  Node* parent = scene.root()->AddChild("parent");
  Node* node = parent->AddChild("owner");
  Recorder* owner = node->AddComponent<Recorder>(nullptr);
};

TEST(SequenceOwner, OwnerStateStopsSequences) {
  struct Case {
    const char* what;
    std::function<void(OwnerCase&)> stop;
    bool stops;
  };
  // The last two are counterexamples: stopping another name and disabling the component must leave
  // the sequence running.
  std::vector<Case> cases = {
      {"node deactivated", [](OwnerCase& f) { f.node->SetActive(false); }, true},
      {"parent deactivated", [](OwnerCase& f) { f.parent->SetActive(false); }, true},
      {"node destroyed", [](OwnerCase& f) { f.scene.Destroy(f.node); }, true},
      {"parent destroyed at once", [](OwnerCase& f) { f.scene.DestroyImmediate(f.parent); }, true},
      {"stop all", [](OwnerCase& f) { f.owner->StopAllSequences(); }, true},
      {"stop by name", [](OwnerCase& f) { f.owner->StopSequence("loop"); }, true},
      {"stop another name", [](OwnerCase& f) { f.owner->StopSequence("other"); }, false},
      {"component disabled", [](OwnerCase& f) { f.owner->SetEnabled(false); }, false},
  };
  for (auto& c : cases) {
    OwnerCase f;
    int ticks = 0;
    f.owner->StartSequence(Forever(ticks), "loop");
    RunFor(f.scene, 0.1);
    int before = ticks;
    c.stop(f);
    RunFor(f.scene, 0.2);
    if (c.stops) {
      // One more tick is tolerated for the frame in which the stop takes effect; the 12 frames run
      // here would otherwise add about 12.
      EXPECT_LE(ticks, before + 1) << c.what;
      EXPECT_EQ(f.scene.runningSequenceCount(), 0) << c.what;
    } else {
      EXPECT_GT(ticks, before + 5) << c.what;
    }
  }
}

TEST_F(Fixture, ASequenceCanStopItselfByName) {
  owner->StartSequence([](Recorder* o, std::vector<std::string>& l) -> Sequence {
    l.push_back("before");
    co_await NextFrame();
    // Stopping from inside must not destroy the coroutine while its own code is running, so the
    // line after the call is still logged.
    o->StopSequence("self");
    l.push_back("after-stop-call");  // runs to the next wait, then is gone
    co_await NextFrame();
    l.push_back("never");
  }(owner, log), "self");
  RunFor(scene, 0.2);
  EXPECT_EQ(log, (std::vector<std::string>{"before", "after-stop-call"}));
  EXPECT_EQ(scene.runningSequenceCount(), 0);
}

TEST_F(Fixture, InactiveOwnerCannotStartASequence) {
  node->SetActive(false);
  int ticks = 0;
  owner->StartSequence(Forever(ticks));
  RunFor(scene, 0.1);
  // Not even the part before the first wait may run, which would have made this 1.
  EXPECT_EQ(ticks, 0);
}

TEST_F(Fixture, InvokeRunsOnceAfterItsDelayAndCancels) {
  int a = 0, b = 0, r = 0;
  owner->Invoke("a", 0.5, [&] { ++a; });
  owner->Invoke("b", 0.5, [&] { ++b; });
  owner->InvokeRepeating("r", 0.1, 0.25, [&] { ++r; });
  owner->CancelInvoke("b");
  // 29 frames are 0.483 s, just short of the delay; the three frames after them reach 0.533 s.
  RunFor(scene, 0.49);
  EXPECT_EQ(a, 0);
  RunFor(scene, 0.05);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  RunFor(scene, 1.0);
  EXPECT_EQ(a, 1);
  // By now 92 frames have run, 1.533 s, so the seventh call at 1.6 s is still to come.
  EXPECT_EQ(r, 6);  // 0.1, 0.35, 0.6, 0.85, 1.1, 1.35
  // Without a name it cancels every pending call, the repeating one included.
  owner->CancelInvoke();
  RunFor(scene, 1.0);
  EXPECT_EQ(r, 6);
}

TEST_F(Fixture, ExceptionInASequenceReachesTheHandler) {
  std::string seen;
  scene.SetExceptionHandler([&](const std::string& what, const std::string&) { seen = what; });
  owner->StartSequence([]() -> Sequence {
    // Waiting first makes the exception rise inside a later scene step and not inside
    // StartSequence().
    co_await Wait(0.1);
    throw std::runtime_error("boom");
  }());
  RunFor(scene, 0.3);
  EXPECT_EQ(seen, "boom");
  EXPECT_EQ(scene.runningSequenceCount(), 0);
}

}  // namespace
