#pragma once
// Title and message, closed by the panel's own close button (ClosePopup). Its
// usual message is the network-failure notice.
#include <string>

#include "engine/Component.h"

namespace qe {
class Node;
class Text;
}  // namespace qe

class GenaricPopup : public qe::Component {
 public:
  static GenaricPopup* instance;
  static constexpr const char* kNetworkTitle = "Network Failure";
  static constexpr const char* kNetworkMessage =
      "Unable to connect to the network. Please check your network settings and login credentials and try "
      "again.";

  qe::Node* popup = nullptr;
  qe::Text* popupText = nullptr;
  qe::Text* popupTitleText = nullptr;

  void Awake() override;
  void OnDestroy() override;

  void setPopUp(const std::string& titleText, const std::string& description);
};
