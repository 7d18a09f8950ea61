// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

// One projector's frame in the placement drawing, in the drawing's pixels.
struct PlacementRect {
    qint32 left;
    qint32 top;
    qint32 right;
    qint32 bottom;

    bool operator==(const PlacementRect &other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    bool operator!=(const PlacementRect &other) const { return !(*this == other); }
};

// The wall as planned: the projectors and their resolution, the screen and the source image, the overlap
// between neighbouring projectors and the limits that follow from them. The Planning page works it out
// and writes it here; everything else that needs the plan (the other pages, the connection's device
// check, a push, the report) reads it from here. Not saved to the configuration file.
//
// Every setter emits changed() when, and only when, the value it writes differs from the one held.
class PlanModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kPlacementRects = 8;

    explicit PlanModel(QObject *parent = nullptr);

    // The projector count of the plan in force (0 before the first calculation). It can lag behind the
    // count chosen on the list while a choice is being checked, and a refused choice goes back to it.
    double projectorCount() const { return m_projectorCount; }
    void setProjectorCount(double count);
    // The projector count chosen on the Planning page's list, 1..8 (0 while nothing is chosen).
    int projectorChoice() const { return m_projectorChoice; }
    void setProjectorChoice(int count);
    // The input material alignment: 0 left justified, 1 centred (-1 while nothing is chosen).
    int alignment() const { return m_alignment; }
    void setAlignment(int alignment);

    // The projectors' native resolution.
    double projectorResH() const { return m_projectorResH; }
    double projectorResV() const { return m_projectorResV; }
    void setProjectorResH(double pixels);
    void setProjectorResV(double pixels);
    // The source image the wall needs, in pixels.
    double imageWidth() const { return m_imageWidth; }
    double imageHeight() const { return m_imageHeight; }
    void setImageWidth(double pixels);
    void setImageHeight(double pixels);
    // The output screen, in the user's units.
    double screenWidth() const { return m_screenWidth; }
    double screenHeight() const { return m_screenHeight; }
    void setScreenWidth(double width);
    void setScreenHeight(double height);
    double aspectRatio() const { return m_aspectRatio; }
    void setAspectRatio(double ratio);

    // The largest overlap the plan allows between neighbouring projectors (0: no limit worked out yet).
    double overlapPixels() const { return m_overlapPixels; }
    void setOverlapPixels(double pixels);
    // The overlap the slices and drawings were last worked out with.
    double overlapEditValue() const { return m_overlapEditValue; }
    void setOverlapEditValue(double pixels);
    // The overlap as its field shows it, typed but perhaps not yet accepted or sent (a push sends this).
    QString overlapText() const { return m_overlapText; }
    void setOverlapText(const QString &text);
    // The largest overlap the overlap width fields accept (half the projector width); the feather width
    // fields share it as their upper limit.
    qint32 maxOverlapWidth() const { return m_maxOverlapWidth; }
    void setMaxOverlapWidth(qint32 pixels);

    // What the input position fields accept for the channel shown on Source Setup.
    qint32 hPositionMin() const { return m_hPositionMin; }
    qint32 hPositionMax() const { return m_hPositionMax; }
    qint32 vPositionMin() const { return m_vPositionMin; }
    qint32 vPositionMax() const { return m_vPositionMax; }
    void setPositionLimits(qint32 hMin, qint32 hMax, qint32 vMin, qint32 vMax);

    // The source size device 1's output format stands for (1280 x 1024 until a device says otherwise).
    qint32 defaultSourceWidth() const { return m_defaultSourceWidth; }
    qint32 defaultSourceHeight() const { return m_defaultSourceHeight; }
    void setDefaultSourceSize(qint32 width, qint32 height);

    // The projector frames of the placement drawing, 0..7; another index gives an empty frame.
    PlacementRect placementRect(int index) const;
    void setPlacementRect(int index, const PlacementRect &rect);
    // The frames 110 pixels apart, as drawn when the window is first shown.
    void resetPlacementRects();

signals:
    void changed();

private:
    template <typename T> void assign(T &field, const T &value) {
        if (field == value) return;
        field = value;
        emit changed();
    }

    PlacementRect m_placementRects[kPlacementRects] = {};
    double m_projectorCount = 0;
    int m_projectorChoice = 0;
    int m_alignment = -1;
    double m_projectorResH = 1280;
    double m_projectorResV = 1024;
    double m_imageWidth = 0;
    double m_imageHeight = 0;
    double m_screenWidth = 30;
    double m_screenHeight = 10;
    double m_aspectRatio = 1.0;
    double m_overlapPixels = 0;
    double m_overlapEditValue = 0;
    QString m_overlapText;
    qint32 m_maxOverlapWidth = 640;
    qint32 m_hPositionMin = 0;
    qint32 m_hPositionMax = 0;
    qint32 m_vPositionMin = 0;
    qint32 m_vPositionMax = 0;
    qint32 m_defaultSourceWidth = 1280;
    qint32 m_defaultSourceHeight = 1024;
};
