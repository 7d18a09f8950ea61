// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlanModel.h"

PlanModel::PlanModel(QObject *parent) : QObject(parent) {}

void PlanModel::setProjectorCount(double count) {
    assign(m_projectorCount, count);
}

void PlanModel::setProjectorChoice(int count) {
    assign(m_projectorChoice, count);
}

void PlanModel::setAlignment(int alignment) {
    assign(m_alignment, alignment);
}

void PlanModel::setProjectorResH(double pixels) {
    assign(m_projectorResH, pixels);
}

void PlanModel::setProjectorResV(double pixels) {
    assign(m_projectorResV, pixels);
}

void PlanModel::setImageWidth(double pixels) {
    assign(m_imageWidth, pixels);
}

void PlanModel::setImageHeight(double pixels) {
    assign(m_imageHeight, pixels);
}

void PlanModel::setScreenWidth(double width) {
    assign(m_screenWidth, width);
}

void PlanModel::setScreenHeight(double height) {
    assign(m_screenHeight, height);
}

void PlanModel::setAspectRatio(double ratio) {
    assign(m_aspectRatio, ratio);
}

void PlanModel::setOverlapPixels(double pixels) {
    assign(m_overlapPixels, pixels);
}

void PlanModel::setOverlapEditValue(double pixels) {
    assign(m_overlapEditValue, pixels);
}

void PlanModel::setOverlapText(const QString &text) {
    assign(m_overlapText, text);
}

void PlanModel::setMaxOverlapWidth(qint32 pixels) {
    assign(m_maxOverlapWidth, pixels);
}

void PlanModel::setPositionLimits(qint32 hMin, qint32 hMax, qint32 vMin, qint32 vMax) {
    if (hMin == m_hPositionMin && hMax == m_hPositionMax && vMin == m_vPositionMin && vMax == m_vPositionMax)
        return;
    m_hPositionMin = hMin;
    m_hPositionMax = hMax;
    m_vPositionMin = vMin;
    m_vPositionMax = vMax;
    emit changed();
}

void PlanModel::setDefaultSourceSize(qint32 width, qint32 height) {
    if (width == m_defaultSourceWidth && height == m_defaultSourceHeight) return;
    m_defaultSourceWidth = width;
    m_defaultSourceHeight = height;
    emit changed();
}

PlacementRect PlanModel::placementRect(int index) const {
    return index >= 0 && index < kPlacementRects ? m_placementRects[index] : PlacementRect{};
}

void PlanModel::setPlacementRect(int index, const PlacementRect &rect) {
    if (index >= 0 && index < kPlacementRects) assign(m_placementRects[index], rect);
}

void PlanModel::resetPlacementRects() {
    bool differs = false;
    for (int i = 0; i < kPlacementRects; ++i) {
        const PlacementRect rect{5 + 110 * i, 5, 115 + 110 * i, 99};
        differs = differs || m_placementRects[i] != rect;
        m_placementRects[i] = rect;
    }
    if (differs) emit changed();
}
