// SPDX-License-Identifier: GPL-3.0-or-later
// lumivane-cli push --verify and --changed-only, run as a separate process against the built-in
// simulator on a pseudo-terminal, with the bytes the simulator received checked.
#include "CliRun.h"
#include "KestrixSimulator.h"
#include "ModelFields.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const ModelFields::Field &output(const char *name) {
    const ModelFields::Field *f = ModelFields::find(ModelFields::Record::Output, QString::fromLatin1(name));
    if (!f) qFatal("no field %s", name);
    return *f;
}

// The setting commands the simulator received (the probes, the count and the queries left out).
QList<QByteArray> commandsReceived(const KestrixSimulator &sim) {
    QList<QByteArray> commands;
    for (const SimRequest &r : sim.requests())
        if (r.kind == SimRequest::Command) commands << r.command;
    return commands;
}

} // namespace

class TestCliPushCheck : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void verifiedPushNamesWhatTheDevicesIgnored_data();
    void verifiedPushNamesWhatTheDevicesIgnored();
    void changedOnlySendsWhatDiffers();
    void dryRunTakesNeither();

private:
    QStringList device(const QString &command, const QStringList &rest = {}) const {
        return QStringList{command} + rest +
               QStringList{QStringLiteral("--com1"),         sim->slavePath(),
                           QStringLiteral("--com2"),         QStringLiteral("/nonexistent/lumivane-com2"),
                           QStringLiteral("--pacing-scale"), QStringLiteral("0.1")};
    }
    QString path(const char *name) const { return dir->filePath(QString::fromLatin1(name)); }
    // The devices' own settings read into a file, with device 2's black level of channel 3 set to 33.
    QString editedWall();

    std::unique_ptr<KestrixSimulator> sim;
    std::unique_ptr<QTemporaryDir> dir;
};

void TestCliPushCheck::init() {
    sim = std::make_unique<KestrixSimulator>(SimOptions::builtIn());
    QString error;
    QVERIFY2(sim->start(&error), qPrintable(error));
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestCliPushCheck::cleanup() {
    sim.reset();
    dir.reset();
}

QString TestCliPushCheck::editedWall() {
    const Run read = runCli(device(QStringLiteral("read"), {QStringLiteral("-o"), path("wall.kxc")}));
    if (read.status != 0) qWarning("read: %s", qPrintable(read.err));
    QFile file(path("wall.kxc"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray image = file.readAll();
    file.close();
    ModelFields::setValue(image, output("BlackLevel"), 2, 3, 33);
    QFile edited(path("edited.kxc"));
    if (!edited.open(QIODevice::WriteOnly) || edited.write(image) != image.size()) return {};
    return edited.fileName();
}

void TestCliPushCheck::verifiedPushNamesWhatTheDevicesIgnored_data() {
    QTest::addColumn<QByteArray>("ignored");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("named");
    QTest::newRow("every command taken") << QByteArray() << 0 << QString();
    QTest::newRow("black level ignored")
        << QByteArray("BLKGN") << 8 << QStringLiteral("Kestrix 2 channel 3 Black Level: sent 33, holds 0");
}

// A device that acknowledges a command but keeps its old value (firmware that clamps or ignores it)
// is caught by the read-back: the setting is named on stderr, listed on stdout as diff lists it, and the
// status is 8. Without it the push ends 0 saying how many settings were verified.
void TestCliPushCheck::verifiedPushNamesWhatTheDevicesIgnored() {
    QFETCH(QByteArray, ignored);
    QFETCH(int, status);
    QFETCH(QString, named);
    const QString file = editedWall();
    QVERIFY(!file.isEmpty());
    SimOptions options = sim->options();
    options.ignoredToken = ignored;
    sim->setOptions(options);

    const Run push = runCli(device(QStringLiteral("push"), {file, QStringLiteral("--verify")}));
    QVERIFY2(push.status == status, qPrintable(push.err));
    if (status == 0) {
        QVERIFY2(push.err.contains(
                     QRegularExpression(QStringLiteral("Verified: \\d+ settings on 2 device\\(s\\)"))),
                 qPrintable(push.err));
        QCOMPARE(push.out, QString());
        return;
    }
    QVERIFY2(push.err.contains(named), qPrintable(push.err));
    QVERIFY2(!push.err.contains(QStringLiteral("Verified")), qPrintable(push.err));
    const QStringList lines = push.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1].simplified(), QStringLiteral("2 3 BlackLevel 33 0"));
    // The command did go out and was acknowledged.
    QVERIFY(commandsReceived(*sim).contains("BLKGN 3 33"));
}

// After one edit, a re-push with --changed-only sends that one command and nothing else; a second run
// finds nothing to send.
void TestCliPushCheck::changedOnlySendsWhatDiffers() {
    const QString file = editedWall();
    QVERIFY(!file.isEmpty());
    sim->clearRequests();
    const Run push = runCli(device(QStringLiteral("push"), {file, QStringLiteral("--changed-only")}));
    QVERIFY2(push.status == 0, qPrintable(push.err));
    QCOMPARE(commandsReceived(*sim), QList<QByteArray>{"BLKGN 3 33"});
    QCOMPARE(sim->device(2).outputs[2].blackLevel, quint8(33));
    QVERIFY2(push.err.contains(QStringLiteral("Sent the 1 command(s)")), qPrintable(push.err));

    sim->clearRequests();
    const Run again = runCli(
        device(QStringLiteral("push"), {file, QStringLiteral("--changed-only"), QStringLiteral("--verify")}));
    QVERIFY2(again.status == 0, qPrintable(again.err));
    QCOMPARE(commandsReceived(*sim), QList<QByteArray>{});
    QVERIFY2(again.err.contains(QStringLiteral("Nothing to send")), qPrintable(again.err));
    QVERIFY2(again.err.contains(QStringLiteral("Verified:")), qPrintable(again.err));
}

void TestCliPushCheck::dryRunTakesNeither() {
    for (const QString &other : {QStringLiteral("--verify"), QStringLiteral("--changed-only")}) {
        const Run run = runCli({QStringLiteral("push"), QStringLiteral("--dry-run"), other, path("any.kxc")});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(QStringLiteral("cannot be combined with ") + other), qPrintable(run.err));
    }
}

QTEST_GUILESS_MAIN(TestCliPushCheck)
#include "tst_clipushcheck.moc"
