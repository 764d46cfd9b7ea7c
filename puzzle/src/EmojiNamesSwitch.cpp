/*
 * Saves the toggle's changes as the names-under-tiles setting, and shows the stored setting
 * whenever it is enabled.
 */
#include "puzzle/EmojiNamesSwitch.h"

#include "engine/ui/Toggle.h"
#include "puzzle/EmojiNames.h"

void EmojiNamesSwitch::Awake() {
  if (toggle) toggle->onValueChanged.push_back([](bool on) { EmojiNames::SetShownUnderTiles(on); });
}

void EmojiNamesSwitch::OnEnable() {
  if (toggle) toggle->SetIsOn(EmojiNames::ShownUnderTiles(), false);
}
