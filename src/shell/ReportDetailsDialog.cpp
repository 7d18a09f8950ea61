// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportDetailsDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ReportDetailsDialog::ReportDetailsDialog(const QString &installer, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SiteNoteDialog"));
    setWindowTitle(QStringLiteral("Lumivane - Commissioning Report"));
    auto *layout = new QVBoxLayout(this);
    auto *noteLabel = new QLabel(tr("Site note (where, what, who; printed under the date):"), this);
    note = new QPlainTextEdit(this);
    note->setObjectName(QStringLiteral("SiteNoteEdit"));
    note->setTabChangesFocus(true);
    noteLabel->setBuddy(note);
    auto *nameLabel = new QLabel(tr("&Installed by:"), this);
    name = new QLineEdit(installer, this);
    name->setObjectName(QStringLiteral("InstallerEdit"));
    nameLabel->setBuddy(name);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(noteLabel);
    layout->addWidget(note);
    layout->addWidget(nameLabel);
    layout->addWidget(name);
    layout->addWidget(buttons);
    note->setFocus();
}

QString ReportDetailsDialog::siteNote() const {
    return note->toPlainText();
}

QString ReportDetailsDialog::installer() const {
    return name->text();
}
