/*
 * Showers the screen with copies of emoji or coin pictures, seven along curves and seven straight
 * or nearly straight down. EmojiRain and CoinRain pick the set of templates, then Burst goes
 * through both tables and gets a random copy from Piece for each entry. The scene's tweens move
 * the pieces, and each is destroyed when its tween completes.
 */
#include "puzzle/FallingAnimation.h"

#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Scene.h"

FallingAnimation* FallingAnimation::instace = nullptr;

namespace {
// Normalised points of the 768 x 1024 area centred on the node.
qe::Vec2 Area(float u, float v) { return {768 * u - 384, 1024 * v - 512}; }

struct Arc {
  qe::Vec2 c1, c2, end;
};
// Fractions that Area turns into offsets from the centre: {0.3, 0.9} becomes {-153.6, 409.6}. The
// end points lie outside 0 to 1, so pieces leave the area before they are destroyed.
const Arc kArcs[7] = {
    {{0.3f, 0.9f}, {0.1f, 0.7f}, {-0.1f, 0.5f}},  {{0.3f, 0.7f}, {0.1f, 0.4f}, {-0.1f, 0.2f}},
    {{0.3f, 0.6f}, {0.05f, 0.3f}, {0.2f, -0.1f}}, {{0.6f, 0.6f}, {0.7f, 0.3f}, {0.6f, -0.1f}},
    {{0.7f, 0.6f}, {0.9f, 0.4f}, {0.85f, -0.1f}}, {{0.7f, 0.7f}, {0.9f, 0.4f}, {1.1f, 0.2f}},
    {{0.7f, 0.9f}, {0.9f, 0.7f}, {1.1f, 0.5f}},
};

struct Drop {
  qe::Vec2 start, end;
  float scale, time;
};
// These are offsets from the centre already and do not go through Area.
const Drop kDrops[7] = {
    {{134, 594}, {141, -594}, 1, 0.45f},
    {{-345.6f, 512}, {-345.6f, -614.4f}, 1, 0.6f},
    {{-230.4f, 512}, {-230.4f, -614.4f}, 1, 0.3f},
    {{-76.8f, 512}, {-76.8f, -614.4f}, 1.5f, 0.3f},
    {{76.8f, 512}, {76.8f, -614.4f}, 0.5f, 0.4f},
    {{230.4f, 512}, {230.4f, -614.4f}, 0.5f, 0.3f},
    {{345.6f, 512}, {345.6f, -614.4f}, 1, 0.4f},
};
}  // namespace

void FallingAnimation::Awake() { instace = this; }

void FallingAnimation::OnDestroy() {
  // A newer instance may have taken the pointer; the old one must not clear it.
  if (instace == this) instace = nullptr;
}

void FallingAnimation::EmojiRain() {
  active_image = emoji;
  Burst();
}

void FallingAnimation::CoinRain() {
  active_image = coins;
  Burst();
}

void FallingAnimation::Burst() {
  // Piece indexes the list at random and needs at least one template.
  if (active_image.empty()) return;
  for (const Arc& a : kArcs)
    addCoinArcAnimation(Area(a.c1.x, a.c1.y), Area(a.c2.x, a.c2.y), Area(a.end.x, a.end.y));
  for (const Drop& d : kDrops) addCoinForRain(d.start, d.end, d.scale, d.time);
}

qe::Node* FallingAnimation::Piece() {
  qe::Node* templ = active_image[qe::Random::Shared().Range(0, int(active_image.size()))];
  qe::Node* piece = scene()->Instantiate(templ, node());
  piece->SetActive(true);
  return piece;
}

void FallingAnimation::addCoinArcAnimation(qe::Vec2 c1, qe::Vec2 c2, qe::Vec2 end) {
  qe::Node* piece = Piece();
  piece->rect.anchoredPosition = {0, 512};
  qe::Scene* s = scene();
  // The callback holds the scene and the piece, not this component, so it does not depend on the
  // component when the tween ends.
  s->tweens().MoveBezier(piece, c1, c2, end, 0.5f).OnComplete([s, piece] { s->Destroy(piece); });
}

void FallingAnimation::addCoinForRain(qe::Vec2 position, qe::Vec2 targetPos, float scale,
                                      float animTime) {
  qe::Node* piece = Piece();
  piece->rect.anchoredPosition = position;
  piece->rect.scale = {scale, scale};
  qe::Scene* s = scene();
  s->tweens().Move(piece, targetPos, animTime).OnComplete([s, piece] { s->Destroy(piece); });
}
