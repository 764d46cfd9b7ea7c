#pragma once
// The share sheet on desktop: shows what would be shared (subject, text and,
// for a help request, the screenshot), copies the text to the clipboard, keeps
// a copy of the screenshot among the player's pictures, and opens an e-mail.
// A game in play is paused while it shows.
#include <filesystem>
#include <string>

#include "engine/Component.h"
#include "rewards/NativeShareWrapper.h"

namespace qe {
class Node;
class RawImage;
class Text;
}  // namespace qe

class NativeSharePanel : public qe::Component {
 public:
  static NativeSharePanel* instance;

  qe::Node* popup = nullptr;
  qe::Text* popupTitleText = nullptr;  // the subject
  qe::Text* shareText = nullptr;
  qe::Node* pictureFrame = nullptr;  // shown for a share with a picture
  qe::RawImage* shareImage = nullptr;  // the screenshot, once pictures load from files
  qe::Text* pictureText = nullptr;
  qe::Node* saveButton = nullptr;  // only with a picture
  // The card, and its lower part (text and buttons): a share without a picture
  // has a short card with the lower part moved up under the title.
  qe::Node *card = nullptr, *content = nullptr;
  float pictureHeight = 1060, textHeight = 460, contentShift = 115;

  void Awake() override;
  void OnDestroy() override;

  void Show(const NativeShareWrapper::Request& request);
  void OnCopy();
  void OnSave();
  void OnEmail();
  void Close();

  const NativeShareWrapper::Request& request() const { return request_; }

  // "mailto:" with the subject and the text as the body, percent-encoded.
  static std::string MailtoLink(const std::string& subject, const std::string& body);
  // Where a kept screenshot goes: "pictures" in the player's data folder.
  static std::filesystem::path PicturesDir();

 private:
  void Toast(const std::string& text);
  NativeShareWrapper::Request request_;
  bool pausedGame_ = false;
};
