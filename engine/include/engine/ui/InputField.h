#pragma once
// A one-line text entry: a click focuses it, typed text is appended, backspace
// removes the last character, Enter ends the edit.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"

namespace qe {

class Text;

class InputField : public Cloneable<InputField, Selectable> {
 public:
  Text* textComponent = nullptr;
  Text* placeholder = nullptr;
  int characterLimit = 0;  // 0: none
  std::vector<std::function<void(const std::string&)>> onEndEdit;

  const std::string& text() const { return text_; }
  void SetText(std::string t);
  bool focused() const { return focused_; }
  void SetFocused(bool f);
  void OnPointerUp(Vec2 p, bool inside) override;
  void Update() override;
  void RemapReferences(const NodeMap& map) override;
  static InputField* Focused();

 private:
  void Refresh();
  std::string text_;
  bool focused_ = false;
};

}  // namespace qe
