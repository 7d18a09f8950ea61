// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The few pieces of HTML the report is made of. A table's first row is its header, in <thead>, so that
// the page layout repeats it at the top of every page the table runs onto.
namespace report::markup {

inline QString esc(const QString &text) {
    return text.toHtmlEscaped();
}

// Cells given as HTML (already escaped); widths in percent of the table, one per column or none; the
// tinted rows (by index) on a light yellow ground.
inline QString markupTable(const QList<QStringList> &rows, const QList<int> &widths = {},
                           bool headerRow = true, const QList<int> &tinted = {}) {
    QString out = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">\n");
    for (int r = 0; r < rows.size(); ++r) {
        const bool header = headerRow && r == 0;
        if (header) out += QStringLiteral("<thead>");
        out += tinted.contains(r) ? QStringLiteral("<tr bgcolor=\"#fff2b3\">") : QStringLiteral("<tr>");
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString width =
                c < widths.size() ? QStringLiteral(" width=\"%1%\"").arg(widths[c]) : QString();
            out += QStringLiteral("<%1%2>%3</%1>")
                       .arg(header ? QStringLiteral("th") : QStringLiteral("td"), width, rows[r][c]);
        }
        out += QStringLiteral("</tr>");
        if (header) out += QStringLiteral("</thead>");
        out += QLatin1Char('\n');
    }
    return out + QStringLiteral("</table>\n");
}

// The same with plain-text cells.
inline QString table(const QList<QStringList> &rows, const QList<int> &widths = {}, bool headerRow = true) {
    QList<QStringList> escaped;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (const QString &c : row)
            cells << esc(c);
        escaped << cells;
    }
    return markupTable(escaped, widths, headerRow);
}

// A heading; `newPage` starts it on a page of its own.
inline QString heading(int level, const QString &text, bool newPage = false) {
    return QStringLiteral("<h%1%2>%3</h%1>\n")
        .arg(level)
        .arg(newPage ? QStringLiteral(" style=\"page-break-before: always\"") : QString(), esc(text));
}

inline QString paragraph(const QString &text) {
    return QStringLiteral("<p>%1</p>\n").arg(esc(text));
}

} // namespace report::markup
