#pragma once

#include "platform/report/report_template.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>
#include <span>

// Names of the template's enumerations as the files spell them.
std::span<const char *const> BandKindNames();
std::span<const char *const> ObjectKindNames();
std::span<const char *const> ShapeKindNames();
std::span<const char *const> PictureSourceNames();
std::span<const char *const> OrientationNames();
std::span<const char *const> VariableTypeNames();

// A number or a whole number as the writer spells it, blanks around it
// allowed; nullopt for anything else. Quicker than QString's, which goes
// through the locale: the readers parse several a printed object.
std::optional<double> ParseReportNumber(QStringView text);
std::optional<int> ParseReportInteger(QStringView text);

// XML cannot carry control characters other than tab and line breaks, not
// even as references: a text holding one (a pasted manual line break, a form
// feed) is written as Base64 of its UTF-8 under the name with this suffix,
// so that it comes back as it was.
inline constexpr QLatin1StringView EncodedTextSuffix("Base64");
bool XmlCarriesText(QStringView text);
QString EncodeReportText(const QString &text);
std::optional<QString> DecodeReportText(QStringView encoded);

// Reads the attributes shared by the report files. Every fault throws the
// error type E with the file's message and the reader's position, so a
// caller never sees a half-read value.
template <class E>
class ReportXmlReader {
public:
    ReportXmlReader(QXmlStreamReader &xml, const char *message) : FXml(xml), FMessage(message) {}

    [[noreturn]] void Fail(const QString &reason) const
    {
        throw E(QString::fromUtf8(FMessage), FXml.lineNumber(), FXml.columnNumber() + 1, reason);
    }
    // Moves to the next child element of the current one; false at its end.
    bool NextChild()
    {
        const bool found = FXml.readNextStartElement();
        if (FXml.hasError())
            Fail(FXml.errorString());
        return found;
    }
    void ExpectElement(QStringView name) const
    {
        if (FXml.name() != name)
            Fail(QStringLiteral("unexpected element %1").arg(FXml.name()));
    }
    // Moves to the root element, which must be Root of Version.
    void ExpectRoot(QStringView Root, const QString &Version, const QString &WrongRoot)
    {
        if (!NextChild() || FXml.name() != Root)
            Fail(WrongRoot);
        if (Text("version") != Version)
            Fail(QStringLiteral("unknown version"));
    }
    void SkipRest()
    {
        while (NextChild())
            Fail(QStringLiteral("unexpected element %1").arg(FXml.name()));
    }

    QString Text(const char *name, const QString &fallback = {}) const
    {
        const QXmlStreamAttributes attributes = FXml.attributes();
        const QLatin1StringView key(name);
        if (attributes.hasAttribute(key))
            return attributes.value(key).toString();
        const QString encodedKey = key + EncodedTextSuffix;
        if (!attributes.hasAttribute(encodedKey))
            return fallback;
        const std::optional<QString> text = DecodeReportText(attributes.value(encodedKey));
        if (!text)
            Fail(QStringLiteral("bad base64 in %1").arg(encodedKey));
        return *text;
    }
    double Number(const char *name, double fallback = 0) const;
    int Integer(const char *name, int fallback = 0) const;
    bool Boolean(const char *name, bool fallback) const;
    QColor Color(const char *name) const;
    QByteArray Bytes(const char *name) const;
    // The index of the attribute's value in names.
    int Choice(const char *name, std::span<const char *const> names, int fallback = 0) const;

    QXmlStreamReader &Xml() { return FXml; }

private:
    QXmlStreamReader &FXml;
    const char *FMessage;
};

// Writes numbers in a fixed culture-free form and leaves defaults out.
class ReportXmlWriter {
public:
    explicit ReportXmlWriter(QXmlStreamWriter &xml) : FXml(xml) {}

    // Without a fallback the value is always written.
    void Text(const QString &name, const QString &value, const std::optional<QString> &fallback = QString());
    void Number(const QString &name, double value, double fallback);
    void Integer(const QString &name, qint64 value, qint64 fallback);
    void Boolean(const QString &name, bool value, bool fallback);
    void Color(const QString &name, const QColor &value);
    void Bytes(const QString &name, const QByteArray &value);
    void Choice(const QString &name, int value, std::span<const char *const> names, int fallback = 0);

    QXmlStreamWriter &Xml() { return FXml; }

private:
    QXmlStreamWriter &FXml;
};

template <class E>
double ReportXmlReader<E>::Number(const char *name, double fallback) const
{
    const QXmlStreamAttributes attributes = FXml.attributes();
    const QLatin1StringView key(name);
    if (!attributes.hasAttribute(key))
        return fallback;
    const std::optional<double> value = ParseReportNumber(attributes.value(key));
    if (!value || !qIsFinite(*value) || qAbs(*value) > 1e9)
        Fail(QStringLiteral("bad number in %1").arg(name));
    return *value;
}

template <class E>
int ReportXmlReader<E>::Integer(const char *name, int fallback) const
{
    const QXmlStreamAttributes attributes = FXml.attributes();
    const QLatin1StringView key(name);
    if (!attributes.hasAttribute(key))
        return fallback;
    const std::optional<int> value = ParseReportInteger(attributes.value(key));
    if (!value)
        Fail(QStringLiteral("bad integer in %1").arg(name));
    return *value;
}

template <class E>
bool ReportXmlReader<E>::Boolean(const char *name, bool fallback) const
{
    const QXmlStreamAttributes attributes = FXml.attributes();
    const QLatin1StringView key(name);
    if (!attributes.hasAttribute(key))
        return fallback;
    const QStringView value = attributes.value(key);
    if (value == u"true")
        return true;
    if (value == u"false")
        return false;
    Fail(QStringLiteral("bad boolean in %1").arg(name));
}

template <class E>
QColor ReportXmlReader<E>::Color(const char *name) const
{
    const QXmlStreamAttributes attributes = FXml.attributes();
    const QLatin1StringView key(name);
    if (!attributes.hasAttribute(key))
        return {};
    const QColor color = QColor::fromString(attributes.value(key));
    if (!color.isValid())
        Fail(QStringLiteral("bad colour in %1").arg(name));
    return color;
}

template <class E>
QByteArray ReportXmlReader<E>::Bytes(const char *name) const
{
    const auto result = QByteArray::fromBase64Encoding(Text(name).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        Fail(QStringLiteral("bad base64 in %1").arg(name));
    return result.decoded;
}

template <class E>
int ReportXmlReader<E>::Choice(const char *name, std::span<const char *const> names, int fallback) const
{
    const QXmlStreamAttributes attributes = FXml.attributes();
    const QLatin1StringView key(name);
    if (!attributes.hasAttribute(key))
        return fallback;
    const QStringView value = attributes.value(key);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (value == QLatin1StringView(names[i]))
            return int(i);
    Fail(QStringLiteral("unknown %1 %2").arg(name, value));
}

// The looks shared by template memos and prepared styles.
std::span<const char *const> HorizontalAlignmentNames();
std::span<const char *const> VerticalAlignmentNames();
Qt::Alignment AlignmentFrom(int horizontal, int vertical);
int HorizontalIndex(Qt::Alignment alignment);
int VerticalIndex(Qt::Alignment alignment);

template <class E>
ReportFont ReadFont(const ReportXmlReader<E> &in)
{
    ReportFont font;
    font.Family = in.Text("font", font.Family);
    font.Size = in.Number("fontSize", font.Size);
    if (font.Size <= 0 || font.Size > 1000)
        in.Fail(QStringLiteral("bad font size"));
    font.Bold = in.Boolean("bold", false);
    font.Italic = in.Boolean("italic", false);
    font.Underline = in.Boolean("underline", false);
    if (const QColor color = in.Color("fontColor"); color.isValid())
        font.Color = color;
    return font;
}

template <class E>
ReportFrame ReadFrame(const ReportXmlReader<E> &in)
{
    ReportFrame frame;
    frame.Sides = in.Integer("frame", FrameNone);
    if (frame.Sides < FrameNone || frame.Sides > FrameAll)
        in.Fail(QStringLiteral("bad frame"));
    frame.Width = in.Number("frameWidth", frame.Width);
    if (const QColor color = in.Color("frameColor"); color.isValid())
        frame.Color = color;
    return frame;
}

template <class E>
Qt::Alignment ReadAlignment(const ReportXmlReader<E> &in)
{
    return AlignmentFrom(in.Choice("halign", HorizontalAlignmentNames()), in.Choice("valign", VerticalAlignmentNames()));
}

void WriteFont(ReportXmlWriter &out, const ReportFont &font);
void WriteFrame(ReportXmlWriter &out, const ReportFrame &frame);
void WriteAlignment(ReportXmlWriter &out, Qt::Alignment alignment);
