// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportDrawings.h"

#include "BlendPicture.h"
#include "CommissioningReport.h"
#include "PlanningDrawing.h"
#include "PlanningMath.h"

#include <QPainter>

#include <algorithm>

namespace report::drawings {
namespace {

constexpr int kMargin = 10;
constexpr int kFrameHeightMax = 150;

QImage canvas(int height) {
    QImage image(kPageWidth * kScale, height * kScale, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void prepare(QPainter &painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(kScale, kScale);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    painter.setFont(font);
}

// The legend colour, darkened where it is too light to read on paper (the yellow of projector 1).
QColor ink(int projector) {
    QColor c = PlanningDrawing::projectorColours()[std::size_t(projector)];
    if (c.lightness() > 120) c = c.darker(150);
    return c;
}

double frameHeightFor(const Plan &plan, double scale) {
    if (plan.projectorWidth <= 0 || plan.projectorResV <= 0) return 80;
    return std::clamp(plan.projectorResV * scale, 40.0, double(kFrameHeightMax));
}

double imageScale(const Plan &plan) {
    const planning::SliceLayout layout = slices(plan);
    if (layout.count == 0 || !(layout.imageWidth > 0)) return 0;
    return (kPageWidth - 2 * kMargin) / layout.imageWidth;
}

} // namespace

int framesHeight(const Plan &plan) {
    const double scale = imageScale(plan);
    if (scale <= 0) return 40;
    return int(frameHeightFor(plan, scale)) + 2 * kMargin + 40;
}

QImage frames(const Plan &plan) {
    const int height = framesHeight(plan);
    QImage image = canvas(height);
    QPainter painter(&image);
    prepare(painter);
    const planning::SliceLayout layout = slices(plan);
    const double scale = imageScale(plan);
    if (scale <= 0) {
        painter.drawText(QRectF(0, 0, kPageWidth, height), Qt::AlignCenter,
                         QStringLiteral("No projectors to draw"));
        return image;
    }
    const double frameHeight = frameHeightFor(plan, scale);
    const double top = kMargin + 16;
    // The input image's outline, the frames on it, the overlaps where two frames share the image.
    painter.setPen(QPen(Qt::black, 0.6, Qt::DotLine));
    painter.drawRect(QRectF(kMargin, top, layout.imageWidth * scale, frameHeight));
    for (int p = 0; p < layout.count; ++p) {
        const planning::Slice &s = layout.slices[std::size_t(p)];
        const QRectF frame(kMargin + s.start * scale, top + (p % 2) * 3, (s.end - s.start) * scale,
                           frameHeight - 6);
        QColor fill = ink(p);
        fill.setAlpha(40);
        painter.fillRect(frame, fill);
        painter.setPen(QPen(ink(p), 1.6));
        painter.drawRect(frame);
        // The number in the part of the slice no other projector shares, so that labels never cross.
        const double shared = std::min(double(plan.overlap), (s.end - s.start) / 2) * scale;
        const QRectF own(frame.left() + (p > 0 ? shared : 0), frame.top(),
                         frame.width() - (p > 0 ? shared : 0) - (p + 1 < layout.count ? shared : 0),
                         frame.height());
        QFont number = painter.font();
        number.setPixelSize(16);
        number.setBold(true);
        painter.save();
        painter.setFont(number);
        painter.setPen(ink(p));
        painter.drawText(own, Qt::AlignCenter, QString::number(p + 1));
        painter.restore();
    }
    painter.setPen(Qt::black);
    painter.drawText(
        QRectF(kMargin, 0, kPageWidth - 2 * kMargin, top - 2), Qt::AlignLeft | Qt::AlignBottom,
        QStringLiteral("Input image, %1 x %2 pixels")
            .arg(planning::formatNumber(layout.imageWidth), planning::formatNumber(plan.imageHeight)));
    painter.drawText(QRectF(kMargin, top + frameHeight + 4, kPageWidth - 2 * kMargin, 30),
                     Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("Frames numbered as in the table above; "
                                    "neighbours overlap by %1 pixels.")
                         .arg(plan.overlap));
    return image;
}

QImage placement(const Plan &plan) {
    QImage image = canvas(kPlacementHeight);
    QPainter painter(&image);
    prepare(painter);
    const int lineY = 34;
    const int right = kPageWidth - kMargin - 30;
    painter.setPen(QPen(Qt::black, 1.2));
    painter.drawLine(QPointF(kMargin, lineY), QPointF(right, lineY));
    painter.drawText(QPointF(kMargin, lineY - 8), QStringLiteral("0"));
    const QString end = planning::formatGeneral(plan.screenWidth, 5);
    painter.drawText(QPointF(right - painter.fontMetrics().horizontalAdvance(end), lineY + 16), end);
    painter.drawText(QPointF(kMargin, 12), QStringLiteral("Projector centres on the screen (screen units)"));
    const QList<planning::PlacementMarker> markers =
        planning::placementMarkers(plan.projectors, plan.projectorWidth, plan.overlapPixels, plan.imageWidth,
                                   plan.screenWidth, right - kMargin);
    for (int p = 0; p < markers.size(); ++p) {
        const double x = kMargin + markers[p].x;
        painter.setPen(QPen(ink(p), 1.4, Qt::DashLine));
        painter.drawLine(QPointF(x, lineY - 4), QPointF(x, kPlacementHeight - 20));
        painter.setPen(Qt::black);
        const QString position = planning::formatGeneral(markers[p].position, 3);
        painter.drawText(QRectF(x - 40, lineY - 22, 80, 14), Qt::AlignCenter, position);
        painter.drawText(QRectF(x - 40, kPlacementHeight - 18, 80, 14), Qt::AlignCenter,
                         QStringLiteral("Proj %1").arg(p + 1));
    }
    return image;
}

int blendHeight() {
    const QSize size = BlendPicture::kDefaultSize;
    return kPageWidth * size.height() / size.width();
}

QImage blend(const blend::BlendWall &wall) {
    const QSize size = BlendPicture::kDefaultSize;
    const int scale = 2;
    QImage image(size * scale, QImage::Format_RGB32);
    image.fill(BlendPicture::background());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    BlendPicture::paint(painter, wall, size);
    return image;
}

} // namespace report::drawings
