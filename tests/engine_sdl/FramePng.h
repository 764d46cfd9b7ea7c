#pragma once
// The frame an offscreen renderer last drew, as PNG bytes: two frames compare
// equal exactly when their pixels do. The file goes through the temp folder,
// named by tag and process, so parallel tests do not meet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/sdl/OffscreenRenderer.h"

inline std::string FramePng(qe::OffscreenRenderer& renderer, const std::string& tag) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("quibbly-frame-" + tag + "-" + std::to_string(getpid()) + ".png");
  EXPECT_TRUE(renderer.SavePng(file));
  std::ifstream in(file, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(file);
  return bytes;
}
