#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <vector>

// The template of a report as the designer saves it: geometry in millimetres,
// texts as written (expressions in [ ] are compiled when the report prepares).

enum class ReportBandKind {
    Title,
    PageHeader,
    DataHeader,
    Data,
    DataFooter,
    GroupHeader,
    GroupFooter,
    Summary,
    PageFooter,
};

enum class ReportObjectKind { Memo, Picture, Line, Shape, Barcode };

enum class ReportShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond };

enum class ReportPictureSource { Embedded, File, Field };

// Sides of a frame, combined as flags.
enum ReportFrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct ReportFont {
    QString Family = QStringLiteral("Arial");
    double Size = 10; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QColor Color = Qt::black;

    bool operator==(const ReportFont &) const = default;
};

struct ReportFrame {
    int Sides = FrameNone;
    double Width = 1; // points
    QColor Color = Qt::black;

    bool operator==(const ReportFrame &) const = default;
};

struct ReportObject {
    ReportObjectKind Kind = ReportObjectKind::Memo;
    QString Name;
    QRectF Rect; // millimetres, relative to the band
    // Memo text with [expression] parts; the barcode's text expression.
    QString Text;
    // Memo.
    QString DisplayFormat;
    ReportFont Font;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
    bool WordWrap = true;
    bool AutoWidth = false;
    int Rotation = 0; // degrees: 0, 90, 180, 270
    ReportFrame Frame;
    QColor Fill; // invalid: transparent
    // Picture.
    ReportPictureSource PictureSource = ReportPictureSource::Embedded;
    QString FileName;
    QString DataSet;
    QString Field;
    QByteArray Image; // embedded picture, as its file bytes
    // Shape.
    ReportShapeKind Shape = ReportShapeKind::Rectangle;
    // Barcode.
    QString BarcodeKind;

    bool operator==(const ReportObject &) const = default;
};

struct ReportBand {
    ReportBandKind Kind = ReportBandKind::Data;
    QString Name;
    double Height = 0; // millimetres
    QString DataSet;   // Data bands
    QString Condition; // GroupHeader: the expression whose change starts a group
    bool StartNewPage = false;
    bool PrintOnFirstPage = true;
    bool CanGrow = false;
    bool CanShrink = false;
    bool KeepTogether = false;
    int Columns = 1; // labels: a Data band laid side by side
    double ColumnWidth = 0;
    double ColumnGap = 0;
    QList<ReportObject> Objects;
    // A Data band holds its header, footer, group bands and nested detail Data bands.
    std::vector<ReportBand> Bands;

    bool operator==(const ReportBand &) const = default;
};

enum class ReportOrientation { Portrait, Landscape };

struct ReportPage {
    QString Name;
    QSizeF PaperSize{210, 297}; // millimetres, as printed in the orientation below
    ReportOrientation Orientation = ReportOrientation::Portrait;
    QMarginsF Margins{10, 10, 10, 10};
    int Columns = 1;
    double ColumnWidth = 0;
    QList<ReportBand> Bands;

    bool operator==(const ReportPage &) const = default;
};

enum class ReportVariableType { String, Integer, Float, Boolean, Date };

struct ReportVariable {
    QString Name;
    ReportVariableType Type = ReportVariableType::String;
    QVariant Value;

    bool operator==(const ReportVariable &) const = default;
};

struct ReportTemplate {
    QList<ReportVariable> Variables;
    QString Script;
    QList<ReportPage> Pages;

    // The variable of that name (case-insensitive), null when there is none.
    const ReportVariable *FindVariable(const QString &name) const;

    bool operator==(const ReportTemplate &) const = default;
};

// The template format: UTF-8 XML under the root BrelmoxReport. The reader
// builds a new template or throws EReportTemplateError; it runs nothing.
ReportTemplate ReadReportTemplate(const QByteArray &bytes);
QByteArray WriteReportTemplate(const ReportTemplate &report);
ReportTemplate LoadReportTemplateFile(const QString &fileName);
void SaveReportTemplateFile(const ReportTemplate &report, const QString &fileName);
