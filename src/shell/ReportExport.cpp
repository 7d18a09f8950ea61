// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportExport.h"

#include "BlendPreviewPage.h"
#include "CommandEngine.h"
#include "CommissioningReport.h"
#include "DeviceModel.h"
#include "Host.h"
#include "Preferences.h"
#include "ReportDetailsDialog.h"
#include "TApdComPort.h"

#include <QDateTime>
#include <QFileDialog>
#include <QWidget>

#include <algorithm>

namespace {
const char *const kPdfFilter = "PDF documents (*.pdf)";
} // namespace

ReportExport::ReportExport(const Parts &parts, QObject *parent)
    : QObject(parent), host(parts.host), model(parts.model), engine(parts.engine), preview(parts.preview),
      window(parts.window), preferences(parts.preferences), noteDialog([this] { return runNoteDialog(); }),
      saveDialog([this] { return runSaveDialog(); }) {}

std::optional<ReportExport::Details> ReportExport::runNoteDialog() const {
    ReportDetailsDialog dialog(preferences.installer(), &window);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return Details{dialog.siteNote(), dialog.installer()};
}

QString ReportExport::runSaveDialog() const {
    QFileDialog dialog(&window);
    dialog.setObjectName(QStringLiteral("ReportSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromLatin1(kPdfFilter));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

void ReportExport::settingsReplaced(const QString &, DeviceReader::Origin origin) {
    replacedBy = origin;
    replacedImage = model.image();
}

report::Source ReportExport::source(const Details &details) const {
    const PlanModel &planned = model.plan();
    const LinkModel &link = model.link();
    const bool linked = engine.LinkActive();
    const bool controller = engine.controllerMode();
    report::Source s;
    s.written = QDateTime::currentDateTime();
    s.siteNote = details.siteNote;
    s.installer = details.installer;
    s.image = model.image();

    report::Plan &plan = s.plan;
    plan.screenWidth = planned.screenWidth();
    plan.screenHeight = planned.screenHeight();
    plan.projectorResH = int(planned.projectorResH());
    plan.projectorResV = int(planned.projectorResV());
    plan.projectorWidth = planned.projectorResH();
    plan.projectors = planned.projectorChoice();
    plan.centred = planned.alignment() == 1;
    plan.overlap = int(planned.overlapEditValue());
    plan.overlapPixels = planned.overlapPixels();
    plan.imageWidth = planned.imageWidth();
    plan.imageHeight = planned.imageHeight();

    // The devices in use, or as many as the wall needs when none is connected.
    s.devices = linked ? std::clamp(link.deviceCount(), 1, 2)
                       : std::max(report::devicesIn(s.image), plan.projectors > 4 ? 2 : 1);
    s.origin = QStringLiteral("the Lumivane window");
    if (replacedBy) {
        switch (*replacedBy) {
        case DeviceReader::Origin::Read:
            s.origin += QStringLiteral(", as read from the Kestrix(s)");
            break;
        case DeviceReader::Origin::File:
            s.origin += QStringLiteral(", as loaded from a file");
            break;
        case DeviceReader::Origin::Comparison:
            s.origin += QStringLiteral(", as taken from the Kestrix(s) in a comparison");
            break;
        }
        // Edits that were taken back (undone, reverted) leave the records as they came.
        if (model.image() != replacedImage) s.origin += QStringLiteral(" and edited since");
    }
    s.idsKnown = linked;
    s.versionsKnown = model.editing().modelFromDevices();
    for (int d = 1; d <= 2; ++d)
        s.info[d] = {linked && controller ? link.deviceId(d) : 0, model.system(d).version()};

    const TApdComPort &port = engine.port();
    s.link = {QStringLiteral("Port: %1 (COM %2), %3")
                  .arg(port.devicePath())
                  .arg(port.ComNumber())
                  .arg(port.isOpen() ? QStringLiteral("open") : QStringLiteral("closed")),
              QStringLiteral("Baud: %1").arg(port.Baud()),
              QStringLiteral("Mode: %1")
                  .arg(controller ? QStringLiteral("through the Controller (RS-485)")
                                  : QStringLiteral("direct (RS-232)"))};
    s.linkState = linked ? report::LinkState::Established : report::LinkState::Down;

    // The Blend Preview's own wall: its plan, its projector gamma.
    preview.refresh();
    s.blend = preview.wall().input;
    return s;
}

void ReportExport::ExportCommissioningReport1Click() {
    const std::optional<Details> details = noteDialog();
    if (!details) return;
    preferences.setInstaller(details->installer.trimmed());
    const QString path = saveDialog();
    if (path.isEmpty()) return;
    host.setBusyCursor(true);
    QString error;
    const bool written = report::writePdf(source(*details), path, &error);
    host.setBusyCursor(false);
    if (!written)
        host.showMessage(QStringLiteral("Error! The commissioning report could not be written to %1: %2")
                             .arg(path, error));
}
