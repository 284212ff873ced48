/*
 * Builds and takes down the catalogue window for the tests and wraps the common ways of driving
 * it. Open creates the window and then the panel holder, whose sources are looked up through that
 * window, and TearDown releases them in reverse.
 */
#include "config_window_support.h"

#include "catalogue/catalogue_hooks.h"
#include "catalogue/ui/config_slots.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/picture_helpers.h"
#include "platform/dataset/data_set.h"
#include "platform/ui/data_source.h"

#include <QAction>
#include <QColor>
#include <QImage>

QByteArray PngPicture()
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    QByteArray bytes;
    BitmapToStream(picture, bytes);
    return bytes;
}

void ConfigWindowTest::TearDown()
{
    // The panels look up their sources in the window, so they go first; DMC follows the window and
    // is nulled so nothing later uses the deleted object.
    panels.reset();
    window.reset();
    delete DMC;
    DMC = nullptr;
    // The help hook holds this fixture's pointer and must not outlive it.
    CatalogueSessionHooks() = {};
    CatalogueSlots() = {};
    DMCTest::TearDown();
}

TConfigF &ConfigWindowTest::Open()
{
    // Messages read as the user sees them.
    InstallExceptionTranslator();
    CatalogueSessionHooks().ShowHelpByID = [this](int ID) { Topics.push_back(ID); };
    window = std::make_unique<TConfigF>(*module, settings);
    panels = std::make_unique<TTempConfigF>([this](const QString &Name) { return window->Source(Name); },
                                            QStringList{QStringLiteral("Изделие"), QStringLiteral("Услуги"),
                                                        QStringLiteral("Комплектующие")});
    return *window;
}

void ConfigWindowTest::Trigger(const char *Name)
{
    QAction *action = window->Action(QString::fromLatin1(Name));
    ASSERT_NE(action, nullptr) << Name;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(action->isEnabled()) << Name;
    action->trigger();
}

DataSet &ConfigWindowTest::Data(const char *Source)
{
    return *window->Source(QString::fromLatin1(Source))->GetDataSet();
}

QVariant ConfigWindowTest::Stored(const QString &Sql, const QVariantList &Params)
{
    return Committed(dbCatalogue, Sql, Params);
}
