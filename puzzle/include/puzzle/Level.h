#pragma once
// Lays one level out for inspection (the --preview tool): under `answers` one
// node per accepted answer, one per block, one picture per emoji; under `options`
// one picture per option. Positions are in preview units (2 per picture).
#include <string>

#include "engine/Component.h"
#include "progress/LevelData.h"

namespace qe {
class Node;
}

class Level : public qe::Component {
 public:
  LevelData curData;
  qe::Node* answers = nullptr;
  qe::Node* options = nullptr;
  float unitScale = 26;  // canvas units per preview unit
  float pictureSize = 48;

  // Not used by the layout; kept for authors' tooling.
  std::string levelRaw;
  int currentLevel = 0;
  int optionsCount = 0;

  void Start() override { LoadLevel(); }
  void LoadLevel();

 private:
  qe::Node* Picture(qe::Node* parent, const std::string& name, float x, float y);
};
