// The single 2D drawing manager: fonts, the current 2D colour, lines, boxes and ovals.
#pragma once

namespace pelm {

class GUIManager {
 public:
  // Filled in with fonts and 2D drawing.
};

}  // namespace pelm
