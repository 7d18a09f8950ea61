// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace report {

struct Source;

// One row of a settings table: the setting's title and unit as the pages show them, and one value per
// column (screen or device) as the page would show it.
struct SettingRow {
    QString title;
    QString unit;
    QStringList values;
    QList<bool> compared; // per column: false where the value is not judged against the others
                          // (a wall's outer edge, never blended)
    // Per column: whether the value differs from the one most columns hold.
    QList<bool> odd() const;
};

// A page of the program and what it holds for the wall: the per-screen values of the screens in use
// and the values each device holds once for all its channels.
struct PageSettings {
    QString page; // "Source Setup"
    QList<int> screens;
    QList<SettingRow> perScreen;
    QList<int> devices;
    QList<SettingRow> perDevice;
};

// The pages with the settings of the wall's screens (only those the plan uses) and of the listed
// devices, in the order the program shows its pages.
QList<PageSettings> pageSettings(const Source &source);

// The pages' tables as HTML, values that differ from the rest marked.
QString settingsSection(const Source &source);

// Every record value of the listed devices by channel under its record name, for support.
QString appendixSection(const Source &source);

} // namespace report
