#pragma once
// A one-button picture popup for the free gift, standing in for the popup family
// until it arrives: installs itself as Global's big-picture popup.
namespace qe {
class Node;
}

qe::Node* BuildGiftPopup(qe::Node* canvas);
