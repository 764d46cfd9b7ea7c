#include "scene/StartScene.h"

#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scene/UiFactory.h"

namespace {

const char* kTiles[] = {"EmojisNew/star", "EmojisNew/crossed_swords", "EmojisNew/sun",
                        "EmojisNew/blossom"};

void AddTitle(qe::Node* menu) {
  qe::Node* title = ui::Box(menu, "title", {0, 360}, {640, 160});
  auto* t = ui::AddLabel(title, "Quibbly", 120, qe::Color::White());
  t->outline = qe::Color{0.1f, 0.05f, 0.3f, 0.45f};
  qe::Node* sub = ui::Box(menu, "subtitle", {0, 250}, {640, 60});
  ui::AddLabel(sub, "Spell it with emoji", 40, qe::Color{1, 0.93f, 0.7f, 1}, "Fonts/Lato-Bold");
}

void AddTiles(qe::Scene& scene, qe::Node* menu) {
  qe::Node* row = ui::Box(menu, "tiles", {0, 40}, {600, 140});
  for (int i = 0; i < 4; ++i) {
    qe::Node* slot = ui::Box(row, "tile" + std::to_string(i), {-225.f + i * 150.f, 0}, {128, 128});
    ui::AddImage(slot, "Art/UI/answer_slot_normal");
    qe::Node* pic = ui::Box(slot, "emoji", {0, 0}, {96, 96});
    ui::AddImage(pic, kTiles[i])->preserveAspect = true;
    // A gentle bob, each tile a little later than the one before.
    scene.tweens().Move(pic, {0, 14}, 0.9f).SetDelay(0.18f * i).SetEase(qe::Ease::InOutSine)
        .SetLoops(-1, qe::LoopType::PingPong);
  }
}

}  // namespace

qe::Button* BuildTitlePanel(qe::Scene& scene, qe::Node* canvas) {
  qe::Node* menu = ui::Panel(canvas, "MainMenu");
  ui::AddImage(menu, "Art/Backgrounds/menu", qe::Color::White());
  AddTitle(menu);
  AddTiles(scene, menu);
  return ui::AddButton(menu, "playButton", {0, -260}, {420, 130}, "Art/UI/button_green", "PLAY", 56);
}
