/*
 * Keeps at most one Qt translator installed and replaces it on a language change, after setting
 * the default locale.
 */
#include "foundation/lang/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator> &Installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// The program's code for Ukrainian is the country's; Qt's is the language's.
QString QtLanguage(const QString &Code)
{
    // "UA" gives "uk", so qtbase_uk is loaded; "DE" gives "de".
    const QString code = Code.toLower();
    return code == QLatin1String("ua") ? QStringLiteral("uk") : code;
}

} // namespace

bool LoadQtTranslations(const QString &Code)
{
    QLocale::setDefault(QLocale(QtLanguage(Code)));
    // The old translator goes before the load, so a failed load does not leave the previous
    // language showing.
    if (Installed()) {
        QCoreApplication::removeTranslator(Installed().get());
        Installed().reset();
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + QtLanguage(Code),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // installTranslator takes no ownership, so the static must keep the translator alive.
    Installed() = std::move(translator);
    return true;
}
