// The hierarchical draw: a set whose key tracks play is transformed object by
// object through its parent chains at the animation time, then drawn with the
// passes of DrawSet.

#include "pd3d/pd3d.h"

// Not built yet: the set is drawn at its resting place. Will run the kinds'
// prepareAnimated sweep, then for each object build the camera and its chain
// and run transformAnimated (else transform), DrawSet, and restoreAnimated.
void DrawSetAnimated(uint32_t* frame, pd3d_object& set, float, const float*) {
  TransformSet(&set);
  DrawSet(frame, &set);
}
