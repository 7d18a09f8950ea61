// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

// The link to the devices as the program knows it: the port it is on, the line rate a change of link
// mode applies, the mode (a device on the line directly, or the Controller in between), how many devices
// are in use and the RS-485 IDs that address them. The connection writes it; the window's pages, the
// protocol's addressing and the tool read it.
//
// Every setter emits changed() when, and only when, the value it writes differs from the one held.
class LinkModel : public QObject {
    Q_OBJECT
public:
    explicit LinkModel(QObject *parent = nullptr);

    // Devices in use: 1 on a direct line, the Controller's count otherwise.
    int deviceCount() const { return m_deviceCount; }
    void setDeviceCount(int count);
    // The RS-485 ID of device 1 or 2 (1 and 2 until the Controller's count gives others); another device
    // number gives 0 and is not stored.
    int deviceId(int device) const;
    void setDeviceId(int device, int id);

    // The port the search found the devices on: its COM number (0: none yet) and the device behind it.
    int comNumber() const { return m_comNumber; }
    QString portPath() const { return m_portPath; }
    void setPort(int comNumber, const QString &path);

    // The line rate a change of link mode applies: the mode's own rate while the defaults are in force
    // (57600 through the Controller, 38400 direct). A rate picked from the Baud menu goes to the port only.
    int baud() const { return m_baud; }
    void setBaud(int baud);

    // True while the link goes through the Controller.
    bool controllerMode() const { return m_controllerMode; }
    void setControllerMode(bool on);

signals:
    void changed();

private:
    int m_deviceCount = 1;
    int m_deviceIds[3] = {0, 1, 2}; // index 0 is unused
    int m_comNumber = 0;
    QString m_portPath;
    int m_baud = 38400;
    bool m_controllerMode = false;
};
