// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceCompare.h"

#include "CommandEngine.h"
#include "DeviceModel.h"
#include "DeviceReader.h"
#include "DifferencePush.h"
#include "Host.h"
#include "SettingCheck.h"

#include <QWidget>

DeviceCompare::DeviceCompare(const Parts &parts, QObject *parent)
    : QObject(parent), engine(parts.engine), host(parts.host), model(parts.model), commands(parts.commands),
      reader(parts.reader), window(parts.window),
      chooser([this](const CompareFlow::Outcome &outcome) { return runDialog(outcome); }) {}

CompareDialog::Choice DeviceCompare::runDialog(const CompareFlow::Outcome &outcome) const {
    CompareDialog dialog(outcome.rows, outcome.devices, &window);
    dialog.exec();
    return dialog.choice();
}

// The menu guard holds CommandBusy throughout, the dialog included: nothing else talks to the devices
// between the read and what the user chooses to do with it.
void DeviceCompare::CompareWithKestrixs1Click() {
    if (!engine.LinkActive()) return;
    DeviceModel devices;
    const CompareFlow::Outcome outcome = CompareFlow(engine, host, model).compare(devices);
    if (!outcome.read) {
        if (!outcome.failure.isEmpty()) host.showMessage(outcome.failure);
        return;
    }
    act(model, devices, outcome);
}

void DeviceCompare::act(const DeviceModel &window, const DeviceModel &devices,
                        const CompareFlow::Outcome &outcome) {
    switch (chooser(outcome)) {
    case CompareDialog::SendWindowValues:
        sendWindowValues(window, outcome.rows);
        break;
    case CompareDialog::TakeDeviceValues:
        takeDeviceValues(devices, outcome.rows);
        break;
    case CompareDialog::Close:
        break;
    }
}

std::unique_ptr<DeviceCompare::Verification> DeviceCompare::readBack(const QByteArray &sent) {
    if (!engine.LinkActive()) return nullptr;
    auto v = std::make_unique<Verification>();
    v->pushed->applyImage(sent);
    v->outcome = CompareFlow(engine, host, *v->pushed).compare(*v->devices);
    // A value a device's record does not report cannot be checked; it is neither verified nor listed.
    const qsizetype unreported = v->outcome.rows.removeIf([](const Difference &d) { return d.notReported; });
    v->checked = SettingCheck::sentValues(sent, v->outcome.devices).size() - unreported;
    return v;
}

void DeviceCompare::report(const Verification &v) {
    if (!v.outcome.read) {
        if (!v.outcome.failure.isEmpty()) host.showMessage(v.outcome.failure);
        return;
    }
    if (v.outcome.rows.isEmpty()) {
        host.setStatusText(
            QStringLiteral("Verified: %1 settings on %2 device(s).").arg(v.checked).arg(v.outcome.devices));
        return;
    }
    act(*v.pushed, *v.devices, v.outcome);
}

// One batch, as Send Current Settings: the pages stay disabled from the first command to the last.
void DeviceCompare::sendWindowValues(const DeviceModel &window, const QList<Difference> &rows) {
    DifferencePush push(commands, window, host, [this] { return engine.LinkActive(); });
    CommandEngine::Batch batch(engine);
    push.send(rows);
}

void DeviceCompare::takeDeviceValues(const DeviceModel &devices, const QList<Difference> &rows) {
    model.applyImage(withDeviceValues(model.image(), devices.image(), rows));
    reader.refreshPagesFromModel(DeviceReader::Origin::Comparison);
}
