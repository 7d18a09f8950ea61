// SPDX-License-Identifier: GPL-3.0-or-later
// lumivane-cli push --verify and --changed-only: the devices read back after a push and compared with
// what was sent, and a push that sends only what the devices do not already hold.
#include "ConfigFile.h"
#include "DeviceSession.h"
#include "DifferencePush.h"
#include "ExitStatus.h"
#include "FieldListing.h"
#include "SettingCheck.h"
#include "SettingDifferences.h"

#include <algorithm>

namespace cli {

namespace {

// A blank model makes each output record say which of its values its device reports, so that a value
// a device does not report is never taken as equal to the file's.
int readIntoBlankModel(DeviceSession &s) {
    s.model.applyImage(QByteArray(int(ConfigFile::FileSize), '\0'));
    return s.read();
}

int countUnreported(const QList<Difference> &rows) {
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const Difference &d) { return d.notReported; }));
}

} // namespace

int verifyPush(DeviceSession &s, const QByteArray &file, int devices) {
    if (int status = readIntoBlankModel(s)) return status;
    s.setPhase(DeviceSession::Phase::Done);
    QList<Difference> differing = differenceRows(file, s.model.image(), devices);
    const int unreported = countUnreported(differing);
    differing.removeIf([](const Difference &d) { return d.notReported; });
    const QString unseen =
        unreported ? QStringLiteral(" %1 value(s) the devices' records do not report could not be checked.")
                         .arg(unreported)
                   : QString();
    if (differing.isEmpty()) {
        const int checked = int(SettingCheck::sentValues(file, devices).size()) - unreported;
        s.note(QStringLiteral("Verified: %1 settings on %2 device(s).").arg(checked).arg(devices) + unseen);
        return ExitStatus::Ok;
    }
    writeText(s.streams.out, differenceLines(differing).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QStringList named;
    for (const Difference &d : differing)
        named << QStringLiteral("Kestrix %1 channel %2 %3: sent %4, holds %5")
                     .arg(d.device)
                     .arg(d.channel)
                     .arg(d.label.isEmpty() ? d.field : d.label, d.fileText, d.deviceText);
    // Said whatever -q asks: the status alone does not tell which settings did not take.
    s.say(QStringLiteral("Every command was acknowledged, but %1 setting(s) differ from what was sent: %2.")
              .arg(differing.size())
              .arg(named.join(QStringLiteral("; "))) +
          unseen);
    return ExitStatus::NotVerified;
}

int sendChangedOnly(DeviceSession &s, const QByteArray &file, int devices, int *sent) {
    if (int status = readIntoBlankModel(s)) return status;
    QList<Difference> rows = differenceRows(file, s.model.image(), devices);
    // A value the devices do not report cannot be shown to be equal: it goes out.
    for (Difference &d : rows)
        d.notReported = false;
    *sent = 0;
    // The values sent are the file's: the model holds it again, the devices' system records stay.
    s.model.applyImage(file);
    if (rows.isEmpty()) return ExitStatus::Ok;
    DifferencePush push(s.commands, s.model, s.host, [&s] { return s.engine.LinkActive(); });
    s.setPhase(DeviceSession::Phase::Pushing);
    const DifferencePush::Result result = push.send(rows);
    *sent = push.commandsSent();
    if (s.host.exitRequested() || !s.engine.LinkActive()) return ExitStatus::Communication;
    if (result == DifferencePush::Result::InvalidValue) return ExitStatus::InvalidValue;
    if (result == DifferencePush::Result::NotSent) return ExitStatus::Communication;
    return ExitStatus::Ok;
}

} // namespace cli
