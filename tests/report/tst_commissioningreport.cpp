// SPDX-License-Identifier: GPL-3.0-or-later
// The commissioning report as the client reads it, for a wall of three projectors on one device and a
// wall of seven on two: written to PDF and read back with poppler's pdftotext (the words, page by page)
// and pdfimages (which page holds each picture).
#include "BlendCheck.h"
#include "CommissioningReport.h"
#include "ConfigFile.h"
#include "DeviceModel.h"
#include "ModelFields.h"
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const ModelFields::Field &output(const char *name) {
    return *ModelFields::find(ModelFields::Record::Output, QString::fromLatin1(name));
}

const ModelFields::Field &input(const char *name) {
    return *ModelFields::find(ModelFields::Record::Input, QString::fromLatin1(name));
}

// A wall of n projectors of 1280x1024 overlapping by 384 pixels, advanced feathering at every seam.
QByteArray wallImage(int n) {
    QByteArray image(int(ConfigFile::FileSize), '\0');
    auto set = [&](const char *name, int device, int channel, double value) {
        ModelFields::setValue(image, output(name), device, channel, value);
    };
    for (int s = 1; s <= n; ++s) {
        const int d = (s - 1) / 4 + 1;
        const int c = (s - 1) % 4 + 1;
        set("LeftGamma", d, c, 2.2);
        set("RightGamma", d, c, 2.2);
        set("LeftFeathering", d, c, s > 1);
        set("RightFeathering", d, c, s < n);
        set("LeftGammaWidth", d, c, 384);
        set("RightGammaWidth", d, c, 384);
        set("SeamGain5", d, c, 128);
        ModelFields::setValue(image, input("OverallContrast"), d, c, 100);
    }
    for (int d = 1; d <= (n > 4 ? 2 : 1); ++d) {
        set("OutputFormat", d, 1, 3); // 1280x1024
        set("AdvancedMode", d, 1, 1);
        set("TotalProjectors", d, 1, n);
        set("OverlapWidth", d, 1, 384);
        set("FeatherMode", d, 1, 'S');
    }
    return image;
}

report::Source sourceOf(const QByteArray &image) {
    DeviceModel model;
    model.applyImage(image);
    report::Source source;
    source.written = QDateTime(QDate(2026, 3, 14), QTime(9, 30));
    source.siteNote = QStringLiteral("Hall B, north wall\nsecond line of the note");
    source.installer = QStringLiteral("A. Fitter");
    source.origin = QStringLiteral("the configuration file wall.kxc");
    source.image = image;
    source.devices = report::devicesIn(image);
    source.plan = report::planFromRecords(model);
    source.blend = blend::inputFromFile(model, blend::kDefaultProjectorGamma);
    source.link = {QStringLiteral("No link: the report was written from a configuration file.")};
    return source;
}

// The pages of the PDF as pdftotext lays them out, or nothing with the reason in `problem`.
QStringList pdfPages(const QString &pdf, QString *problem) {
    QStringList pages = pdfText(pdf, problem).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// The page (from 1) of each picture, in the order the PDF draws them.
QList<int> picturePages(const QString &pdf) {
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!process.waitForFinished(60000)) return {};
    QList<int> pages;
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines.mid(2)) {
        const QStringList cells = line.simplified().split(QLatin1Char(' '));
        // Soft masks come with their picture; only the pictures themselves count.
        if (cells.size() > 2 && cells[2] == QLatin1String("image")) pages << cells[0].toInt();
    }
    return pages;
}

// The page (from 1) whose text holds the pattern; 0 for none.
int pageOf(const QStringList &pages, const QString &pattern) {
    const QRegularExpression re(pattern);
    for (int p = 0; p < pages.size(); ++p)
        if (re.match(pages[p]).hasMatch()) return p + 1;
    return 0;
}

// The first line of a page's text below its header line.
QString firstBodyLine(const QString &page) {
    const QStringList lines = page.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 1; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty()) return lines[i].trimmed();
    return {};
}

} // namespace

class CommissioningReportTest : public QObject {
    Q_OBJECT
private slots:
    void reportOfAWall_data();
    void reportOfAWall();
};

void CommissioningReportTest::reportOfAWall_data() {
    QTest::addColumn<int>("projectors");
    QTest::addColumn<QStringList>("findings"); // in the order the verdict lists them
    QTest::addColumn<QString>("odd");          // the value the settings mark as differing
    QTest::addColumn<QStringList>("firstPage");

    QTest::newRow("three projectors, one device") << 3 << QStringList{} << QStringLiteral("Grey - 50% *")
                                                  << QStringList{"Output screen size\\s+30 x 10",
                                                                 "Projector resolution\\s+1280x1024",
                                                                 "Number of projectors\\s+3\\b",
                                                                 "Projector overlap\\s+384 pixels",
                                                                 "Input image size\\s+3072 x 1024",
                                                                 "Kestrix\\s+Kestrix 1\\s*\\n",
                                                                 "Screens\\s+1 to 3\\s*\\n",
                                                                 "\\bPASS\\b",
                                                                 "Findings: 0\\b"};
    QTest::newRow("seven projectors, two devices")
        << 7 << QStringList{"Black levels differ at the seam of screens 6 and 7 \\(0 and 17\\)"}
        << QStringLiteral("17 *")
        << QStringList{"Output screen size\\s+65 x 10",
                       "Number of projectors\\s+7\\b",
                       "Input image size\\s+6656 x 1024",
                       "Kestrix\\s+Kestrix 1\\s+Kestrix 2",
                       "Screens\\s+1 to 4\\s+5 to 7",
                       "\\b1 FINDING\\(S\\)",
                       "Findings: 1\\b"};
}

void CommissioningReportTest::reportOfAWall() {
    QFETCH(int, projectors);
    QFETCH(QStringList, findings);
    QFETCH(QString, odd);
    QFETCH(QStringList, firstPage);

    QByteArray image = wallImage(projectors);
    if (projectors == 3)
        QVERIFY(ModelFields::setValue(image, output("TestPattern"), 1, 2, 7)); // Grey - 50%
    else
        QVERIFY(ModelFields::setValue(image, output("BlackLevel"), 2, 3, 17));
    const report::Source source = sourceOf(image);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QString problem;
    QVERIFY2(report::writePdf(source, pdf, &problem), qPrintable(problem));
    // LUMIVANE_KEEP_REPORT=/some/prefix keeps the PDF for a look (prefix3.pdf, prefix7.pdf).
    if (qEnvironmentVariableIsSet("LUMIVANE_KEEP_REPORT")) {
        const QString kept =
            qEnvironmentVariable("LUMIVANE_KEEP_REPORT") + QString::number(projectors) + ".pdf";
        QFile::remove(kept);
        QFile::copy(pdf, kept);
    }
    const QStringList pages = pdfPages(pdf, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const int n = int(pages.size());
    QVERIFY(n >= 3);

    // Every page: the site and date above, the program and "page x of y" below.
    for (int p = 1; p <= n; ++p) {
        const QString &page = pages[p - 1];
        QVERIFY2(page.contains(QStringLiteral("page %1 of %2").arg(p).arg(n)), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("Lumivane " LUMIVANE_VERSION)), qPrintable(page));
        QVERIFY2(QRegularExpression("Commissioning report - Hall B, north wall\\s+2026-03-14 09:30")
                     .match(page)
                     .hasMatch(),
                 qPrintable(page));
    }

    // Page 1 sums it up, the verdict's findings listed before the wall.
    const QString &first = pages[0];
    for (const QString &row :
         firstPage + QStringList{"Installer\\s+A\\. Fitter", "second line of the note",
                                 "RS-485 ID\\s+not known", "Output record form\\s+not tracked"})
        QVERIFY2(QRegularExpression(row).match(first).hasMatch(), qPrintable(row + " not in:\n" + first));
    const qsizetype wallAt = first.indexOf(QStringLiteral("The wall"));
    for (const QString &finding : findings) {
        const QRegularExpressionMatch m = QRegularExpression(finding).match(first);
        QVERIFY2(m.hasMatch() && m.capturedStart() < wallAt,
                 qPrintable(finding + " not first in:\n" + first));
    }
    QVERIFY(findings.isEmpty() != QRegularExpression("\\bFINDING").match(first).hasMatch());
    // The blend check's light at each seam.
    const QRegularExpression seamRow("Screens (\\d) and (\\d)\\s+(\\d+) - (\\d+)\\s+\\d+%\\s+\\d+%");
    int seams = 0;
    for (auto it = seamRow.globalMatch(first); it.hasNext(); it.next())
        ++seams;
    QCOMPARE(seams, projectors - 1);

    // The slices as the plan lays them out.
    const planning::SliceLayout layout = report::slices(source.plan);
    QCOMPARE(layout.count, projectors);
    for (int p = 1; p <= projectors; ++p) {
        const QString row = QStringLiteral("\\n\\s*%1\\s+%2\\s+%3\\s*\\n")
                                .arg(p)
                                .arg(layout.slices[std::size_t(p - 1)].start)
                                .arg(layout.slices[std::size_t(p - 1)].end);
        QVERIFY2(QRegularExpression(row).match(pages[1]).hasMatch(),
                 qPrintable(row + " not in:\n" + pages[1]));
    }

    // The settings in the pages' words, the screens of the wall only, the odd value marked; the record
    // names only in the appendix.
    const int appendix = pageOf(pages, QStringLiteral("Appendix: record values"));
    QVERIFY(appendix > 2);
    const QString settings = pages.mid(1, appendix - 2).join(QLatin1Char('\n'));
    for (const char *label :
         {"Source Setup", "Display Setup", "Seam Removal", "H Position", "Overall Contrast", "Black Level",
          "Test Pattern", "Gain +1", "Feather Curve", "S-Curve", "Halo Removal Width(L)"})
        QVERIFY2(settings.contains(QLatin1String(label)),
                 qPrintable(QString(label) + " not in:\n" + settings));
    QVERIFY2(QRegularExpression("Gain \\+1(\\s+128){" + QString::number(projectors) + "}\\s*\\n")
                 .match(settings)
                 .hasMatch(),
             qPrintable(settings));
    QVERIFY2(QRegularExpression("Overall Contrast\\s+%(\\s+100\\.0){" + QString::number(projectors) + "}")
                 .match(settings)
                 .hasMatch(),
             qPrintable(settings));
    QVERIFY2(settings.contains(odd), qPrintable(odd + " not in:\n" + settings));
    QCOMPARE(settings.count(QStringLiteral(" *")), 1);
    QVERIFY(settings.contains(QStringLiteral("Screen %1").arg(projectors)));
    QVERIFY(!settings.contains(QStringLiteral("Screen %1").arg(projectors + 1)));
    for (const char *raw : {"HPosition", "SeamGain5", "FeatherMode", "OutputFormat", "BlackLevel"})
        QVERIFY2(!settings.contains(QLatin1String(raw)), raw);
    const QString records = pages.mid(appendix - 1).join(QLatin1Char('\n'));
    QVERIFY(QRegularExpression("SeamGain5(\\s+128)+").match(records).hasMatch());

    // A table running onto the next page starts it with its header again.
    for (int p = appendix + 1; p <= n; ++p) {
        const QString line = firstBodyLine(pages[p - 1]);
        QVERIFY2(
            QRegularExpression("^(Kestrix \\d records|Sign-off|Input record\\s+Ch 1|Output record\\s+Ch 1)")
                .match(line)
                .hasMatch(),
            qPrintable(QStringLiteral("page %1 starts with: %2").arg(p).arg(line)));
    }

    // The sign-off block on the last page.
    QVERIFY2(QRegularExpression("Sign-off[\\s\\S]*Installed by\\s+A\\. Fitter[\\s\\S]*Accepted by")
                 .match(pages.constLast())
                 .hasMatch(),
             qPrintable(pages.constLast()));

    // Each picture on the page of its heading: the frames, the placement, the blend preview.
    const QList<int> pictures = picturePages(pdf);
    QCOMPARE(pictures.size(), 3);
    QCOMPARE(pictures[0], pageOf(pages, QStringLiteral("Projector frames")));
    QCOMPARE(pictures[1], pageOf(pages, QStringLiteral("Projector placement")));
    QCOMPARE(pictures[2], pageOf(pages, QStringLiteral("Blend preview")));
}

QTEST_MAIN(CommissioningReportTest)
#include "tst_commissioningreport.moc"
