#pragma once
// The question and notice popup: a title, a message, a yes button and, for a
// question, a no button. setPopUpOk shows a notice with one button, setPopUp a
// question; isquit gives the exit question its own button look and "Nope".
#include <array>
#include <functional>
#include <string>

#include "engine/Component.h"

namespace qe {
class Button;
class Node;
class Text;
}  // namespace qe

class PopupYesNo : public qe::Component {
 public:
  using Action = std::function<void()>;
  static PopupYesNo* instance;

  // 0 yes, 1 no, 2 yes of the quit look, 3 no of the quit look.
  std::array<std::string, 4> buttonsprites;
  qe::Node* popup = nullptr;
  qe::Node* baseCanvas = nullptr;
  qe::Text* popupText = nullptr;
  qe::Text* popupTitleText = nullptr;
  qe::Text* yesText = nullptr;
  qe::Button* yesButton = nullptr;
  qe::Button* noButton = nullptr;  // its label is the text of its first child
  qe::Button* closeButton = nullptr;

  void Awake() override;
  void OnDestroy() override;

  void setPopUpOk(const std::string& titleText, const std::string& description, Action yesAction,
                  int textHeight, const std::string& yesLabel, bool closeEnable);
  void setPopUp(const std::string& titleText, const std::string& description, Action yesAction,
                Action noAction, int textHeight, const std::string& yesLabel, bool closeEnable, bool isquit);
  void ClosePanel();

 private:
  void SetLook(bool quitLook);
  // A notice's lone yes button stands centred; a question's keeps its place
  // beside the no button (as laid out in the scene, taken at the first showing).
  void PlaceYes(bool alone);
  float pairedYesX_ = 0;
  bool pairedYesKnown_ = false;
  void Fill(const std::string& titleText, const std::string& description, Action yesAction, int textHeight,
            const std::string& yesLabel, bool closeEnable);
  qe::Text* NoLabel() const;
};
