/*
 * Fills the share popup from a request and carries out its buttons: copy the text, keep the
 * picture, open an e-mail. Show stores the request in request_ and the button handlers read it
 * from there, so they act on the one shown last. Show may also pause the game, which Close then
 * undoes.
 */
#include "rewards/NativeSharePanel.h"

#include <cctype>
#include <cstdio>
#include <system_error>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/net/Url.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "shell/PopupText.h"
#include "shell/SoundManager.h"

NativeSharePanel* NativeSharePanel::instance = nullptr;

void NativeSharePanel::Awake() {
  if (!instance) instance = this;
}

void NativeSharePanel::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void NativeSharePanel::Show(const NativeShareWrapper::Request& request) {
  request_ = request;
  bool picture = !request.picture.empty();
  if (popupTitleText) popupTitleText->text = request.subject;
  if (shareText) shareText->text = request.text;
  if (pictureFrame) pictureFrame->SetActive(picture);
  if (saveButton) saveButton->SetActive(picture);
  if (card) card->rect.sizeDelta.y = picture ? pictureHeight : textHeight;
  if (content) content->rect.anchoredPosition.y = picture ? 0 : -contentShift;
  if (pictureText) pictureText->text = picture ? "Your screen, ready to share" : "";
  if (shareImage) {
    shareImage->texture = picture ? "file:" + std::filesystem::absolute(request.picture).string() : "";
    if (qe::Node* placeholder = shareImage->node()->Find("placeholder")) placeholder->SetActive(!picture);
  }
  GameMnager* gm = GameMnager::instance;
  // Only an active game that is not yet paused gets paused here, and pausedGame_ records it, so
  // Close does not resume a game that was already paused before. A second Show before Close leaves
  // the record as it is.
  if (!pausedGame_ && gm && gm->node()->activeInHierarchy() && !gm->isPaused) {
    gm->PauseGame();
    pausedGame_ = true;
  }
  if (popup) popup->SetActive(true);
}

void NativeSharePanel::OnCopy() {
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
  bool ok = qe::Platform::Get().SetClipboardText(request_.text);
  Toast(ok ? "Copied! Paste it to your friends." : "Could not copy the text.");
}

void NativeSharePanel::OnSave() {
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
  qe::LocalDateTime t = qe::Clock::ToLocal(Global::now());
  char name[64];
  // Zero-padded parts from year down to second make the names sort by time. Two saves within the
  // same second share a name, and the later one replaces the earlier.
  std::snprintf(name, sizeof name, "quibbly %04d-%02d-%02d %02d-%02d-%02d.png", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  std::filesystem::path target = PicturesDir() / name;
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  // The copy sets ec anew, so a folder that could not be created is reported through the copy that
  // fails because of it.
  std::filesystem::copy_file(request_.picture, target, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) qe::LogWarning("share: could not keep the picture: " + ec.message());
  Toast(ec ? "Could not save the picture." : "Picture saved in your Quibbly pictures.");
}

void NativeSharePanel::OnEmail() {
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
  qe::Platform::Get().OpenURL(MailtoLink(request_.subject, request_.text));
}

void NativeSharePanel::Close() {
  if (popup) popup->SetActive(false);
  if (pausedGame_ && GameMnager::instance) GameMnager::instance->ResumeGame();
  pausedGame_ = false;
}

std::string NativeSharePanel::MailtoLink(const std::string& subject, const std::string& body) {
  // Left unencoded, an "&" in the subject or the text would begin a new field of the link and cut
  // the rest off.
  return "mailto:?subject=" + qe::net::Url::Encode(subject) + "&body=" + qe::net::Url::Encode(body);
}

std::filesystem::path NativeSharePanel::PicturesDir() {
  const std::filesystem::path& data = qe::Platform::Get().dataDir;
  // Without a data folder the pictures go below CacheDir, which then lies in the system's
  // temporary folder.
  return data.empty() ? NativeShareWrapper::CacheDir() / "pictures" : data / "pictures";
}

void NativeSharePanel::Toast(const std::string& text) {
  if (PopupText::instance) PopupText::instance->SetPopup(text, 2);
}
