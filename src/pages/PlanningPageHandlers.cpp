// SPDX-License-Identifier: GPL-3.0-or-later
// The Planning page's calculator: its handlers and the computations they chain.
#include "PlanningPage.h"

#include "SettingCatalogue.h"

#include "BusyScope.h"
#include "DeviceModel.h"
#include "Host.h"
#include "ModelAccessors.h"
#include "OverlapWidthControl.h"
#include "PlanningDrawing.h"
#include "PlanningMath.h"
#include "PlanningPeers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <cmath>

using namespace planning;

namespace {
const int kCentredItem = 1;
const QString kNotAvailable = QStringLiteral("N/A");
const char *const kMaxCentred = "Error! Maximum number of projectors for center justified image is 7";
} // namespace

int PlanningPage::projectors() const {
    return numOfScreen->currentIndex() + 1;
}

void PlanningPage::takeOverLayout(const OutputInfo &record) {
    if (window()->isVisible()) {
        const bool alignDiffers = imageAlign->currentIndex() != record.Justification;
        const bool countDiffers = numOfScreen->currentIndex() != record.TotalProjectors - 1;
        QString what;
        if (alignDiffers && countDiffers)
            what = QStringLiteral("Number of Projectors and Input Material Alignment information");
        else if (alignDiffers)
            what = QStringLiteral("Input Material Alignment information");
        else if (countDiffers)
            what = QStringLiteral("Number of Projectors information");
        if (!what.isEmpty())
            host->showMessage(
                QStringLiteral("Warning. %1 read from Kestrix(s) does not match current values "
                               "in the Planning page. \rPlanning page values will be overwritten")
                    .arg(what));
    }
    showLayout(record);
}

void PlanningPage::showLayout(const OutputInfo &record) {
    overlapPlanning->setText(QString::number(record.OverlapWidth));
    if (record.Justification < imageAlign->count()) imageAlign->setCurrentIndex(record.Justification);
    if (record.TotalProjectors >= 1 && record.TotalProjectors <= numOfScreen->count()) {
        numOfScreen->setCurrentIndex(record.TotalProjectors - 1);
        plan->setProjectorCount(record.TotalProjectors);
    }
}

bool PlanningPage::centred() const {
    return imageAlign->currentIndex() == kCentredItem;
}

// Selects the count kept in ProjectorCount again; a count outside the list selects nothing new.
void PlanningPage::selectProjectors(double count) {
    const int n = int(std::trunc(count));
    if (isValidProjectorCount(n)) numOfScreen->setCurrentIndex(n - 1);
}

void PlanningPage::showAspect() {
    aspectLabel->setText(formatGeneral(plan->aspectRatio(), 3));
}

// A width the program worked out is shown whole, however long: the field's length limit is for typing.
void PlanningPage::showScreenWidth(const QString &text) {
    horizontalOut->setMaxLength(qMax(horizontalOut->maxLength(), int(text.size())));
    horizontalOut->setText(text);
}

void PlanningPage::showDevicesNeeded(int n) {
    kestrixCount->setText(QString::number(devicesNeeded(n)));
}

PlanningPage::PlanSnapshot PlanningPage::snapshot() const {
    return {plan->imageWidth(),
            plan->aspectRatio(),
            plan->screenWidth(),
            plan->overlapPixels(),
            plan->projectorCount(),
            plan->maxOverlapWidth(),
            horizontalOut->text(),
            imageSizeH->text(),
            aspectLabel->text(),
            kestrixCount->text(),
            overlap->text(),
            overlapPlanning->text(),
            plan->screenHeight(),
            plan->imageHeight(),
            plan->projectorResH(),
            plan->projectorResV(),
            projectorRes->currentIndex(),
            verticalOut->text(),
            imageSizeV->text(),
            contentNotes->toPlainText()};
}

void PlanningPage::restore(const PlanSnapshot &saved) {
    plan->setImageWidth(saved.imageWidth);
    plan->setAspectRatio(saved.aspect);
    plan->setScreenWidth(saved.screenWidth);
    plan->setOverlapPixels(saved.overlapPixels);
    plan->setProjectorCount(saved.projectorCount);
    plan->setMaxOverlapWidth(saved.maxOverlapWidth);
    showScreenWidth(saved.screenWidthText);
    imageSizeH->setText(saved.imageWidthText);
    aspectLabel->setText(saved.aspectText);
    kestrixCount->setText(saved.kestrixText);
    overlap->setText(saved.overlapText);
    overlapPlanning->setText(saved.overlapPlanningText);
    plan->setScreenHeight(saved.screenHeight);
    plan->setImageHeight(saved.imageHeight);
    plan->setProjectorResH(saved.projectorResH);
    plan->setProjectorResV(saved.projectorResV);
    projectorRes->setCurrentIndex(saved.projectorResItem);
    if (verticalOut->text() != saved.screenHeightText) {
        // Shown whole, as the horizontal size is: the length limit is for typing.
        verticalOut->setMaxLength(qMax(verticalOut->maxLength(), int(saved.screenHeightText.size())));
        verticalOut->setText(saved.screenHeightText);
    }
    imageSizeV->setText(saved.imageHeightText);
    if (contentNotes->toPlainText() != saved.notesText) contentNotes->setPlainText(saved.notesText);
}

void PlanningPage::SetPlanningDefaults() {
    plan->setScreenWidth(horizontalOut->text().toDouble());
    plan->setScreenHeight(verticalOut->text().toDouble());
    plan->setOverlapPixels(0);
    plan->setDefaultSourceSize(1280, 1024);
    peers->applyAdvancedMode();
    projectorRes->setCurrentIndex(2);
    ProjectorResComboBoxChange();
    numOfScreen->setCurrentIndex(0);
    NumOfScreenComboBoxChange();
    imageAlign->setCurrentIndex(kCentredItem);
}

bool PlanningPage::readScreenSize(QLineEdit *edit, const char *which, double *value) {
    bool ok = false;
    const double number = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        editing->setMessageText(QStringLiteral("Error! '%1' is not a valid %2 Output Screen Size value.")
                                    .arg(edit->text(), QString::fromLatin1(which)));
    } else if (number <= 0) {
        editing->setMessageText(QStringLiteral("Error! %1 Output Screen Size value must be greater than 0.")
                                    .arg(QString::fromLatin1(which)));
    } else {
        *value = number;
        return true;
    }
    host->showMessage(editing->messageText());
    edit->setFocus();
    return false;
}

void PlanningPage::CalcOutButtonClick() {
    BusyScope busy(editing->commandBusyFlag());
    if (!busy) return;
    calcOut->setEnabled(false);
    auto finish = qScopeGuard([this] { calcOut->setEnabled(true); });
    // The plan in force, with the screen size it was worked out for rather than the one just typed.
    PlanSnapshot before = snapshot();
    before.screenWidthText = formatGeneral(plan->screenWidth(), 5);
    before.screenHeightText = formatGeneral(plan->screenHeight(), 5);
    double width = 0, height = 0;
    if (!readScreenSize(horizontalOut, "Horizontal", &width)) return;
    plan->setScreenWidth(width);
    if (!readScreenSize(verticalOut, "Vertical", &height)) return;
    plan->setScreenHeight(height);
    // While linked the model is refreshed from the devices first (the pages are not).
    if (peers->linkActive() && !peers->readDevicesForCalculation()) return;

    peers->enableAfterCalculation();
    numOfScreen->setEnabled(true);
    imageAlign->setEnabled(true);
    plan->setAspectRatio(plan->screenWidth() / plan->screenHeight());
    showAspect();
    ComputeImageSize();
    // A screen that needs more projectors than a wall can have leaves the plan in force as it was: the
    // overlap worked out again for an image the projectors cannot cover would be sent with the next push.
    if (!ComputeProjectorCount()) {
        restore(before);
        return;
    }
    ComputeOverlap();
    WriteImageContentNotes();
}

const QList<SettingCatalogue::Resolution> &PlanningPage::resolutions() {
    static const QList<SettingCatalogue::Resolution> offered = SettingCatalogue::outputFormats().mid(1);
    return offered;
}

void PlanningPage::ProjectorResComboBoxChange() {
    const QList<SettingCatalogue::Resolution> &sizes = resolutions();
    const int item = projectorRes->currentIndex();
    // The plan in force, with the resolution it was worked out for (the list already shows the new one).
    PlanSnapshot before = snapshot();
    for (int i = 0; i < int(sizes.size()); ++i)
        if (sizes[i].width == plan->projectorResH() && sizes[i].height == plan->projectorResV())
            before.projectorResItem = i;
    if (item >= 0 && item < int(sizes.size())) {
        plan->setProjectorResH(sizes[item].width);
        plan->setProjectorResV(sizes[item].height);
    }
    ComputeImageSize();
    // A resolution that needs more projectors than a wall can have is refused like a calculation.
    if (!ComputeProjectorCount()) {
        restore(before);
        return;
    }
    WriteImageContentNotes();
}

void PlanningPage::ComputeImageSize() {
    const ImageSize size = imageSize(plan->projectorResV(), plan->aspectRatio());
    plan->setImageWidth(size.width);
    plan->setImageHeight(size.height);
    imageSizeH->setText(formatNumber(size.width));
    imageSizeV->setText(formatNumber(size.height));
}

bool PlanningPage::ComputeProjectorCount() {
    const int count = projectorCount(plan->projectorResH(), plan->projectorResV(), plan->aspectRatio());
    if (count > kMaxProjectors) {
        // The choice stays as it was, and so does the count it stands for.
        editing->setMessageText(
            QStringLiteral("Error! Minimum # of screen calculated is greater than %1. Please "
                           "enter valid Horizontal/Vertical Output Size and Projector Resolution.")
                .arg(kMaxProjectors));
        host->showMessage(editing->messageText());
        horizontalOut->setFocus();
        return false;
    }
    if (count < 1) {
        kestrixCount->setText(kNotAvailable);
        return true;
    }
    plan->setProjectorCount(count);
    numOfScreen->setCurrentIndex(count - 1);
    NumOfScreenComboBoxChange();
    const int devices = devicesNeeded(int(plan->projectorCount()));
    kestrixCount->setText(QString::number(devices));
    host->setStatusText(devices == 2 ? QStringLiteral("NOTE: Current settings require 2 Kestrixs.")
                                     : QStringLiteral("NOTE: Current settings require 1 Kestrix."));
    return true;
}

void PlanningPage::ComputeOverlap() {
    const int n = projectors();
    if (!isValidProjectorCount(n)) return;
    const double w = plan->projectorResH();
    const int bound = overlapUpperBound(n, w, editing->modelFromDevices(), SourceWidth(*model));
    const OverlapPlan overlapPlan = planOverlap(n, w, plan->imageWidth(), bound);
    plan->setOverlapPixels(overlapPlan.overlap);
    if (overlapPlan.imageWidthChanged) {
        plan->setProjectorCount(n);
        plan->setImageWidth(overlapPlan.imageWidth);
        imageSizeH->setText(formatNumber(overlapPlan.imageWidth));
        RecomputeAspect();
    }
    overlap->show(int(std::trunc(plan->overlapPixels())));
    plan->setMaxOverlapWidth(overlapPlan.maxOverlapWidth);
}

void PlanningPage::RecomputeAspect() {
    const AspectFromImage result =
        aspectFromImage(plan->imageWidth(), plan->imageHeight(), plan->screenHeight());
    if (!std::isfinite(result.aspect)) {
        aspectLabel->setText(kNotAvailable);
        return;
    }
    plan->setAspectRatio(result.aspect);
    plan->setScreenWidth(result.screenWidth);
    showAspect();
    showScreenWidth(formatGeneral(plan->screenWidth(), 5));
}

void PlanningPage::NumOfScreenComboBoxChange() {
    const int n = projectors();
    if (n == kMaxProjectors && centred()) {
        host->showMessage(QString::fromLatin1(kMaxCentred));
        selectProjectors(plan->projectorCount());
        return;
    }
    // The overlap's corrections for n may change the count, the image, the aspect, the screen width
    // and the overlap; a refused change puts the whole plan back as it was before.
    const PlanSnapshot before = snapshot();
    ComputeOverlap();
    if (peers->linkActive() && !peers->checkKestrixCount()) {
        restore(before);
        selectProjectors(before.projectorCount);
        return;
    }
    host->setBusyCursor(true);
    if (!editing->refreshing() && peers->linkActive()) {
        peers->sendProjectorCount(1, n);
        if (model->link().deviceCount() > 1) peers->sendProjectorCount(2, n);
    }
    peers->arrangeSystemGroups(n);
    ImageAlignComboBoxChange();
    peers->arrangeScreens(n);
    showDevicesNeeded(n);
    DrawPlanning();
    WriteImageContentNotes();
    host->setBusyCursor(false);
}

void PlanningPage::ImageAlignComboBoxChange() {
    if (centred() && projectors() >= kMaxProjectors) {
        host->showMessage(QString::fromLatin1(kMaxCentred));
        imageAlign->setCurrentIndex(0);
        ComputeScreenOffsets();
        return;
    }
    bool ok = false;
    const int overlapWidth = overlap->text().trimmed().toInt(&ok);
    // An overlap field that holds no number has nothing to send.
    if (!editing->refreshing() && peers->linkActive() && ok && imageAlign->currentIndex() >= 0) {
        peers->sendDisplayLayout(1, imageAlign->currentIndex(), overlapWidth);
        if (model->link().deviceCount() > 1)
            peers->sendDisplayLayout(2, imageAlign->currentIndex(), overlapWidth);
    }
    ComputeScreenOffsets();
}

void PlanningPage::ComputeScreenOffsets() {
    bool ok = false;
    const int overlapWidth = overlap->text().trimmed().toInt(&ok);
    if (ok) plan->setOverlapEditValue(overlapWidth);
    if (imageAlign->currentIndex() < 0) return;
    const SliceLayout layout =
        screenOffsets(projectors(), plan->projectorResH(), plan->overlapEditValue(), centred());
    for (int p = 1; p <= kMaxProjectors; ++p) {
        if (p <= layout.count)
            peers->showSlice(p, formatNumber(layout.slices[p - 1].start),
                             formatNumber(layout.slices[p - 1].end));
        else
            peers->showSlice(p, kNotAvailable, kNotAvailable);
    }
    if (std::isfinite(layout.imageWidth)) plan->setImageWidth(layout.imageWidth);
    imageSizeH->setText(formatNumber(layout.imageWidth));
}

void PlanningPage::DrawPlanning() {
    PlanningDrawing::Wall wall;
    wall.projectors = projectors();
    wall.overlapEdit = overlap->text().trimmed().toInt();
    wall.projectorResH = plan->projectorResH();
    wall.overlapPixels = plan->overlapPixels();
    wall.imageWidth = plan->imageWidth();
    wall.screenWidth = plan->screenWidth();
    wall.screenWidthText = horizontalOut->text();
    QList<FrameRect> frames;
    projectorImage->setPixmap(QPixmap::fromImage(PlanningDrawing::drawFrames(wall, &frames)));
    for (int k = 0; k < int(frames.size()); ++k)
        plan->setPlacementRect(k, {frames[k].left, frames[k].top, frames[k].right, frames[k].bottom});
    placementImage->setPixmap(QPixmap::fromImage(PlanningDrawing::drawPlacement(wall)));
    ComputeScreenOffsets();
}

void PlanningPage::WriteImageContentNotes() {
    contentNotes->setPlainText(imageContentNotes(projectors(), aspectLabel->text(),
                                                 int(plan->projectorResH()), int(plan->projectorResV()),
                                                 imageSizeH->text(), imageSizeV->text()));
}

void PlanningPage::RecomputeFromDeviceLayout() {
    const int n = projectors();
    if (!isValidProjectorCount(n)) return;
    const DeviceLayout layout =
        layoutFromDevices(n, SourceWidth(*model), SourceHeight(*model), model->output(1, 1).OverlapWidth);
    plan->setImageWidth(layout.imageWidth);
    if (std::isfinite(layout.aspect)) {
        plan->setAspectRatio(layout.aspect);
        plan->setScreenWidth(layout.screenWidth);
    }
    aspectLabel->setText(formatGeneral(layout.aspect, 3));
    showScreenWidth(formatGeneral(layout.screenWidth, 5));
    plan->setOverlapPixels(layout.overlap);
    plan->setProjectorResH(plan->defaultSourceWidth());
    plan->setProjectorResV(plan->defaultSourceHeight());
    plan->setImageHeight(plan->projectorResV());
    // The overlap fields' limit follows the projector width the devices imply.
    plan->setMaxOverlapWidth(int(std::trunc(plan->projectorResH() * 0.5)));
    imageSizeV->setText(formatNumber(plan->imageHeight()));
    static const int widths[] = {800, 1024, 1280};
    for (int item = 0; item < 3; ++item)
        if (plan->projectorResH() == widths[item]) projectorRes->setCurrentIndex(item);
    // The devices' wall is in force now, even should the overlap field's check that follows refuse it.
    imageSizeH->setText(formatNumber(plan->imageWidth()));
    showDevicesNeeded(n);
    WriteImageContentNotes();
}

void PlanningPage::OWidthEditExit() {
    overlap->OWidthEditExit();
}
