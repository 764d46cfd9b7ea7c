/*
 * Shows the friends a player can invite, one row with a toggle for each, and sends the invitation
 * to those ticked. Opening the panel builds the rows if there are none or another user is signed
 * in, then gives the toggles the state of the select-all toggle. Rows carry no id: toggleList runs
 * in the order of GameStateManager::InvitableFriends, and SendInvite pairs the two by index.
 * Pictures come from the FriendImages cache or arrive later by download.
 */
#include "services/InviteFriends.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "services/AnalyticsManager.h"
#include "services/SocialManager.h"

using nlohmann::json;

InviteFriends* InviteFriends::instance = nullptr;

namespace {

// Each level is checked before it is entered, since operator[] on a const json needs the key to
// exist. An empty result means no picture.
std::string PictureUrl(const json& f) {
  if (f.contains("picture") && f["picture"].is_object() && f["picture"].contains("data") &&
      f["picture"]["data"].is_object() && f["picture"]["data"].contains("url") && f["picture"]["data"]["url"].is_string())
    return f["picture"]["data"]["url"];
  return "";
}

}  // namespace

void InviteFriends::Awake() { instance = this; }

void InviteFriends::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void InviteFriends::OnEnable() {
  if (selectAllToggle) selectAllToggle->SetIsOn(true, false);
  if (!initialized || builtFor_ != SocialClient::Get().AccessToken().userId) BuildRows();
  ToggleSelectAll();
}

// The toggle's parent is the row, so destroying it takes the whole row. A visible panel rebuilds
// at once; a hidden one does so when next enabled, because initialized is now false.
void InviteFriends::Clear() {
  for (qe::Toggle* t : toggleList)
    if (t && t->node()->parent()) scene()->Destroy(t->node()->parent());
  toggleList.clear();
  initialized = false;
  if (node()->activeInHierarchy()) OnEnable();
}

void InviteFriends::BuildRows() {
  toggleList.clear();
  toggleList.reserve(GameStateManager::InvitableFriends.size());
  if (emptyText) emptyText->SetActive(GameStateManager::InvitableFriends.empty());
  // Leaves initialized and builtFor_ as they were, so the next time the panel is enabled it tries
  // again.
  if (GameStateManager::InvitableFriends.empty() || !userPrefab || !friendsconentTrans) return;
  // Rows stack down from the list's top, one row height apart.
  const float rowHeight = userPrefab->rect.sizeDelta.y + 12;
  friendsconentTrans->rect.sizeDelta.y = rowHeight * float(GameStateManager::InvitableFriends.size());
  for (const json& f : GameStateManager::InvitableFriends) {
    const std::string id = f.value("id", std::string());
    qe::Node* row = scene()->Instantiate(userPrefab, friendsconentTrans);
    row->SetName("friend" + std::to_string(toggleList.size()));
    // toggleList doesn't hold this row yet, so its size is the row's index. A prefab 88 high gives
    // a row height of 100: rows sit at -50, -150, -250, and ten friends make the list 1000 high.
    row->rect.anchoredPosition = {0, -rowHeight * (float(toggleList.size()) + 0.5f)};
    row->SetActive(true);
    if (auto* name = row->FindDeep("name")) name->GetComponent<qe::Text>()->text = f.value("first_name", std::string());
    auto* toggle = row->FindDeep("toggle")->GetComponent<qe::Toggle>();
    toggle->onValueChanged.push_back([this](bool on) { ToggleChanged(on); });
    toggleList.push_back(toggle);
    auto cached = GameStateManager::FriendImages.find(id);
    if (cached != GameStateManager::FriendImages.end()) {
      ShowPicture(row, cached->second);
      continue;
    }
    const std::string url = PictureUrl(f);
    if (url.empty()) continue;
    qe::Node* picture = row->FindDeep("picture");
    // The row may be gone when the picture comes: it is looked up again by node.
    SocialClient::Get().Download(url, [id, picture](const std::string& bytes) {
      // The download can outlive the panel, so the current instance is used in place of a captured
      // this. The captured picture pointer is only compared with those of the present rows, never
      // followed.
      InviteFriends* self = InviteFriends::instance;
      if (bytes.empty() || !self) return;  // the row stays without a picture
      const std::string file = SocialClient::SavePicture(id, bytes);
      if (file.empty()) return;
      // Stored even if no row matches any more, so the next build finds the picture without a
      // download.
      GameStateManager::FriendImages[id] = file;
      for (qe::Toggle* t : self->toggleList)
        if (t && t->node()->parent() && t->node()->parent()->FindDeep("picture") == picture)
          self->ShowPicture(t->node()->parent(), file);
    });
  }
  initialized = true;
  builtFor_ = SocialClient::Get().AccessToken().userId;
}

void InviteFriends::ShowPicture(qe::Node* row, const std::string& file) {
  qe::Node* picture = row->FindDeep("picture");
  if (!picture) return;
  if (auto* raw = picture->GetComponent<qe::RawImage>()) raw->texture = "file:" + file;
  if (qe::Node* placeholder = picture->FindDeep("placeholder")) placeholder->SetActive(false);
}

void InviteFriends::ToggleSelectAll() {
  const bool on = selectAllToggle && selectAllToggle->isOn();
  for (qe::Toggle* t : toggleList) t->SetIsOn(on, false);
}

void InviteFriends::ToggleChanged(bool value) {
  // Unticking one row unticks select-all too, but ticking the last row doesn't tick it again.
  if (!value && selectAllToggle && selectAllToggle->isOn()) selectAllToggle->SetIsOn(false, false);
}

void InviteFriends::SendInvite() {
  std::vector<std::string> ids;
  // Bounded by both lengths, since the friend list can change after the rows were built.
  for (size_t i = 0; i < toggleList.size() && i < GameStateManager::InvitableFriends.size(); ++i)
    if (toggleList[i]->isOn()) ids.push_back(GameStateManager::InvitableFriends[i].value("id", std::string()));
  SocialRequest::SendInvite(ids);
  node()->SetActive(false);
  AnalyticsManager::LogEvent("Social", "Invite_friends", 0);
}
