/*
 * Draws a preview of the level in curData: one line of pictures per accepted answer, and one for
 * the options. LoadLevel clears both containers first, so it can run again.
 */
#include "puzzle/Level.h"

#include "engine/Node.h"
#include "engine/ui/Image.h"
#include "progress/Global.h"

qe::Node* Level::Picture(qe::Node* parent, const std::string& name, float x, float y) {
  qe::Node* n = parent->AddChild(name);
  n->rect.sizeDelta = {pictureSize, pictureSize};
  // Preview units are laid out from the parent's origin.
  n->SetCanvasPosition(parent->CanvasPosition() + qe::Vec2{x * unitScale, y * unitScale});
  auto* img = n->AddComponent<qe::Image>();
  img->sprite = "EmojisNew/" + name;
  img->preserveAspect = true;
  return n;
}

void Level::LoadLevel() {
  if (!answers || !options) return;
  Global::Clear(answers);
  Global::Clear(options);
  for (size_t j = 0; j < curData.answer.size(); ++j) {
    qe::Node* a = answers->AddChild("answer" + std::to_string(j));
    for (size_t i = 0; i < curData.answer[j].blocks.size(); ++i) {
      qe::Node* b = a->AddChild("Block" + std::to_string(i));
      const auto& emojis = curData.answer[j].blocks[i].emojis;
      // Emojis stand 2 units apart and blocks 10, so emoji 1 of block 2 in answer 3 lands at x 22,
      // y 8. A sixth emoji would reach the next block's first place.
      for (size_t k = 0; k < emojis.size(); ++k)
        Picture(b, emojis[k].emojiName, float(2 * k + 10 * i), float(2 * j + 2));
    }
  }
  for (size_t i = 0; i < curData.options.size(); ++i) Picture(options, curData.options[i], float(2 * i), 0);
}
