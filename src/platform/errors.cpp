/*
 * Builds the text of a failure in two forms. The constructor fixes an untranslated one for what(),
 * while Message and Summary translate the raw text anew at each call and then fill its
 * placeholders. The translator is one process-wide function behind a lock and can be replaced
 * while the program runs.
 */
#include "platform/errors.h"

#include <QReadWriteLock>

namespace {

QReadWriteLock translatorLock;
Exception::Translator &translatorSlot()
{
    static Exception::Translator translator;
    return translator;
}

QString WithDetail(const QString &message, const QString &detail)
{
    return detail.isEmpty() ? message : message + QLatin1Char('\n') + detail;
}

} // namespace

// With the single argument "a", "%s 5%% %d" gives "a 5% %d": a placeholder with no argument left
// stays as text, and so does one with a width, such as "%5d".
QString FillPlaceholders(const QString &text, const QStringList &arguments)
{
    if (arguments.isEmpty())
        return text;
    static const QString conversions = QStringLiteral("sdfgxuen");
    QString result;
    result.reserve(text.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            const QChar kind = text.at(i + 1);
            if (kind == QLatin1Char('%')) {
                result += c;
                ++i;
                continue;
            }
            if (conversions.contains(kind.toLower()) && next < arguments.size()) {
                result += arguments.at(next++);
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

// FWhat is computed from the three other fields, so it must stay declared after them.
Exception::Exception(QString message, QStringList arguments, QString detail)
    : FMessage(std::move(message))
    , FArguments(std::move(arguments))
    , FDetail(std::move(detail))
    , FWhat(WithDetail(FillPlaceholders(FMessage, FArguments), FDetail).toUtf8())
{
}

QString Exception::Message() const
{
    return WithDetail(Summary(), FDetail);
}

QString Exception::Summary() const
{
    return FillPlaceholders(Translate(FMessage), FArguments);
}

QString Exception::Translate(const QString &text)
{
    // The lock is held while the translator runs, so a translator must not call SetTranslator: it
    // would wait for itself.
    QReadLocker locker(&translatorLock);
    const Translator &translate = translatorSlot();
    return translate ? translate(text) : text;
}

const char *Exception::what() const noexcept
{
    return FWhat.constData();
}

void Exception::SetTranslator(Translator translator)
{
    QWriteLocker locker(&translatorLock);
    translatorSlot() = std::move(translator);
}

EUpdateRefused::EUpdateRefused(const QString &messages, int count, bool told)
    : EDatabaseError(messages)
    , FCount(count)
    , FTold(told)
{
}
