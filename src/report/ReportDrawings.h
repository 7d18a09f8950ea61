// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

namespace blend {
struct BlendWall;
}

namespace report {

struct Plan;

// The pictures of the report, drawn for paper: white ground, lines and labels that read when printed,
// at three times the resolution of their size on the page (in 96 dpi pixels).
namespace drawings {

constexpr int kScale = 3;
// The width every picture takes on the page: the text width of an A4 page.
constexpr int kPageWidth = 680;

// The projectors' frames over the input image, each at its slice, with its number and its slice's
// ends in pixels; the overlaps shaded. Height on the page: framesHeight(plan).
QImage frames(const Plan &plan);
int framesHeight(const Plan &plan);

// The screen's width as a scale with a dashed marker at each projector's centre and its position in
// screen units, as the Planning page places them.
QImage placement(const Plan &plan);
constexpr int kPlacementHeight = 90;

// The blend preview's picture, at its own layout; height on the page: blendHeight().
QImage blend(const blend::BlendWall &wall);
int blendHeight();

} // namespace drawings
} // namespace report
