// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportPages.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <cmath>

namespace report {
namespace {

// A table that fits on a page is kept whole with its heading; a longer one keeps its first rows.
constexpr int kRowsKept = 3;

bool hasImage(const QTextBlock &block) {
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat()) return true;
    return false;
}

QTextTable *tableOf(const QTextBlock &block) {
    QTextCursor cursor(block);
    return cursor.currentTable();
}

// The block whose end must be on the heading's page: the last cell of a table that fits on a page, the
// first rows of a longer one, a picture, or the first paragraph of text.
QTextBlock keptWith(const QTextBlock &heading, const QAbstractTextDocumentLayout &layout, double pageHeight) {
    QTextBlock firstText;
    int paragraphs = 0;
    for (QTextBlock b = heading.next(); b.isValid(); b = b.next()) {
        // A heading straight above another goes with what that one heads.
        if (b.blockFormat().headingLevel() > 0)
            return firstText.isValid() ? firstText : keptWith(b, layout, pageHeight);
        if (QTextTable *table = tableOf(b)) {
            const QTextBlock last = table->cellAt(table->rows() - 1, 0).lastCursorPosition().block();
            const double height =
                layout.blockBoundingRect(last).bottom() - layout.blockBoundingRect(heading).top();
            if (height < pageHeight * 0.95) return last;
            return table->cellAt(std::min(kRowsKept, table->rows() - 1), 0).lastCursorPosition().block();
        }
        if (hasImage(b)) return b;
        if (b.text().trimmed().isEmpty()) continue;
        if (!firstText.isValid()) firstText = b;
        // Text that introduces a table or a picture keeps them all with the heading; more text than that
        // is kept by its first paragraph.
        if (++paragraphs > 2) break;
    }
    return firstText;
}

int pageAt(double y, double pageHeight) {
    return int(std::floor(y / pageHeight));
}

// The index (among the document's headings) of the first heading that ends up apart from what it
// heads and can be moved onto the next page with it; -1 for none.
int headingApart(const QTextDocument &document, double pageHeight) {
    // Laid out whole before any position is asked for.
    document.pageCount();
    const QAbstractTextDocumentLayout &layout = *document.documentLayout();
    int index = -1;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat format = b.blockFormat();
        if (format.headingLevel() == 0) continue;
        ++index;
        if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) continue;
        const QTextBlock kept = keptWith(b, layout, pageHeight);
        if (!kept.isValid()) continue;
        const QRectF top = layout.blockBoundingRect(b);
        const QRectF end = layout.blockBoundingRect(kept);
        const int headingPage = pageAt(top.top(), pageHeight);
        if (pageAt(end.bottom() - 1, pageHeight) == headingPage) continue;
        // Nothing to gain where the heading already opens its page or what it heads fills more than one.
        if (top.top() - headingPage * pageHeight < 1 || end.bottom() - top.top() > pageHeight) continue;
        return index;
    }
    return -1;
}

// The HTML with the heading of that index starting a new page.
QString breakBefore(const QString &html, int heading) {
    static const QRegularExpression tag(QStringLiteral("<h[1-6]"));
    auto it = tag.globalMatch(html);
    for (int i = 0; it.hasNext(); ++i) {
        const QRegularExpressionMatch m = it.next();
        if (i != heading) continue;
        QString out = html;
        out.insert(m.capturedEnd(), QStringLiteral(" style=\"page-break-before: always\""));
        return out;
    }
    return html;
}

void paintFrame(QPainter &painter, const QRectF &page, const QRectF &body, const PageFrame &frame, int number,
                int pages) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(7.5);
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter.setFont(font);
    painter.setPen(QPen(Qt::black, 0));
    const QFontMetricsF metrics(font, painter.device());
    const double line = metrics.height();
    const QRectF header(page.left(), page.top(), page.width(), line);
    const QRectF footer(page.left(), page.bottom() - line, page.width(), line);
    const QString date = frame.date;
    const double dateWidth = metrics.horizontalAdvance(date) + metrics.averageCharWidth() * 2;
    painter.drawText(header.adjusted(0, 0, -dateWidth, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(frame.title, Qt::ElideRight, header.width() - dateWidth));
    painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, date);
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, frame.program);
    painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("page %1 of %2").arg(number).arg(pages));
    const double rule = (body.top() - header.bottom()) / 2;
    painter.drawLine(QPointF(page.left(), header.bottom() + rule / 2),
                     QPointF(page.right(), header.bottom() + rule / 2));
    painter.drawLine(QPointF(page.left(), footer.top() - rule / 2),
                     QPointF(page.right(), footer.top() - rule / 2));
}

} // namespace

int printPages(QTextDocument &document, const QString &html, QPagedPaintDevice &device,
               const PageFrame &frame) {
    QPainter painter(&device);
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    layout->setPaintDevice(&device);

    const QRectF page(0, 0, device.width(), device.height());
    // A header and a footer line, each with a line's space between it and the text.
    const double band = device.logicalDpiY() * 0.45;
    const QRectF body = page.adjusted(0, band, 0, -band);
    document.setDocumentMargin(0);
    document.setPageSize(body.size());
    // Each heading found apart from what it heads starts a page, one at a time from the top, the
    // document laid out again from its HTML each time.
    QString text = html;
    document.setHtml(text);
    for (int moved = 0; moved < 100; ++moved) {
        const int heading = headingApart(document, body.height());
        if (heading < 0) break;
        text = breakBefore(text, heading);
        document.setHtml(text);
    }

    const int pages = document.pageCount();
    for (int p = 0; p < pages; ++p) {
        if (p > 0) device.newPage();
        paintFrame(painter, page, body, frame, p + 1, pages);
        painter.save();
        painter.translate(body.left(), body.top() - p * body.height());
        const QRectF view(0, p * body.height(), body.width(), body.height());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&painter, context);
        painter.restore();
    }
    return pages;
}

} // namespace report
