#pragma once
// A fixture with the real game scene on a fresh settings store, stepped by the
// headless runner: frames, waits, taps and the back key.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/headless/HeadlessRunner.h"

class PopupScene : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Frame();
  void Wait(double seconds);
  void BackKey();
  // A pointer release (the end of a tap) at a spot of the canvas with no button.
  void TapRelease();
  int BackStack() const;
  // Writes a screenshot when QUIBBLY_SHOTS names a folder (for looking at the popups).
  void Shot(const std::string& name);

  std::filesystem::path dir_;
  std::unique_ptr<qe::SettingsStore> store_;
  std::unique_ptr<qe::Resources> resources_;
  std::unique_ptr<qe::Scene> scene_;
  std::unique_ptr<qe::HeadlessRunner> runner_;
};
