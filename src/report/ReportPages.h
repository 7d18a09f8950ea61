// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QPagedPaintDevice;
class QTextDocument;

namespace report {

// What every page carries above and below the text.
struct PageFrame {
    QString title;   // left of the header: the report and the site
    QString date;    // right of the header
    QString program; // left of the footer: "Lumivane 1.4.0"
};

// Sets the HTML into the document (which holds its pictures), lays it out on the device's pages below a
// header and above a footer, moves every heading that would end a page apart from what it heads onto
// the next page with it, and paints the pages with "page x of y". Returns the number of pages.
int printPages(QTextDocument &document, const QString &html, QPagedPaintDevice &device,
               const PageFrame &frame);

} // namespace report
