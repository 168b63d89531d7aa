// The look of a group box and an option's frame: the line runs through the middle of the
// title, as the designs assume, so that a first radio button placed a line and a half below
// the box's top sits inside the frame and clear of it.
#pragma once

class QStyle;

namespace rt::detail {

// The style every group box of a window draws with (owned by the application).
QStyle* GroupFrameStyle();

} // namespace rt::detail
