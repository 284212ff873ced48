#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

// Base of every failure the system raises. The message is the user's text; a
// text in braces is translated when it is shown, through the hook that the
// translation layer installs at start-up. Placeholders (%s, %d, ...) stay
// inside the braces and are filled with the arguments, in order, after translation.
// A failure may carry a detail, the database engine's own text for instance:
// a message box shows it apart, below the message; it is never translated.
class Exception : public std::exception {
public:
    explicit Exception(QString message, QStringList arguments = {}, QString detail = {});

    // The message as the user sees it (translated when a translator is
    // installed), the detail on the lines below it when there is one.
    QString Message() const;
    // The message without the detail.
    QString Summary() const;
    const QString &Detail() const { return FDetail; }
    // The message as it was raised, before translation.
    const QString &RawMessage() const { return FMessage; }
    const QStringList &Arguments() const { return FArguments; }

    const char *what() const noexcept override;

    using Translator = std::function<QString(const QString &)>;
    static void SetTranslator(Translator translator);
    // A user text through the installed translator (as it is without one),
    // for the platform's own dialogs.
    static QString Translate(const QString &text);

private:
    QString FMessage;
    QStringList FArguments;
    QString FDetail;
    QByteArray FWhat;
};

// Fills the placeholders %s %d %f %g %x %u %e %n in order with the arguments
// (already formatted as texts) and turns "%%" into "%", in one pass, so an
// argument that itself holds "%s" stays as it is.
QString FillPlaceholders(const QString &text, const QStringList &arguments);

#define BRELMOX_DECLARE_EXCEPTION(Name, Base)                                                      \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
    };

// The platform's own kinds.
BRELMOX_DECLARE_EXCEPTION(EConvertError, Exception)
BRELMOX_DECLARE_EXCEPTION(ERangeError, Exception)
BRELMOX_DECLARE_EXCEPTION(EListError, Exception)
BRELMOX_DECLARE_EXCEPTION(EFileError, Exception)
BRELMOX_DECLARE_EXCEPTION(EDecompressionError, Exception)
BRELMOX_DECLARE_EXCEPTION(EDatabaseError, Exception)
BRELMOX_DECLARE_EXCEPTION(EMathError, Exception)

// The changes of an apply that the database refused: the command that applied
// ends with it, its message the refusals' texts, one a line. Told: the user
// has seen them in the reconcile dialog, so no window shows them again.
class EUpdateRefused : public EDatabaseError {
public:
    EUpdateRefused(const QString &messages, int count, bool told);
    int Count() const { return FCount; }
    bool Told() const { return FTold; }

private:
    int FCount;
    bool FTold;
};
