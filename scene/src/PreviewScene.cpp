/*
 * Lays out one level for viewing, with its question on top, the accepted answers in the middle and
 * the options below. The level data is loaded first, then the canvas is built around it, and a
 * Level component receives the data, two origin nodes and a scale that fits the widest row.
 */
#include "scene/PreviewScene.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "puzzle/Level.h"
#include "scene/UiFactory.h"

bool BuildPreviewScene(qe::Scene& scene, int levelFile, std::string& error) {
  Global::EnsureLoaded();
  LevelData data;
  // Loading comes before any node is made, so a failure leaves the scene as it was.
  if (!LevelData::Load(levelFile, data, error)) return false;
  qe::Node* canvas = scene.root()->AddChild("Canvas");
  canvas->rect.Stretch();
  ui::AddImage(canvas, "Art/Backgrounds/menu");
  qe::Node* header = ui::Box(canvas, "title", {0, -90}, {680, 120});
  header->rect.anchorMin = header->rect.anchorMax = {0.5f, 1};
  // Levels count from 1 and stages from 0, so the last level of a stage still falls in that stage.
  // Levels past the final stage take its name through the min below.
  int stage = (levelFile - 1) / Global::MAXLEVELS_FOR_STAGE;
  auto* t = ui::AddLabel(header,
                         "<size=30>Level " + std::to_string(levelFile) + " · " +
                             Global::stageNames[std::min(stage, Global::MAX_STAGES - 1)] + "</size>\n" +
                             data.question,
                         52);
  t->bestFit = true;
  t->outline = {0, 0, 0, 0.35f};
  // Preview units grow to the right and upwards from these two origins.
  qe::Node* answers = ui::Box(canvas, "answers", {-300, 120}, {10, 10});
  qe::Node* options = ui::Box(canvas, "options", {-300, -220}, {10, 10});
  auto* labelA = ui::AddLabel(ui::Box(canvas, "answersLabel", {0, 330}, {680, 40}), "Accepted answers", 30,
                              {1, 1, 1, 0.85f}, "Fonts/Lato-Bold");
  labelA->alignment = qe::Text::Align::MiddleLeft;
  auto* labelO = ui::AddLabel(ui::Box(canvas, "optionsLabel", {0, -130}, {680, 40}), "Options", 30,
                              {1, 1, 1, 0.85f}, "Fonts/Lato-Bold");
  labelO->alignment = qe::Text::Align::MiddleLeft;
  qe::Node* holder = canvas->AddChild("Level");
  auto* level = holder->AddComponent<Level>();
  level->curData = data;
  level->answers = answers;
  level->options = options;
  // Keep the widest row (an answer's words 10 units apart, or the options) on
  // the screen by scaling preview units to fit.
  float widest = 2.f * float(data.options.size());
  for (const auto& a : data.answer)
    if (!a.blocks.empty())
      widest = std::max(widest, 10.f * float(a.blocks.size() - 1) + 2.f * float(a.blocks.back().emojis.size()));
  // A width of 28 gives 640 / 28, about 22.9 per unit, and pictures of about 41. Short rows stop
  // at 30, and the inner max avoids dividing by zero when there are no options.
  level->unitScale = std::min(30.f, 640.f / std::max(1.f, widest));
  level->pictureSize = std::min(56.f, 1.8f * level->unitScale);
  return true;
}
