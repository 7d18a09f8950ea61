// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

// What the commissioning report asks before it is written: the site note and the installer's name
// (offered as the last report named it).
class ReportDetailsDialog : public QDialog {
    Q_OBJECT
public:
    ReportDetailsDialog(const QString &installer, QWidget *parent = nullptr);
    QString siteNote() const;
    QString installer() const;

private:
    QPlainTextEdit *note;
    QLineEdit *name;
};
