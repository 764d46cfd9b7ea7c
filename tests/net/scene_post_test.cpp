// Scene::Post: tasks from other threads run on the frame thread at the start
// of the next step, in order; a task's own posts wait a frame; a poster that
// outlives its scene drops its tasks.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/Scene.h"

TEST(ScenePost, TasksRunAtTheNextStepOnTheFrameThread) {
  qe::Scene scene;
  std::vector<int> ran;
  std::vector<std::thread::id> on;
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < 250; ++i) scene.Post([&, t, i] {
        ran.push_back(t * 1000 + i);
        on.push_back(std::this_thread::get_id());
      });
    });
  for (auto& p : posters) p.join();
  EXPECT_TRUE(ran.empty());
  scene.Step(1.0 / 60);
  ASSERT_EQ(ran.size(), 1000u);
  for (auto id : on) EXPECT_EQ(id, std::this_thread::get_id());
  // Each thread's tasks keep their order.
  std::vector<int> last(4, -1);
  for (int v : ran) {
    EXPECT_GT(v % 1000, last[v / 1000]);
    last[v / 1000] = v % 1000;
  }
}

TEST(ScenePost, PostsFromATaskWaitAFrameAndThrowsAreContained) {
  qe::Scene scene;
  std::vector<std::string> where;
  scene.SetExceptionHandler([&](const std::string&, const std::string& w) { where.push_back(w); });
  int second = 0;
  scene.Post([&] { scene.Post([&] { ++second; }); });
  scene.Post([] { throw std::runtime_error("boom"); });
  scene.Step(1.0 / 60);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(where, std::vector<std::string>{"net"});
  scene.Step(1.0 / 60);
  EXPECT_EQ(second, 1);
}

TEST(ScenePost, APosterOutlivingItsSceneDropsTasks) {
  std::function<void(std::function<void()>)> poster;
  bool ran = false;
  {
    qe::Scene scene;
    poster = scene.Poster();
    poster([&] { ran = true; });
  }
  poster([&] { ran = true; });
  EXPECT_FALSE(ran);
}
