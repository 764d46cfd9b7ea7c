/*
 * Lets the player pick one of several avatars, each known by its position among its siblings.
 * OnEnable() and OnTap() move the highlight picture under the chosen node, and Update() reads the
 * choice back from that picture's parent. The setting "Userid" keeps the choice between runs.
 */
#include "multiplayer/SelectEmoji.h"

#include "Prefs.h"
#include "engine/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "multiplayer/Launcher.h"

int SelectEmoji::AvatarNumber() const { return node()->siblingIndex(); }

void SelectEmoji::Highlight() {
  if (!highletsprite) return;
  highletsprite->SetParent(node());
  highletsprite->SetAsFirstSibling();
  highletsprite->rect.anchoredPosition = {0, -35};
}

void SelectEmoji::OnEnable() {
  if (prefs::Has("Userid")) {
    std::string id = prefs::Get("Userid");
    std::string kind = id.substr(0, id.find('$'));
    // Characters 0 to 3 are "ING$", so "ING$7" matches only the eighth sibling. An id of another
    // kind highlights nothing here.
    if (kind == "ING" && id.size() > 4 && id.substr(4) == std::to_string(AvatarNumber())) {
      Highlight();
      if (Launcher::instance && Launcher::instance->playerName)
        Launcher::instance->playerName->SetText(prefs::Get("UserName"));
    }
  } else if (AvatarNumber() == 0) {
    prefs::Set("Userid", "ING$0");
    prefs::Save();
    Highlight();
  }
  myNumber = std::to_string(AvatarNumber());
}

void SelectEmoji::OnTap() {
  prefs::Set("Userid", "ING$" + std::to_string(AvatarNumber()));
  prefs::Save();
  Highlight();
}

void SelectEmoji::Update() {
  auto* img = node()->GetComponent<qe::Image>();
  if (!img) return;
  bool chosen = highletsprite && highletsprite->parent() == node();
  if (chosen && img->color.a < 1) img->color.a = 1;
  if (!chosen && img->color.a > 0.5f) img->color.a = 0.5f;
}
