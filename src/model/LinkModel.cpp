// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinkModel.h"

LinkModel::LinkModel(QObject *parent) : QObject(parent) {}

void LinkModel::setDeviceCount(int count) {
    if (count == m_deviceCount) return;
    m_deviceCount = count;
    emit changed();
}

int LinkModel::deviceId(int device) const {
    return device == 1 || device == 2 ? m_deviceIds[device] : 0;
}

void LinkModel::setDeviceId(int device, int id) {
    if ((device != 1 && device != 2) || m_deviceIds[device] == id) return;
    m_deviceIds[device] = id;
    emit changed();
}

void LinkModel::setPort(int comNumber, const QString &path) {
    if (comNumber == m_comNumber && path == m_portPath) return;
    m_comNumber = comNumber;
    m_portPath = path;
    emit changed();
}

void LinkModel::setBaud(int baud) {
    if (baud == m_baud) return;
    m_baud = baud;
    emit changed();
}

void LinkModel::setControllerMode(bool on) {
    if (on == m_controllerMode) return;
    m_controllerMode = on;
    emit changed();
}
