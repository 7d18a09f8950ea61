// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DeviceReader.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class BlendPreviewPage;
class CommandEngine;
class DeviceModel;
class Host;
class Preferences;
class QWidget;
namespace report {
struct Source;
}

// File > Export Commissioning Report: a site note and the installer asked in a small dialog (the
// installer remembered for the next report), a PDF file chosen, and the report of what the window holds
// written to it: the Planning page's plan, the records of the devices
// in use with their IDs and versions, the Blend Preview's findings and picture, and the link.
class ReportExport : public QObject {
    Q_OBJECT
public:
    struct Parts {
        Host &host;
        DeviceModel &model;
        CommandEngine &engine;
        BlendPreviewPage &preview;
        QWidget &window; // the dialogs' parent
        Preferences &preferences;
    };
    struct Details {
        QString siteNote;
        QString installer;
    };
    // The site note and installer (nothing: the user cancelled) and the path (empty: cancelled);
    // replaceable so that tests can answer them.
    using NoteAsker = std::function<std::optional<Details>()>;
    using PathChooser = std::function<QString()>;

    ReportExport(const Parts &parts, QObject *parent = nullptr);

    void ExportCommissioningReport1Click();
    // What the report of the window holds now, with that site note and installer.
    report::Source source(const Details &details) const;

    // A read, an opened file or the values taken over from a comparison replaced the model: the
    // report says where its settings came from, and whether they were changed since.
    void settingsReplaced(const QString &why, DeviceReader::Origin origin);

    void setNoteDialog(NoteAsker asker) { noteDialog = std::move(asker); }
    void setSaveDialog(PathChooser chooser) { saveDialog = std::move(chooser); }

private:
    std::optional<Details> runNoteDialog() const;
    QString runSaveDialog() const;

    Host &host;
    DeviceModel &model;
    CommandEngine &engine;
    BlendPreviewPage &preview;
    QWidget &window;
    Preferences &preferences;
    NoteAsker noteDialog;
    PathChooser saveDialog;
    // The records as the last read, file or comparison left them; nothing before the first.
    std::optional<DeviceReader::Origin> replacedBy;
    QByteArray replacedImage;
};
