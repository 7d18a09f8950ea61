// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommissioningReport.h"

#include "ConfigFile.h"
#include "DeviceModel.h"
#include "ModelAccessors.h"
#include "ModelFields.h"
#include "OutputInfo.h"
#include "PlanningMath.h"
#include "ReportDrawings.h"
#include "ReportHtml.h"
#include "ReportPages.h"
#include "ReportSettings.h"

#include <QFileDevice>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>

#include <cmath>
#include <cstring>

namespace report {
namespace {

const char *const kFramesUrl = "lumivane:frames";
const char *const kPlacementUrl = "lumivane:placement";
const char *const kBlendUrl = "lumivane:blend";

using markup::esc;

QString number(double v) {
    return planning::formatNumber(v);
}

QString dateText(const Source &source) {
    return source.written.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString picture(const char *url, int height) {
    return QStringLiteral("<p><img src=\"%1\" width=\"%2\" height=\"%3\"></p>\n")
        .arg(QLatin1String(url))
        .arg(drawings::kPageWidth)
        .arg(height);
}

// Where the blend preview's wall differs from the plan's slices (an overlap typed below the planned
// one, the preview's own count), in words; empty when they agree.
QString blendLayoutNote(const Plan &plan, const blend::BlendWall &wall) {
    if (wall.empty() || plan.projectors <= 0) return {};
    const blend::BlendInput &in = wall.input;
    if (in.projectors == plan.projectors && in.projectorWidth == plan.projectorWidth &&
        in.overlap == plan.overlap)
        return {};
    return QStringLiteral("The blend preview lays the wall out as %1 projector(s) of %2 pixels "
                          "overlapping by the planned %3 pixels, ending at %4.")
        .arg(in.projectors)
        .arg(number(in.projectorWidth), number(in.overlap), number(wall.imageWidth));
}

QString verdictSection(const blend::BlendWall &wall) {
    QString out = markup::heading(2, QStringLiteral("Verdict"));
    if (wall.empty()) {
        out += QStringLiteral("<p style=\"font-size:16pt\"><b>NO WALL TO CHECK</b></p>\n");
        return out + markup::paragraph(QStringLiteral("The settings describe no wall of 1 to 8 projectors."));
    }
    const int n = int(wall.findings.size());
    if (n == 0) {
        out += QStringLiteral("<p style=\"font-size:16pt\"><b>PASS</b></p>\n");
        out += markup::paragraph(QStringLiteral("Findings: 0. The blending settings of the %1 projector(s) "
                                                "agree.")
                                     .arg(wall.input.projectors));
    } else {
        out += QStringLiteral("<p style=\"font-size:16pt; color:#b00000\"><b>%1 FINDING(S)</b></p>\n").arg(n);
        out += QStringLiteral("<ol>\n");
        for (const blend::Finding &f : wall.findings)
            out += QStringLiteral("<li>%1</li>\n").arg(esc(f.text));
        out += QStringLiteral("</ol>\n");
        out += markup::paragraph(QStringLiteral("Findings: %1. Each is to be put right, or accepted by the "
                                                "client, before the report is signed.")
                                     .arg(n));
    }
    if (!wall.seams.isEmpty()) {
        QList<QStringList> rows{{QStringLiteral("Seam"), QStringLiteral("Blend zone (image pixels)"),
                                 QStringLiteral("Least light"), QStringLiteral("Most light")}};
        for (const blend::Seam &seam : wall.seams)
            rows << QStringList{QStringLiteral("Screens %1 and %2").arg(seam.left).arg(seam.left + 1),
                                QStringLiteral("%1 - %2").arg(number(seam.start), number(seam.end)),
                                QStringLiteral("%1%").arg(qRound(seam.minLight * 100)),
                                QStringLiteral("%1%").arg(qRound(seam.maxLight * 100))};
        out += markup::paragraph(QStringLiteral("The light a full-white picture sums to across each seam, in "
                                                "percent of one projector (100% is an invisible seam):"));
        out += markup::table(rows, {28, 32, 20, 20});
    }
    return out;
}

QString wallSection(const Plan &plan) {
    return markup::heading(2, QStringLiteral("The wall")) +
           markup::table(
               {{QStringLiteral("Planned"), QStringLiteral("Value")},
                {QStringLiteral("Output screen size"),
                 QStringLiteral("%1 x %2").arg(planning::formatGeneral(plan.screenWidth, 5),
                                               planning::formatGeneral(plan.screenHeight, 5))},
                {QStringLiteral("Projector resolution"),
                 QStringLiteral("%1x%2").arg(plan.projectorResH).arg(plan.projectorResV)},
                {QStringLiteral("Number of projectors"), QString::number(plan.projectors)},
                {QStringLiteral("Projector overlap"), QStringLiteral("%1 pixels").arg(plan.overlap)},
                {QStringLiteral("Input image size"),
                 QStringLiteral("%1 x %2").arg(number(plan.imageWidth), number(plan.imageHeight))},
                {QStringLiteral("Input material alignment"),
                 plan.centred ? QStringLiteral("Centered") : QStringLiteral("Left Justified")},
                {QStringLiteral("Kestrix devices required"),
                 QString::number(planning::devicesNeeded(plan.projectors))}},
               {40, 60});
}

QString devicesSection(const Source &source) {
    QList<QStringList> rows{{QStringLiteral("Kestrix")},
                            {QStringLiteral("RS-485 ID")},
                            {QStringLiteral("Version")},
                            {QStringLiteral("Screens")},
                            {QStringLiteral("Output record form")}};
    for (int d = 1; d <= source.devices; ++d) {
        const QList<int> screens = screensInUse(source.plan, d);
        QList<int> channels;
        for (int screen : screens)
            channels << (screen - 1) % planning::kProjectorsPerDevice + 1;
        const DeviceInfo &info = source.info[std::size_t(d)];
        rows[0] << QStringLiteral("Kestrix %1").arg(d);
        rows[1] << (!source.idsKnown ? QStringLiteral("not known (not read from a device)")
                    : info.id > 0    ? QString::number(info.id)
                                     : QStringLiteral("none (connected directly)"));
        rows[2] << (!info.version.isEmpty() ? info.version
                    : source.versionsKnown  ? QStringLiteral("not reported")
                                            : QStringLiteral("not known (not read from a device)"));
        rows[3] << (screens.isEmpty()
                        ? QStringLiteral("none of the wall")
                        : QStringLiteral("%1 to %2").arg(screens.constFirst()).arg(screens.constLast()));
        rows[4] << (screens.isEmpty() ? QStringLiteral("not listed") : recordForm(source.image, d, channels));
    }
    return markup::heading(2, QStringLiteral("Kestrix devices")) + markup::table(rows);
}

QString linkSection(const Source &source) {
    QString out = markup::heading(2, QStringLiteral("Link"));
    switch (source.linkState) {
    case LinkState::Established:
        out += markup::paragraph(QStringLiteral("Link: established"));
        break;
    case LinkState::Down:
        out += markup::paragraph(QStringLiteral("Link: down (not established when the report was written)"));
        break;
    case LinkState::None:
        break;
    }
    out += QStringLiteral("<ul>\n");
    for (const QString &line : source.link)
        out += QStringLiteral("<li>%1</li>\n").arg(esc(line));
    return out + QStringLiteral("</ul>\n");
}

QString summarySection(const Source &source, const blend::BlendWall &wall) {
    QString out = QStringLiteral("<h1>Commissioning report</h1>\n");
    const QString note =
        source.siteNote.trimmed().isEmpty()
            ? QStringLiteral("(none)")
            : esc(source.siteNote.trimmed()).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    out += markup::markupTable({{QStringLiteral("Site"), note},
                                {QStringLiteral("Date"), esc(dateText(source))},
                                {QStringLiteral("Installer"), source.installer.trimmed().isEmpty()
                                                                  ? QStringLiteral("(not given)")
                                                                  : esc(source.installer.trimmed())},
                                {QStringLiteral("Settings from"), esc(source.origin)},
                                {QStringLiteral("Kestrix devices listed"), QString::number(source.devices)}},
                               {25, 75}, false);
    out += verdictSection(wall);
    out += wallSection(source.plan);
    out += devicesSection(source);
    out += linkSection(source);
    return out;
}

QString planSection(const Plan &plan, const blend::BlendWall &wall) {
    QString out = markup::heading(1, QStringLiteral("The plan"), true);
    const planning::SliceLayout layout = slices(plan);
    out += markup::heading(2, QStringLiteral("Each projector's slice of the input image"));
    if (layout.count == 0) {
        out += markup::paragraph(QStringLiteral("No slices: the plan has no valid projector count."));
    } else {
        out +=
            markup::paragraph(QStringLiteral("In pixels from the left edge of the input image, which is %1 "
                                             "pixels wide; the alignment of the source material does not "
                                             "move them.")
                                  .arg(number(layout.imageWidth)));
        QList<QStringList> rows{{QStringLiteral("Projector"), QStringLiteral("Image slice start"),
                                 QStringLiteral("Image slice end")}};
        for (int p = 1; p <= layout.count; ++p)
            rows << QStringList{QString::number(p), number(layout.slices[std::size_t(p - 1)].start),
                                number(layout.slices[std::size_t(p - 1)].end)};
        out += markup::table(rows, {20, 40, 40});
        const QString note = blendLayoutNote(plan, wall);
        if (!note.isEmpty()) out += markup::paragraph(note);
    }
    out += markup::heading(2, QStringLiteral("Projector frames"));
    out += picture(kFramesUrl, drawings::framesHeight(plan));
    out += markup::heading(2, QStringLiteral("Projector placement"));
    out += picture(kPlacementUrl, drawings::kPlacementHeight);
    out += markup::heading(2, QStringLiteral("Blend preview"));
    if (wall.empty()) return out + markup::paragraph(QStringLiteral("No picture: there is no wall."));
    return out + picture(kBlendUrl, drawings::blendHeight());
}

QString signOffSection(const Source &source) {
    const QString line = QStringLiteral("<br><br><br><br>_______________________");
    const QString dateLine = QStringLiteral("<br><br><br><br>_____________");
    const QString installer = esc(source.installer.trimmed());
    QString out = markup::heading(1, QStringLiteral("Sign-off"), true);
    out += markup::paragraph(QStringLiteral("The wall was installed and set up as this report describes, and "
                                            "handed over with the verdict on page 1."));
    out += markup::markupTable(
        {{QString(), QStringLiteral("Name"), QStringLiteral("Signature"), QStringLiteral("Date")},
         {QStringLiteral("Installed by"), installer + line, line, dateLine},
         {QStringLiteral("Accepted by"), line, line, dateLine}},
        {16, 32, 32, 20});
    return out;
}

} // namespace

Plan planFromRecords(DeviceModel &model) {
    UpdateDefaultSourceSize(model);
    const OutputInfo &sys = model.output(1, 1);
    Plan plan;
    plan.projectors = sys.TotalProjectors;
    plan.centred = sys.Justification == 1;
    plan.overlap = sys.OverlapWidth;
    plan.projectorResH = model.plan().defaultSourceWidth();
    plan.projectorResV = model.plan().defaultSourceHeight();
    plan.projectorWidth = SourceWidth(model);
    plan.screenHeight = 10;
    plan.imageHeight = plan.projectorResV;
    if (planning::isValidProjectorCount(plan.projectors)) {
        const planning::DeviceLayout layout = planning::layoutFromDevices(
            plan.projectors, SourceWidth(model), SourceHeight(model), sys.OverlapWidth);
        plan.imageWidth = layout.imageWidth;
        plan.screenWidth = layout.screenWidth;
        plan.overlapPixels = layout.overlap;
    }
    return plan;
}

planning::SliceLayout slices(const Plan &plan) {
    return planning::screenOffsets(plan.projectors, plan.projectorWidth, plan.overlap, false);
}

QList<int> screensInUse(const Plan &plan, int device) {
    const int n =
        planning::isValidProjectorCount(plan.projectors) ? plan.projectors : planning::kMaxProjectors;
    QList<int> screens;
    for (int c = 1; c <= planning::kProjectorsPerDevice; ++c) {
        const int screen = (device - 1) * planning::kProjectorsPerDevice + c;
        if (screen <= n) screens << screen;
    }
    return screens;
}

int devicesIn(const QByteArray &image) {
    DeviceModel model;
    model.applyImage(image);
    if (model.output(1, 1).TotalProjectors > 4) return 2;
    for (int c = 1; c <= 4; ++c) {
        static const OutputInfo zeroOut{};
        static const InputInfo zeroIn{};
        if (std::memcmp(&model.output(2, c), &zeroOut, sizeof zeroOut) != 0 ||
            std::memcmp(&model.input(2, c), &zeroIn, sizeof zeroIn) != 0)
            return 2;
    }
    return 1;
}

QString recordForm(const QByteArray &image, int device, const QList<int> &channels) {
    const QList<int> listed = channels.isEmpty() ? QList<int>{1, 2, 3, 4} : channels;
    QStringList forms;
    for (int c : listed) {
        OutputInfo out{};
        std::memcpy(&out, image.constData() + ConfigFile::outputRecordOffset(device, c), sizeof out);
        QString form;
        const bool halos = OutputHeld::holds(out, OutputHeld::LeftHalo | OutputHeld::RightHalo);
        const bool widths = OutputHeld::holds(out, OutputHeld::LeftFeather | OutputHeld::RightFeather);
        if ((out.Held & OutputHeld::Tracked) == 0)
            form = QStringLiteral("not tracked: every value counts as held");
        else if (halos && widths)
            form = QStringLiteral("halos and feathering widths both held");
        else if (widths)
            form = QStringLiteral("long: feathering widths and offsets, no halos");
        else if (halos)
            form = QStringLiteral("short: halos, no feathering widths and offsets");
        else
            form = QStringLiteral("neither halos nor feathering widths held");
        forms << form;
    }
    if (forms.count(forms.constFirst()) == forms.size()) return forms.constFirst();
    QStringList perChannel;
    for (int i = 0; i < listed.size(); ++i)
        perChannel << QStringLiteral("channel %1 %2").arg(listed[i]).arg(forms[i]);
    return perChannel.join(QStringLiteral("; "));
}

QString html(const Source &source) {
    const blend::BlendWall wall = blend::analyse(source.blend);
    QString out = QStringLiteral("<html><body>\n");
    out += summarySection(source, wall);
    out += planSection(source.plan, wall);
    out += settingsSection(source);
    out += appendixSection(source);
    out += signOffSection(source);
    return out + QStringLiteral("</body></html>\n");
}

QString headerTitle(const Source &source) {
    const QString site = source.siteNote.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    return site.isEmpty() ? QStringLiteral("Commissioning report")
                          : QStringLiteral("Commissioning report - %1").arg(site);
}

bool writePdf(const Source &source, QIODevice &out, QString *error) {
    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    // Without ligatures: a reader who searches or copies the text finds "Offset", not a glyph for "ff".
    font.setStyleStrategy(QFont::PreferNoShaping);
    document.setDefaultFont(font);
    document.setDefaultStyleSheet(QStringLiteral("th { background-color: #dddddd; text-align: left; }"
                                                 "td, th { font-size: 8pt; }"
                                                 "h1 { font-size: 15pt; } h2 { font-size: 11.5pt; }"));
    document.addResource(QTextDocument::ImageResource, QUrl(QLatin1String(kFramesUrl)),
                         drawings::frames(source.plan));
    document.addResource(QTextDocument::ImageResource, QUrl(QLatin1String(kPlacementUrl)),
                         drawings::placement(source.plan));
    const blend::BlendWall blendWall = blend::analyse(source.blend);
    if (!blendWall.empty())
        document.addResource(QTextDocument::ImageResource, QUrl(QLatin1String(kBlendUrl)),
                             drawings::blend(blendWall));
    QPdfWriter writer(&out);
    writer.setTitle(QStringLiteral("Lumivane commissioning report"));
    writer.setCreator(QStringLiteral("Lumivane " LUMIVANE_VERSION));
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter));
    printPages(document, html(source), writer,
               {headerTitle(source), dateText(source), QStringLiteral("Lumivane " LUMIVANE_VERSION)});
    // A write the device refused (a full disk) leaves its error on the file.
    const auto *file = qobject_cast<QFileDevice *>(&out);
    if (file && file->error() != QFileDevice::NoError) {
        if (error) *error = file->errorString();
        return false;
    }
    return true;
}

bool writePdf(const Source &source, const QString &path, QString *error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    if (!writePdf(source, file, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace report
