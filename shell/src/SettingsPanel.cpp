/*
 * Runs the settings panel: the sound switch, the rating and feedback links and the way to the
 * credits. The panel holds a back entry in MenuManager while it is shown: OnEnable pushes it, and
 * both OnClose and OnCredit pop it before hiding the node. The sound setting lives in Global, from
 * which the toggle and its label are refreshed on each OnEnable.
 */
#include "shell/SettingsPanel.h"

#include <cstdio>

#include "engine/AudioListener.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "progress/Global.h"
#include "services/GameConfig.h"
#include "shell/MenuManager.h"
#include "shell/SoundManager.h"

namespace {
void ButtonSound() {
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
}
}  // namespace

// Percent-encodes each byte outside letters, digits and - _ . ~, so a space becomes %20 and a
// UTF-8 é becomes %C3%A9. The loop variable is unsigned because a negative char would widen to
// FFFFFFC3 and lose its last digits in the buffer.
std::string SettingsPanel::EscapeURL(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_' || c == '.' || c == '~';
    if (plain) {
      out += char(c);
      continue;
    }
    // One percent sign, two digits and the closing zero.
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    out += hex;
  }
  return out;
}

// Both parts are escaped, so the @ of the address appears as %40 and a & in the product name
// cannot start another mail field.
std::string SettingsPanel::FeedbackLink(const std::string& address, const std::string& product) {
  return "mailto:" + EscapeURL(address) + "?subject=" + EscapeURL("Feedback on " + product);
}

void SettingsPanel::Awake() {
  if (rateButton) rateButton->SetActive(true);
  if (feedbackButton) feedbackButton->SetActive(true);
}

void SettingsPanel::OnEnable() {
  if (MenuManager::instance) MenuManager::instance->PushButton([this] { OnClose(); }, node());
  if (soundToggle) soundToggle->SetIsOn(Global::sounds, false);
  ShowSoundText();
}

void SettingsPanel::ShowSoundText() {
  if (soundTextObject) soundTextObject->text = Global::sounds ? "Sound On" : "Sound Off";
}

void SettingsPanel::OnClose() {
  if (MenuManager::instance) MenuManager::instance->PopButton(node());
  ButtonSound();
  node()->SetActive(false);
}

void SettingsPanel::OnSoundToggle() {
  // Without a toggle the call flips the stored setting. It has to be updated first, since
  // PlayMenuMusic plays nothing while Global::sounds is false.
  Global::sounds = soundToggle ? soundToggle->isOn() : !Global::sounds;
  Global::SaveSettings();
  SoundManager* sm = SoundManager::instance;
  if (Global::sounds) {
    qe::AudioListener::SetVolume(1);
    if (sm) {
      sm->PlayMenuMusic();
      sm->PlayButtonSound();
    }
  } else {
    qe::AudioListener::SetVolume(0);
    if (sm) sm->StopChannel(SoundManager::kMusicChannel);
  }
  ShowSoundText();
}

// A store link opens the store's web page where the device has no store.
void SettingsPanel::OnRateApp() {
  ButtonSound();
  const GameConfig& config = GameConfig::Get();
  qe::Platform::Get().OpenURL(config.LinkForDevice(storeLink.empty() ? config.StorePageLink() : storeLink));
}

void SettingsPanel::OnFeedBack() {
  ButtonSound();
  const GameConfig& config = GameConfig::Get();
  qe::Platform::Get().OpenURL(FeedbackLink(supportEmail.empty() ? config.supportEmail() : supportEmail,
                                           productName.empty() ? config.productName() : productName));
}

// The credits take the panel's place; its back entry goes with it, so the back
// key then closes the credits and nothing that is already hidden.
void SettingsPanel::OnCredit() {
  if (SoundManager::instance) SoundManager::instance->PlayClip(SoundManager::instance->popupClip);
  if (!creditPanel && scene()) creditPanel = scene()->Find("CreditPanel", true);
  if (MenuManager::instance) MenuManager::instance->PopButton(node());
  node()->SetActive(false);
  if (creditPanel) creditPanel->SetActive(true);
}
