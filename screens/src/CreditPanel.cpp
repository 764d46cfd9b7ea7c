#include "screens/CreditPanel.h"

#include "MenuShared.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "services/GameConfig.h"
#include "shell/MenuManager.h"

namespace {

// A role stands out from its people: a larger line above them.
std::string Role(const std::string& role) { return "<size=32>" + role + "</size>\n"; }

// A role and its people, one per line, then a blank line.
std::string Group(const std::string& role, std::initializer_list<const char*> names) {
  std::string s = Role(role);
  for (const char* n : names) s += std::string(n) + "\n";
  return s + "\n";
}

}  // namespace

// The material made by others that the game ships, with its licence (the full
// texts are installed beside THIRD-PARTY.md).
std::string CreditPanel::ThirdPartyNotice() {
  return Role("Third-Party Material") +
         "Noto Color Emoji (the emoji art)\n2013-2017 Google Inc., Arjen Nienhuis\n"
         "SIL Open Font License 1.1\nthe artwork also Apache License 2.0\n\n"
         "Quicksand font, The Quicksand Project Authors\nSIL Open Font License 1.1\n\n"
         "Lato fonts, \xC5\x81ukasz Dziedzic\nSIL Open Font License 1.1\n\n"
         "Emoji names and code points\nUnicode, Inc., Unicode License\n\n"
         "Full licence texts: THIRD-PARTY.md\nin share/doc/quibbly\n\n\n";
}

std::string CreditPanel::CreditsText(const std::string& version, const std::string& supportEmail) {
  std::string text = "<size=45>Pebblebright Games</size>\n\n";
  text += Group("Founder & CEO", {"Maren Holloway"});
  text += Group("Game Design & Product Director", {"Tobias Arkwright"});
  text += Role("Lead Developers") + "Priya Castellan\nJonas Wilder\n\n" + Role("Developer") + "Elif Moreau\nKai Brennan\n";
  text += "\n\n" + Role("Quality Assurance") + "Rosa Lindqvist\n\n" + Role("Art") + "Nadia Fenwick\nOwen Tarrant\n";
  text += "Emoji art: Noto Color Emoji\n\n";
  text += Role("Audio") + "sounds.pebblebright.example\nmusic.pebblebright.example\nstudio.pebblebright.example/audio\n\n";
  text += ThirdPartyNotice();
  text += "Quibbly, copyright Pebblebright Games.\nAll rights reserved.\n\nVersion ";
  text += version;
  text += "\n\nWe hope you are having fun playing Quibbly.\nFor any feedback / queries / suggestions please\n"
          "write to us: " + supportEmail;
  return text;
}

void CreditPanel::Awake() {
  if (creditText) creditText->text = CreditsText(qe::Platform::Get().appVersion, GameConfig::Get().supportEmail());
  // The text's top shows first: its holder hangs from the top of the list.
  if (contentTrans) contentTrans->rect.anchoredPosition = {0, -contentTrans->rect.sizeDelta.y / 2};
}

void CreditPanel::OnEnable() {
  if (MenuManager::instance) MenuManager::instance->PushButton([this] { OnClose(); }, node());
}

void CreditPanel::OnClose() {
  if (MenuManager::instance) MenuManager::instance->PopButton(node());
  menus::PlayButtonSound();
  node()->SetActive(false);
  if (!setingsPanel && scene()) setingsPanel = scene()->Find("SettingsPanel", true);
  if (setingsPanel) setingsPanel->SetActive(true);
}
