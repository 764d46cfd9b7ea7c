#pragma once
// A picture by resource path (or a solid colour when there is none), tinted by
// `color`. Sliced images keep their borders unscaled; filled images show only
// `fillAmount` (0..1) of the picture, from the left or from the bottom.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/RenderDevice.h"

namespace qe {

class Image : public Cloneable<Image, Graphic> {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillOrigin { Left, Bottom };

  std::string sprite;      // resource path, empty for a plain colour
  Type type = Type::Simple;
  float border = 0;        // sliced: border width in texture pixels (same on all sides)
  float borderScale = 1;   // sliced: canvas units per border pixel
  float fillAmount = 1;
  FillOrigin fillOrigin = FillOrigin::Left;
  bool preserveAspect = false;
  // A simple picture fills its rectangle without stretching: the middle part
  // of the picture with the rectangle's shape shows, the rest is cut off.
  bool cropToFill = false;

  void Draw(RenderDevice& device) override;

 private:
  void DrawSliced(RenderDevice& device, const TextureInfo& tex, const Quad& q);
};

// A texture drawn through a sub-rectangle (uv in 0..1); used for emoji tiles.
class RawImage : public Cloneable<RawImage, Graphic> {
 public:
  std::string texture;
  Rect uvRect{0, 0, 1, 1};
  void Draw(RenderDevice& device) override;
};

}  // namespace qe
