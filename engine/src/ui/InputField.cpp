/*
 * Edits a line of text from the typed bytes of each frame and mirrors it into a text component and
 * a placeholder. One shared pointer names the focused field, and SetFocused keeps it in step with
 * each field's own flag. Changes to the text go through Refresh, and Enter drops the focus before
 * the listeners run.
 */
#include "engine/ui/InputField.h"

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/ui/Text.h"

namespace qe {

namespace {
InputField*& FocusedField() {
  static InputField* f = nullptr;
  return f;
}
// Drops the last UTF-8 character.
void PopCharacter(std::string& s) {
  while (!s.empty()) {
    unsigned char c = s.back();
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}
size_t CountCharacters(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

InputField* InputField::Focused() { return FocusedField(); }

void InputField::SetText(std::string t) {
  text_ = std::move(t);
  Refresh();
}

void InputField::SetFocused(bool f) {
  if (f) {
    // The old field must clear its own flag, or both would go on taking input.
    if (FocusedField() && FocusedField() != this) FocusedField()->SetFocused(false);
    FocusedField() = this;
  } else if (FocusedField() == this) {
    FocusedField() = nullptr;
  }
  focused_ = f;
}

void InputField::OnPointerUp(Vec2 p, bool inside) {
  Selectable::OnPointerUp(p, inside);
  if (inside && IsInteractable()) SetFocused(true);
}

void InputField::Update() {
  if (!focused_) return;
  Input& in = Input::Get();
  bool changed = false;
  for (size_t i = 0; i < in.typed.size(); ++i) {
    unsigned char c = in.typed[i];
    // Tested only where a character starts, so one already begun still gets its continuation
    // bytes.
    if (characterLimit > 0 && (c & 0xC0) != 0x80 && CountCharacters(text_) >= size_t(characterLimit))
      break;
    text_ += char(c);
    changed = true;
  }
  if (in.backspace) {
    PopCharacter(text_);
    changed = true;
  }
  if (changed) Refresh();
  if (in.enter) {
    SetFocused(false);
    // Walks a copy, so a listener may change onEndEdit.
    auto listeners = onEndEdit;
    for (auto& l : listeners)
      if (l) l(text_);
  }
}

void InputField::Refresh() {
  if (textComponent) textComponent->text = text_;
  if (placeholder) placeholder->node()->SetActive(text_.empty());
}

void InputField::RemapReferences(const NodeMap& map) {
  textComponent = map.MapAs(textComponent);
  placeholder = map.MapAs(placeholder);
}

}  // namespace qe
