#pragma once
// Layout faults of the scene as it stands: buttons covered by or overlapping
// other buttons, buttons under the ad banner or outside the window, labels
// whose drawn text leaves their button's face or their card or runs under
// another button, and resting tiles that overlap each other or a button, or lie
// under the banner or outside the window; pool cells outside their card's face,
// off its centre or above a blank stretch of card. One readable line per fault.
#include <string>
#include <vector>

namespace qe {
class RenderDevice;
class Scene;
}  // namespace qe

// `device` measures text as the screen draws it.
std::vector<std::string> LayoutFaults(qe::Scene& scene, qe::RenderDevice& device);
