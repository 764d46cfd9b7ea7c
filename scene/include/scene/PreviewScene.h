#pragma once
#include <string>
// A scene that shows one level laid out for authors: every accepted answer word
// by word, and the options, under the level's number and question.
namespace qe {
class Scene;
}

// False with a reason when the level file cannot be read.
bool BuildPreviewScene(qe::Scene& scene, int levelFile, std::string& error);
