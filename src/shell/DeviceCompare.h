// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CompareDialog.h"
#include "CompareFlow.h"
#include "DeviceModel.h"

#include <QObject>

#include <functional>
#include <memory>

class CommandEngine;
class CommandSet;
class DeviceModel;
class DeviceReader;
class Host;
class QWidget;

// File > Compare with Kestrix(s): reads the devices beside the window's model, lists what differs, and
// on the user's word sends the window's values of those settings or takes the devices' values into the
// window (the model, then the pages as after a read).
class DeviceCompare : public QObject {
    Q_OBJECT
public:
    struct Parts {
        CommandEngine &engine;
        Host &host;
        DeviceModel &model;
        CommandSet &commands;
        DeviceReader &reader;
        QWidget &window; // the dialog's parent
    };
    // Shows the differences and returns what to do; replaceable so that tests can answer it.
    using Chooser = std::function<CompareDialog::Choice(const CompareFlow::Outcome &)>;

    DeviceCompare(const Parts &parts, QObject *parent = nullptr);

    void CompareWithKestrixs1Click();
    // After Send Current Settings: the devices read back and compared with `sent`, the window's model
    // with every value the push delivered written in (the push's own re-read of the outputs may have
    // replaced some in the model itself). Null when the link is down.
    struct Verification {
        std::unique_ptr<DeviceModel> pushed = std::make_unique<DeviceModel>();
        std::unique_ptr<DeviceModel> devices = std::make_unique<DeviceModel>();
        CompareFlow::Outcome outcome; // the settings a device does not hold; none it does not report
        qsizetype checked = 0;        // the settings compared
    };
    std::unique_ptr<Verification> readBack(const QByteArray &sent);
    // What the read-back found: when every setting took, the status bar says how many were verified;
    // otherwise the Compare dialog lists each setting a device acknowledged but does not hold, with its
    // usual choices ("Send Window Values" sends what the push sent).
    void report(const Verification &verification);
    void setChooser(Chooser chooser) { this->chooser = std::move(chooser); }

private:
    CompareDialog::Choice runDialog(const CompareFlow::Outcome &outcome) const;
    void act(const DeviceModel &window, const DeviceModel &devices, const CompareFlow::Outcome &outcome);
    void sendWindowValues(const DeviceModel &window, const QList<Difference> &rows);
    void takeDeviceValues(const DeviceModel &devices, const QList<Difference> &rows);

    CommandEngine &engine;
    Host &host;
    DeviceModel &model;
    CommandSet &commands;
    DeviceReader &reader;
    QWidget &window;
    Chooser chooser;
};
