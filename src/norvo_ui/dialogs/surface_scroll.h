#pragma once

class QScrollArea;

namespace norvo {

/**
 * Sets up a scroll area that lies on a surface painted by its owner: no
 * frame, never the focus, its content as wide as the area and scrolling only
 * up and down, and clear, so the surface shows through.
 */
void setUpSurfaceScroll(QScrollArea* scroll);

} // namespace norvo
