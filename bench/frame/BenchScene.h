#pragma once
// A screen-sized scene shaped like the game's board screen, for timing frames:
// a header row of buttons, a grid of 24 emoji tiles with hit areas, an answer
// row, and nested card panels filling up to 500 nodes. 50 looping ping-pong
// tweens (moves, scales, colours) and a few sequences run forever.
#include <string>

namespace qe {
class Node;
class Scene;
}  // namespace qe

class BenchScene {
 public:
  static constexpr int kNodes = 500;
  static constexpr int kTiles = 24;
  static constexpr int kTweens = 50;

  explicit BenchScene(qe::Scene& scene);
  int nodeCount() const { return nodes_; }

 private:
  qe::Node* Add(qe::Node* parent, const std::string& name);
  qe::Node* AddImage(qe::Node* parent, const std::string& name, const std::string& sprite);
  qe::Node* AddText(qe::Node* parent, const std::string& name, const std::string& text);
  void BuildHeader(qe::Node* root);
  void BuildBoard(qe::Node* root);
  void BuildAnswerRow(qe::Node* root);
  void BuildCards(qe::Node* root);
  void BuildCard(qe::Node* parent, int index);
  void StartTweens();

  qe::Scene& scene_;
  int nodes_ = 0;
  int tweens_ = 0;
};
