// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportSettings.h"

#include "CommissioningReport.h"
#include "ConfigFile.h"
#include "DeviceModel.h"
#include "ModelAccessors.h"
#include "ModelFields.h"
#include "OutputInfo.h"
#include "PlanningMath.h"
#include "ReportHtml.h"
#include "SettingCatalogue.h"
#include "SettingCheck.h"

#include <cstring>

namespace report {
namespace {

using SettingCatalogue::Setting;

int deviceOf(int screen) {
    return (screen - 1) / planning::kProjectorsPerDevice + 1;
}

int channelOf(int screen) {
    return (screen - 1) % planning::kProjectorsPerDevice + 1;
}

// The page of the program that shows the setting; empty for values no page sets (the device's place
// in the wall, the first seam gain's position).
QString pageOf(const Setting &s) {
    if (s.record == ModelFields::Record::Input) return QStringLiteral("Source Setup");
    const QLatin1String field(s.field);
    if (field == QLatin1String("ProjectorGroup") || field == QLatin1String("SeamStart")) return {};
    if (field == QLatin1String("TotalProjectors") || field == QLatin1String("Justification"))
        return QStringLiteral("Planning");
    switch (s.command) {
    case DeviceCommand::SeamGains:
    case DeviceCommand::SeamBridge:
    case DeviceCommand::BridgeThreshold:
        return QStringLiteral("Seam Removal");
    default:
        return QStringLiteral("Display Setup");
    }
}

const QStringList &pageOrder() {
    static const QStringList pages{QStringLiteral("Planning"), QStringLiteral("Source Setup"),
                                   QStringLiteral("Display Setup"), QStringLiteral("Seam Removal")};
    return pages;
}

bool outputHoldsAnything(const QByteArray &image, int device, int channel) {
    OutputInfo out{};
    std::memcpy(&out, image.constData() + ConfigFile::outputRecordOffset(device, channel), sizeof out);
    return !holdsNoChannelValues(out);
}

// The value a record holds, or "not reported" for a halo or feathering value its record form does not
// carry. A record that holds nothing at all (never read, loaded or set) shows its zeros as they are.
QString heldText(const QByteArray &image, const ModelFields::Field &field, int device, int channel,
                 const Setting *setting) {
    if (field.record == ModelFields::Record::Output && !SettingCheck::holds(image, field, device, channel) &&
        outputHoldsAnything(image, device, channel))
        return QStringLiteral("not reported");
    if (!setting) return ModelFields::text(image, field, device, channel);
    return setting->valueText(ModelFields::value(image, field, device, channel));
}

// The wall's outer edges (screen 1's left, the last screen's right) are never blended.
bool outerEdge(const Setting &s, int screen, int lastScreen) {
    const QLatin1String group(s.group);
    if (group != QLatin1String("Halo Removal") && group != QLatin1String("Edge Feathering (Advanced)"))
        return false;
    return (s.part == 'L' && screen == 1) || (s.part == 'R' && screen == lastScreen);
}

QString unitText(const Setting &s) {
    return QLatin1String(s.unit);
}

QString marked(const SettingRow &row, int column, const QList<bool> &odd) {
    const QString value = markup::esc(row.values[column]);
    if (!row.compared[column]) return QStringLiteral("<span style=\"color:#808080\">%1</span>").arg(value);
    if (odd[column]) return QStringLiteral("<b>%1 *</b>").arg(value);
    return value;
}

QString rowsTable(const QString &first, const QStringList &columns, const QList<SettingRow> &rows) {
    const int valueColumns = int(columns.size());
    const int labelWidth = 27, unitWidth = 7;
    QList<int> widths{labelWidth, unitWidth};
    const int each = valueColumns > 0 ? (100 - labelWidth - unitWidth) / valueColumns : 0;
    for (int c = 0; c < valueColumns; ++c)
        widths << each;
    QList<QStringList> cells{QStringList{markup::esc(first), QStringLiteral("Unit")} + columns};
    QList<int> oddRows;
    for (const SettingRow &row : rows) {
        const QList<bool> odd = row.odd();
        QStringList line{markup::esc(row.title), markup::esc(row.unit)};
        for (int c = 0; c < row.values.size(); ++c)
            line << marked(row, c, odd);
        cells << line;
        if (odd.contains(true)) oddRows << int(cells.size()) - 1;
    }
    // A row with an odd value is tinted, so that the eye finds it on the printed page.
    return markup::markupTable(cells, widths, true, oddRows);
}

} // namespace

QList<bool> SettingRow::odd() const {
    QList<bool> result(values.size(), false);
    QStringList judged;
    for (int c = 0; c < values.size(); ++c)
        if (compared[c]) judged << values[c];
    if (judged.size() < 2) return result;
    // The value most columns hold; on a tie the leftmost of them.
    QString common;
    qsizetype most = 0;
    for (const QString &v : judged) {
        const qsizetype n = judged.count(v);
        if (n > most) {
            most = n;
            common = v;
        }
    }
    for (int c = 0; c < values.size(); ++c)
        result[c] = compared[c] && values[c] != common;
    return result;
}

QList<PageSettings> pageSettings(const Source &source) {
    QList<int> screens;
    for (int d = 1; d <= source.devices; ++d)
        screens += screensInUse(source.plan, d);
    const int lastScreen = screens.isEmpty() ? 0 : screens.constLast();
    QList<int> devices;
    for (int d = 1; d <= source.devices; ++d)
        devices << d;

    QList<PageSettings> pages;
    for (const QString &name : pageOrder()) {
        PageSettings page;
        page.page = name;
        page.screens = screens;
        page.devices = devices;
        for (const Setting &s : SettingCatalogue::all()) {
            if (pageOf(s) != name) continue;
            const ModelFields::Field *field = ModelFields::find(s.record, QLatin1String(s.field));
            if (!field) continue;
            SettingRow row{s.title(), unitText(s), {}, {}};
            if (s.deviceWide()) {
                for (int d : devices) {
                    row.values << heldText(source.image, *field, d, 1, &s);
                    row.compared << true;
                }
                page.perDevice << row;
            } else {
                for (int screen : screens) {
                    row.values << heldText(source.image, *field, deviceOf(screen), channelOf(screen), &s);
                    row.compared << !outerEdge(s, screen, lastScreen);
                }
                page.perScreen << row;
            }
        }
        pages << page;
    }
    return pages;
}

QString settingsSection(const Source &source) {
    QString out = markup::heading(1, QStringLiteral("Settings of the wall"), true);
    out += markup::paragraph(
        QStringLiteral("The settings of the screens the wall uses, page by page as the program shows them. "
                       "A value in bold with a star (*) differs from the value most screens (or, for a value "
                       "set once per Kestrix, Kestrix 1) hold; its row is tinted. Grey values belong to "
                       "the outer edges of the wall, which are never blended, and are not compared. "
                       "Screens 1 to 4 are the channels 1 to 4 of Kestrix 1, screens 5 to 8 those of "
                       "Kestrix 2."));
    for (const PageSettings &page : pageSettings(source)) {
        if (page.perScreen.isEmpty() && page.perDevice.isEmpty()) continue;
        out += markup::heading(2, page.page);
        if (!page.perScreen.isEmpty()) {
            if (!page.perDevice.isEmpty())
                out += markup::heading(3, QStringLiteral("%1: each screen").arg(page.page));
            if (page.screens.isEmpty()) {
                out += markup::paragraph(QStringLiteral("No screen of the wall to list."));
            } else {
                QStringList columns;
                for (int screen : page.screens)
                    columns << QStringLiteral("Screen %1").arg(screen);
                out += rowsTable(QStringLiteral("Each screen"), columns, page.perScreen);
            }
        }
        if (!page.perDevice.isEmpty()) {
            if (!page.perScreen.isEmpty())
                out += markup::heading(3, QStringLiteral("%1: set once for each Kestrix").arg(page.page));
            QStringList columns;
            for (int d : page.devices)
                columns << QStringLiteral("Kestrix %1").arg(d);
            out += rowsTable(QStringLiteral("Each Kestrix"), columns, page.perDevice);
        }
    }
    return out;
}

QString appendixSection(const Source &source) {
    QString out = markup::heading(1, QStringLiteral("Appendix: record values"), true);
    out += markup::paragraph(
        QStringLiteral("Every value of the records of the screens in use, under the names the devices "
                       "use, as the records hold them; for support."));
    for (int device = 1; device <= source.devices; ++device) {
        const QList<int> screens = screensInUse(source.plan, device);
        out += markup::heading(2, QStringLiteral("Kestrix %1 records").arg(device), device > 1);
        if (screens.isEmpty()) {
            out += markup::paragraph(QStringLiteral("No screen of the planned wall of %1 projector(s) is on "
                                                    "Kestrix %2: its records are not listed.")
                                         .arg(source.plan.projectors)
                                         .arg(device));
            continue;
        }
        for (ModelFields::Record record : {ModelFields::Record::Input, ModelFields::Record::Output}) {
            QStringList header{record == ModelFields::Record::Input ? QStringLiteral("Input record")
                                                                    : QStringLiteral("Output record")};
            for (int screen : screens)
                header << QStringLiteral("Ch %1 (screen %2)").arg(channelOf(screen)).arg(screen);
            QList<QStringList> rows{header};
            for (const ModelFields::Field &field : ModelFields::all()) {
                if (field.record != record) continue;
                QStringList cells{QLatin1String(field.name)};
                for (int screen : screens)
                    cells << heldText(source.image, field, device, channelOf(screen), nullptr);
                rows << cells;
            }
            out += markup::table(rows) + QStringLiteral("<p></p>\n");
        }
    }
    return out;
}

} // namespace report
