/*
 * Reads the scene at one moment and turns its geometry into fault lines. One walk gathers buttons,
 * texts and tiles; a simulated press at each button's centre then picks out the buttons a player
 * can reach, and the later overlap checks work on that list. Texts are redrawn into a recording
 * device, so that their ink is compared and not their node's rectangle. A draw-order index, built
 * once the buttons are sorted, serves the last three checks. Pointers and index are a snapshot:
 * the scene must not change during a run. Rectangles are in canvas units, y growing upwards.
 */
#include "LayoutProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/TweenManager.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RenderDevice.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace {

using qe::Node;
using qe::Rect;
using qe::Vec2;

// Hits at a point in draw order, as the event system sees them (clipped by
// scroll views).
void Hits(Node* n, Vec2 p, std::optional<Rect> clip, std::vector<qe::Graphic*>& out) {
  // An inactive node hides its whole subtree, so the walk stops here without looking at the
  // children.
  if (!n->activeSelf()) return;
  for (auto& c : n->components()) {
    auto* g = dynamic_cast<qe::Graphic*>(c.get());
    if (g && g->enabled() && g->raycastTarget && g->color.a > 0.001f && (!clip || clip->Contains(p)) &&
        g->HitTest(p))
      out.push_back(g);
  }
  // Set after the node's own graphics were tested, so a scroll view's background is still judged
  // by the clip from outside. The clip is passed by value, so siblings of the scroll view keep
  // theirs.
  if (n->GetComponent<qe::ScrollRect>()) clip = n->CanvasRect();
  for (auto& ch : n->children()) Hits(ch.get(), p, clip, out);
}

// Climbs from the hit node to the nearest enabled control, so a hit on a button's label counts for
// the button. It does not ask whether the control is interactable: one that is not can still take
// the press from another.
qe::Selectable* HandlerFor(Node* n) {
  for (Node* cur = n; cur; cur = cur->parent())
    for (auto& c : cur->components())
      if (auto* s = dynamic_cast<qe::Selectable*>(c.get()); s && s->enabled()) return s;
  return nullptr;
}

// A node counts as containing itself, so callers need no separate test for equality.
bool Contains(const Node* outer, const Node* inner) {
  for (const Node* cur = inner; cur; cur = cur->parent())
    if (cur == outer) return true;
  return false;
}

bool IsScroll(const qe::Selectable* s) { return dynamic_cast<const qe::ScrollRect*>(s) != nullptr; }

// Rectangles that do not meet give a width or height of 0, never a negative one: spans 0..10 and
// 20..30 give x 20, w 0. Callers rely on this when they test for w <= 0 or h <= 0.
Rect Intersection(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Needs more than 2 units in common on both axes, so neighbours that touch or share a rounding
// sliver pass: spans 0..100 and 98..198 share exactly 2 and do not overlap.
bool Overlap(const Rect& a, const Rect& b) {
  Rect i = Intersection(a, b);
  return i.w > 2 && i.h > 2;
}

// Slack widens the outer rectangle on each side; by default an edge may stick out by 1.5 units
// before it counts.
bool Inside(const Rect& inner, const Rect& outer, float slack = 1.5f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
         inner.y + inner.h <= outer.y + outer.h + slack;
}

// The part of a node that shows: its rectangle cut by the scroll views around it.
Rect VisibleRect(Node* n) {
  // Starts from the parent, so a scroll view is not cut by its own rectangle, and goes on to the
  // root, so nested views each take their part. The result may be empty.
  Rect r = n->CanvasRect();
  for (Node* cur = n->parent(); cur; cur = cur->parent())
    if (cur->GetComponent<qe::ScrollRect>()) r = Intersection(r, cur->CanvasRect());
  return r;
}

std::string Label(Node* n) { return "'" + n->Path() + "'"; }

std::string Box(const Rect& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.0f,%.0f %.0fx%.0f)", r.x, r.y, r.w, r.h);
  return buf;
}

// Borrowed pointers, owned by the scene, in the pre-order of the walk.
struct Found {
  std::vector<qe::Selectable*> buttons;
  std::vector<qe::Text*> texts;
  std::vector<Node*> tiles;  // the board's tiles the player can pick up
};

void Collect(Node* n, Found& found) {
  if (!n->activeSelf()) return;
  std::vector<qe::Selectable*>& buttons = found.buttons;
  std::vector<qe::Text*>& texts = found.texts;
  // The tag alone is not enough: a tile whose collider is off cannot be picked up and stays out of
  // the tile checks.
  if (auto* c = n->GetComponent<qe::Collider2D>(); c && c->enabled() && n->tag() == "Emoji") found.tiles.push_back(n);
  for (auto& c : n->components()) {
    // Stricter than HandlerFor, which ignores IsInteractable: a greyed-out button is not checked
    // itself but can still be found lying over another.
    if (auto* s = dynamic_cast<qe::Selectable*>(c.get()); s && s->enabled() && s->IsInteractable() && !IsScroll(s))
      buttons.push_back(s);
    if (auto* t = dynamic_cast<qe::Text*>(c.get()); t && t->enabled() && t->color.a > 0.05f && !t->text.empty())
      texts.push_back(t);
  }
  for (auto& ch : n->children()) Collect(ch.get(), found);
}

// Where a button is pressed: the top hit at its centre resolves to it. Empty
// when a full-screen layer (a popup's dim) lies over it; the fault text when
// another button does.
enum class Reach { Pressable, Covered, Hidden };
// Hits come bottom to top, so whatever follows the button's last own hit lies over it, and the
// first such hit that is not a control nested in the button decides. With hits face, label, other
// button, own is 1 and the hit at 2 gives Hidden and a fault; were it a plain dim with no control,
// the answer would be Covered and no fault.
Reach Reachable(qe::Scene& scene, qe::Selectable* b, std::string& fault) {
  Rect r = VisibleRect(b->node());
  if (r.w <= 0 || r.h <= 0) return Reach::Covered;  // scrolled out of view
  std::vector<qe::Graphic*> hits;
  Hits(scene.root(), r.Center(), std::nullopt, hits);
  int own = -1;
  // Keeps the last match, since a button may be hit several times, by its face and by its label.
  for (int i = 0; i < int(hits.size()); ++i)
    if (HandlerFor(hits[i]->node()) == b) own = i;
  // Nothing at the centre leads to this button, for instance because its graphics take no
  // raycasts, so it is left out without a fault.
  if (own < 0) return Reach::Covered;
  for (int i = own + 1; i < int(hits.size()); ++i) {
    qe::Selectable* h = HandlerFor(hits[i]->node());
    if (!h || IsScroll(h)) return Reach::Covered;
    if (!Contains(b->node(), h->node())) {
      fault = Label(b->node()) + " lies under " + Label(h->node()) + ": a press on its centre goes there";
      return Reach::Hidden;
    }
  }
  return Reach::Pressable;
}

// The face of a button or card picture: the generated art draws a shadow and a
// darker lip below the face.
Rect Face(Node* n) {
  Rect r = n->CanvasRect();
  auto* img = n->GetComponent<qe::Image>();
  if (!img) return r;
  float left, right, top, bottom;  // insets in texture pixels, and the texture size
  Vec2 tex;
  // A prefix test, so it takes in each sprite whose path starts this way; the panel must match
  // exactly. For other pictures the whole rectangle is the face.
  if (img->sprite.rfind("Art/UI/button_", 0) == 0) {
    left = right = 6, top = 4, bottom = 16, tex = {240, 100};
  } else if (img->sprite == "Art/UI/panel") {
    left = right = 16, top = 12, bottom = 20, tex = {600, 800};
  } else {
    return r;
  }
  // A sliced picture keeps its borders at borderScale whatever its size; a stretched one scales
  // them with the rectangle. A stretched 120x50 button has k = 0.5 on both axes, so its face
  // starts 3 in and 8 up and measures 114x40.
  Vec2 k = img->type == qe::Image::Type::Sliced ? Vec2{img->borderScale, img->borderScale}
                                                 : Vec2{r.w / tex.x, r.h / tex.y};
  return {r.x + left * k.x, r.y + bottom * k.y, r.w - (left + right) * k.x, r.h - (top + bottom) * k.y};
}

// Says whether a node's face bounds the texts in it: a control other than a scroll view, or a node
// with button or panel art even when it cannot be pressed.
bool IsContainer(Node* n) {
  for (auto& c : n->components())
    if (auto* s = dynamic_cast<qe::Selectable*>(c.get()); s && s->enabled() && !IsScroll(s)) return true;
  auto* img = n->GetComponent<qe::Image>();
  return img && (img->sprite.rfind("Art/UI/button_", 0) == 0 || img->sprite == "Art/UI/panel");
}

// Records where a text draws its runs instead of drawing them.
class InkRecorder : public qe::RenderDevice {
 public:
  // Keeps a reference, so the real device must outlive the recorder. Measuring goes through to it,
  // which lets a text lay itself out as on screen, while the drawing calls leave no trace but the
  // ink.
  explicit InkRecorder(qe::RenderDevice& real) : real_(real) {}
  qe::TextureInfo Texture(const std::string& path) override { return real_.Texture(path); }
  Vec2 MeasureText(const qe::TextStyle& s, const std::string& utf8) override { return real_.MeasureText(s, utf8); }
  void DrawTexture(const qe::TextureInfo&, Rect, const qe::Quad&, qe::Color) override {}
  void DrawSolid(const qe::Quad&, qe::Color) override {}
  void DrawText(const qe::TextStyle& style, const std::string& utf8, const qe::Quad& q, qe::Color c) override {
    // Runs that are empty, blank or almost transparent show nothing and must not stretch the ink.
    if (c.a <= 0.05f || utf8.find_first_not_of(' ') == std::string::npos) return;
    // The glyphs' ink: the measured advance across, and about 0.8 of the size
    // around the middle of the line box (cap height plus descenders).
    Vec2 mid = q.local.Center();
    // Taken to each side of the middle: size 30 gives 12 up and 12 down, 24 in all.
    float half = style.size * 0.4f;
    // Trailing spaces are measured by the device like letters, so they are cut first, or a line
    // ending in a space would seem to run past its face.
    float w = real_.MeasureText(style, Trimmed(utf8)).x;
    Vec2 corners[] = {{q.local.x, mid.y - half}, {q.local.x + w, mid.y + half}};
    for (Vec2 p : corners) Add(q.toCanvas.Apply(p));
  }
  void PushClip(Rect) override {}
  void PopClip() override {}
  // The box around all runs drawn so far, in canvas units; empty when the text showed nothing,
  // which callers must test before reading it.
  std::optional<Rect> ink;

 private:
  static std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  void Add(Vec2 p) {
    // The first point makes a box of no size; starting from a zero rectangle instead would drag
    // the canvas origin into the ink.
    if (!ink) {
      ink = Rect{p.x, p.y, 0, 0};
      return;
    }
    float x0 = std::min(ink->x, p.x), y0 = std::min(ink->y, p.y);
    float x1 = std::max(ink->x + ink->w, p.x), y1 = std::max(ink->y + ink->h, p.y);
    ink = Rect{x0, y0, x1 - x0, y1 - y0};
  }
  qe::RenderDevice& real_;
};

// Layers that take the whole window (a popup's dim, a full-screen panel), in
// draw order: what is drawn before one of them is out of the player's reach.
struct Layers {
  std::unordered_map<const Node*, int> order;  // pre-order draw index of every active node
  std::vector<std::pair<int, const Node*>> covers;

  void Walk(const Node* n, const Rect& window) {
    if (!n->activeSelf()) return;
    // Taken before the node is inserted, so indices run 0, 1, 2 and a parent comes before its
    // children.
    const int at = int(order.size());
    order[n] = at;
    for (auto& c : n->components()) {
      auto* g = dynamic_cast<qe::Graphic*>(c.get());
      if (!g || !g->enabled() || !g->raycastTarget || g->color.a <= 0.001f) continue;
      Rect r = n->CanvasRect();
      // Compares areas, with a tenth to spare: in a 720x1280 window a 720x1200 layer counts and a
      // 720x1100 one does not.
      if (r.w * r.h >= 0.9f * window.w * window.h) covers.push_back({at, n});
    }
    for (auto& ch : n->children()) Walk(ch.get(), window);
  }
  // Whether a layer drawn after n (and not holding it) covers the window.
  bool Covered(const Node* n) const {
    auto it = order.find(n);
    // A node the walk did not reach was inactive, so it counts as out of reach.
    if (it == order.end()) return true;
    // With a tile at index 12, a dim at 40 and the popup's button at 45, the tile is covered and
    // the button is not.
    for (auto [at, layer] : covers)
      if (at > it->second && !Contains(layer, n)) return true;
    return false;
  }
  bool DrawnAfter(const Node* a, const Node* b) const {
    auto ia = order.find(a), ib = order.find(b);
    return ia != order.end() && ib != order.end() && ia->second > ib->second;
  }
};

// Looks at the ancestors too, because a tween on a panel carries along everything inside it.
bool Moving(qe::Scene& scene, Node* n) {
  for (Node* cur = n; cur; cur = cur->parent())
    if (scene.tweens().IsTweening(cur)) return true;
  return false;
}

// Resting tiles lie apart, in the window, above the banner and clear of every
// button (a tile under a button could not be picked up).
void CheckTiles(qe::Scene& scene, const Layers& layers, const std::vector<Node*>& tiles,
                const std::vector<qe::Selectable*>& pressable, const Rect& window, const std::optional<Rect>& banner,
                std::vector<std::string>& faults) {
  std::vector<Node*> resting;
  // A tile in flight may cross others or leave the window for a moment, and one under a popup
  // cannot be picked up, so neither is judged.
  for (Node* t : tiles)
    if (!Moving(scene, t) && !layers.Covered(t)) resting.push_back(t);
  for (size_t i = 0; i < resting.size(); ++i) {
    Rect r = resting[i]->CanvasRect();
    if (!Inside(r, window)) faults.push_back(Label(resting[i]) + " " + Box(r) + " reaches outside the window");
    if (banner && Overlap(r, *banner)) faults.push_back(Label(resting[i]) + " " + Box(r) + " lies under the ad banner");
    // Starting at i + 1 reports each pair once.
    for (size_t j = i + 1; j < resting.size(); ++j)
      if (Overlap(r, resting[j]->CanvasRect()))
        faults.push_back(Label(resting[i]) + " " + Box(r) + " overlaps the tile " + Label(resting[j]) + " " +
                         Box(resting[j]->CanvasRect()));
    // Uses the part of the button that shows, so a stretch scrolled out of view does not count
    // against a tile.
    for (qe::Selectable* b : pressable)
      if (!layers.Covered(b->node()) && Overlap(r, VisibleRect(b->node())))
        faults.push_back(Label(resting[i]) + " " + Box(r) + " overlaps the button " + Label(b->node()));
  }
}

// The pool's cells lie inside its card's face with a margin, centred across it,
// and the card ends soon after its last row (no blank card under a short pool).
void CheckPool(qe::Scene& scene, const Layers& layers, Node* canvas, std::vector<std::string>& faults) {
  Node* pool = canvas ? canvas->FindDeep("optionsRect") : nullptr;
  Node* grid = pool ? pool->FindDeep("optionsContainer") : nullptr;
  // With no pool on show, or one sliding or under a layer, there is nothing to judge. A null
  // canvas ends here as well, through the null grid.
  if (!grid || !pool->activeInHierarchy() || Moving(scene, pool) || layers.Covered(pool)) return;
  std::vector<Node*> holders;
  std::vector<Rect> cells;
  for (auto& ch : grid->children())
    if (ch->activeSelf()) holders.push_back(ch.get()), cells.push_back(ch->CanvasRect());
  if (cells.empty()) return;
  constexpr float kMinMargin = 4;
  const Rect face = Face(pool);
  const Rect inner{face.x + kMinMargin, face.y + kMinMargin, face.w - 2 * kMinMargin, face.h - 2 * kMinMargin};
  // Start values beyond any real position, replaced by the first cell; the empty case has returned
  // above.
  float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
  for (size_t i = 0; i < cells.size(); ++i) {
    const Rect& r = cells[i];
    if (!Inside(r, inner, 0.5f))
      faults.push_back(Label(holders[i]) + " " + Box(r) + " leaves the pool card's inner face " + Box(inner));
    left = std::min(left, r.x), right = std::max(right, r.x + r.w);
    bottom = std::min(bottom, r.y), top = std::max(top, r.y + r.h);
  }
  const float leftGap = left - face.x, rightGap = face.x + face.w - right;
  // Gaps of 20 and 22 pass, 20 and 23 do not.
  if (std::abs(leftGap - rightGap) > 2)
    faults.push_back("the pool's cells are off-centre on its card " + Box(face) + ": " + std::to_string(int(leftGap)) +
                     " units left, " + std::to_string(int(rightGap)) + " right");
  const float above = face.y + face.h - top, below = bottom - face.y;
  // The space below may exceed that above by half a cell: with cells 80 high and 20 above, 60
  // below passes and 61 is a fault. The first cell's height stands for the others.
  if (below > above + cells[0].h / 2)
    faults.push_back("the pool card " + Box(face) + " shows " + std::to_string(int(below)) +
                     " units blank under its last row (" + std::to_string(int(above)) + " above the first)");
}

// A label outside a button does not run under one: the button would hide it.
void CheckTextsClearOfButtons(qe::Scene& scene, const Layers& layers, const std::vector<qe::Text*>& texts,
                              const std::vector<qe::Selectable*>& pressable, qe::RenderDevice& device,
                              std::vector<std::string>& faults) {
  for (qe::Text* t : texts) {
    if (Moving(scene, t->node()) || layers.Covered(t->node())) continue;
    InkRecorder rec(device);
    // The text runs its own drawing code, so alignment and line breaks are those of the screen.
    t->Draw(rec);
    if (!rec.ink) continue;
    Rect ink = *rec.ink;
    for (Node* cur = t->node()->parent(); cur; cur = cur->parent())
      if (cur->GetComponent<qe::ScrollRect>()) ink = Intersection(ink, cur->CanvasRect());
    if (ink.w <= 0 || ink.h <= 0) continue;
    for (qe::Selectable* b : pressable) {
      Node* bn = b->node();
      // A button that holds the text is left to CheckTexts, and one drawn before the text lies
      // beneath it and hides nothing.
      if (Contains(bn, t->node()) || Moving(scene, bn) || !layers.DrawnAfter(bn, t->node())) continue;
      // Only the face counts, cut to what shows: ink over the button's shadow or lip is no fault.
      if (Overlap(ink, Intersection(Face(bn), VisibleRect(bn))))
        faults.push_back("text \"" + t->PlainText() + "\" of " + Label(t->node()) + " draws at " + Box(ink) +
                         " under the button " + Label(b->node()) + " " + Box(Face(b->node())));
    }
  }
}

void CheckTexts(const std::vector<qe::Text*>& texts, qe::RenderDevice& device, std::vector<std::string>& faults) {
  for (qe::Text* t : texts) {
    Node* holder = nullptr;
    // Begins at the text's own node and takes the nearest holder, so a label in a button on a
    // panel is held to the button's face. A text with no holder is skipped.
    for (Node* cur = t->node(); cur && !holder; cur = cur->parent())
      if (IsContainer(cur)) holder = cur;
    if (!holder) continue;
    InkRecorder rec(device);
    t->Draw(rec);
    if (!rec.ink) continue;
    // A scroll view shows only the part of its content inside it.
    Rect ink = *rec.ink;
    // Stops at the holder, whose face is not cut by views further out; cutting the ink alone by
    // those could hide an overflow.
    for (Node* cur = t->node()->parent(); cur && cur != holder; cur = cur->parent())
      if (cur->GetComponent<qe::ScrollRect>()) ink = Intersection(ink, cur->CanvasRect());
    if (ink.w <= 0 || ink.h <= 0) continue;
    Rect face = Face(holder);
    if (!Inside(ink, face))
      faults.push_back("text \"" + t->PlainText() + "\" of " + Label(t->node()) + " draws at " + Box(ink) +
                       ", outside the face " + Box(face) + " of " + Label(holder));
  }
}

}  // namespace

std::vector<std::string> LayoutFaults(qe::Scene& scene, qe::RenderDevice& device) {
  std::vector<std::string> faults;
  Found found;
  Collect(scene.root(), found);
  const std::vector<qe::Selectable*>& buttons = found.buttons;
  const std::vector<qe::Text*>& texts = found.texts;
  Node* canvas = scene.root()->Find("Canvas");
  Rect window = canvas ? canvas->CanvasRect() : Rect{};
  Node* banner = canvas ? canvas->Find("HouseAdBanner") : nullptr;
  std::optional<Rect> bannerRect;
  // A banner that exists but is not showing takes no room, so the value stays empty and the banner
  // checks are skipped.
  if (banner && banner->activeInHierarchy()) bannerRect = banner->CanvasRect();

  std::vector<qe::Selectable*> pressable;
  for (qe::Selectable* b : buttons) {
    std::string fault;
    // Covered buttons go into neither list: being behind a popup or scrolled away is normal and
    // not a fault.
    Reach reach = Reachable(scene, b, fault);
    if (reach == Reach::Hidden) faults.push_back(fault);
    if (reach == Reach::Pressable) pressable.push_back(b);
  }
  for (size_t i = 0; i < pressable.size(); ++i) {
    Node* a = pressable[i]->node();
    Rect ra = VisibleRect(a);
    // A button sliding in or out is not where the player presses it yet.
    bool moving = false;
    for (Node* cur = a; cur && !moving; cur = cur->parent()) moving = scene.tweens().IsTweening(cur);
    if (!moving && !Inside(ra, window))
      faults.push_back(Label(a) + " " + Box(ra) + " reaches outside the window " + Box(window));
    if (bannerRect && !Contains(banner, a) && Overlap(ra, *bannerRect))
      faults.push_back(Label(a) + " " + Box(ra) + " lies under the ad banner " + Box(*bannerRect));
    for (size_t j = i + 1; j < pressable.size(); ++j) {
      Node* b = pressable[j]->node();
      // A control nested in another overlaps it by design.
      if (Contains(a, b) || Contains(b, a)) continue;
      if (Overlap(ra, VisibleRect(b)))
        faults.push_back(Label(a) + " " + Box(ra) + " overlaps " + Label(b) + " " + Box(VisibleRect(b)));
    }
  }
  CheckTexts(texts, device, faults);
  Layers layers;
  // Must run before the three checks below: with an empty index, Covered answers true for each
  // node and they would find nothing.
  layers.Walk(scene.root(), window);
  CheckTextsClearOfButtons(scene, layers, texts, pressable, device, faults);
  CheckTiles(scene, layers, found.tiles, pressable, window, bannerRect, faults);
  CheckPool(scene, layers, canvas, faults);
  return faults;
}
