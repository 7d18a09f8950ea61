// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceModel.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

// The plan and the link tell their listeners of a change once, and say nothing when a write leaves the
// value as it was.
class tst_planlink : public QObject {
    Q_OBJECT

private slots:
    void oneSignalPerChange_data();
    void oneSignalPerChange();
    void addressesOutsideAreIgnored();
};

using Write = std::function<void(DeviceModel &)>;
Q_DECLARE_METATYPE(Write)

void tst_planlink::oneSignalPerChange_data() {
    QTest::addColumn<bool>("link");
    QTest::addColumn<Write>("write");
    auto plan = [](const char *name, Write write) { QTest::newRow(name) << false << write; };
    auto link = [](const char *name, Write write) { QTest::newRow(name) << true << write; };
    plan("projector count", [](DeviceModel &m) { m.plan().setProjectorCount(3); });
    plan("projector choice", [](DeviceModel &m) { m.plan().setProjectorChoice(5); });
    plan("alignment", [](DeviceModel &m) { m.plan().setAlignment(1); });
    plan("resolution H", [](DeviceModel &m) { m.plan().setProjectorResH(1024); });
    plan("resolution V", [](DeviceModel &m) { m.plan().setProjectorResV(768); });
    plan("image width", [](DeviceModel &m) { m.plan().setImageWidth(2816); });
    plan("image height", [](DeviceModel &m) { m.plan().setImageHeight(1024); });
    plan("screen width", [](DeviceModel &m) { m.plan().setScreenWidth(31.5); });
    plan("screen height", [](DeviceModel &m) { m.plan().setScreenHeight(12); });
    plan("aspect ratio", [](DeviceModel &m) { m.plan().setAspectRatio(3.3); });
    plan("overlap pixels", [](DeviceModel &m) { m.plan().setOverlapPixels(384); });
    plan("overlap edit value", [](DeviceModel &m) { m.plan().setOverlapEditValue(64); });
    plan("overlap text", [](DeviceModel &m) { m.plan().setOverlapText(QStringLiteral("64")); });
    plan("max overlap width", [](DeviceModel &m) { m.plan().setMaxOverlapWidth(512); });
    plan("position limits, one of four", [](DeviceModel &m) { m.plan().setPositionLimits(0, 0, 0, 36); });
    plan("default source size", [](DeviceModel &m) { m.plan().setDefaultSourceSize(1280, 768); });
    plan("placement rect", [](DeviceModel &m) { m.plan().setPlacementRect(7, {1, 2, 3, 4}); });
    plan("placement rects reset", [](DeviceModel &m) { m.plan().resetPlacementRects(); });
    link("device count", [](DeviceModel &m) { m.link().setDeviceCount(2); });
    link("device id 1", [](DeviceModel &m) { m.link().setDeviceId(1, 5); });
    link("device id 2", [](DeviceModel &m) { m.link().setDeviceId(2, 9); });
    link("port number", [](DeviceModel &m) { m.link().setPort(2, QString()); });
    link("port path", [](DeviceModel &m) { m.link().setPort(0, QStringLiteral("/dev/ttyUSB0")); });
    link("baud", [](DeviceModel &m) { m.link().setBaud(57600); });
    link("controller mode", [](DeviceModel &m) { m.link().setControllerMode(true); });
}

void tst_planlink::oneSignalPerChange() {
    QFETCH(bool, link);
    QFETCH(Write, write);
    DeviceModel model;
    QSignalSpy planSpy(&model.plan(), &PlanModel::changed);
    QSignalSpy linkSpy(&model.link(), &LinkModel::changed);
    QSignalSpy &spy = link ? linkSpy : planSpy;
    QSignalSpy &other = link ? planSpy : linkSpy;
    write(model);
    QCOMPARE(spy.count(), 1);
    write(model);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(other.count(), 0);
}

void tst_planlink::addressesOutsideAreIgnored() {
    DeviceModel model;
    QSignalSpy planSpy(&model.plan(), &PlanModel::changed);
    QSignalSpy linkSpy(&model.link(), &LinkModel::changed);
    model.link().setDeviceId(0, 7);
    model.link().setDeviceId(3, 7);
    model.plan().setPlacementRect(8, {1, 2, 3, 4});
    model.plan().setPlacementRect(-1, {1, 2, 3, 4});
    QCOMPARE(linkSpy.count(), 0);
    QCOMPARE(planSpy.count(), 0);
    QCOMPARE(model.link().deviceId(0), 0);
    QCOMPARE(model.link().deviceId(3), 0);
    QCOMPARE(model.link().deviceId(2), 2);
    QCOMPARE(model.plan().placementRect(8).right, 0);
}

QTEST_GUILESS_MAIN(tst_planlink)
#include "tst_planlink.moc"
