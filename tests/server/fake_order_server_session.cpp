/*
 * Keeps orders and calls in memory and treats a catalogue database as a file opening with a marker
 * line. A test fills the public input fields, lets the worker run, then reads what calls such as
 * LoadOrder and LoadLanguage recorded. ForEachConstruction moves FCurrent, which LoadCurrOffer and
 * LoadCurrModel read, so these belong inside its callback.
 */
#include "fake_order_server_session.h"

#include "data/settings/proxy_settings.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "server/catalogue_database_copy.h"
#include "server/order_server_protocol.h"

#include <QFile>

FakeOrderServerSession::FakeOrderServerSession(QString Folder)
    : FFolder(std::move(Folder))
{
}

ProxyParams FakeOrderServerSession::Proxy()
{
    return {};
}

QString FakeOrderServerSession::CatalogueMarker(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("no database %s"), {FileName});
    // Its first line: a large one holds more after it.
    const QByteArray text = file.readLine();
    if (!text.startsWith("marker:"))
        throw EDatabaseError(QStringLiteral("not a database %s"), {FileName});
    // The prefix is seven bytes long, so "marker:local 7" gives "local 7"; trimming drops the line
    // end that readLine keeps.
    return QString::fromUtf8(text.mid(7)).trimmed();
}

void FakeOrderServerSession::StoreCatalogueCopy(const QString &Written, const QString &FileName)
{
    // Only the throw matters: the marker read is dropped, and a file without the prefix fails the
    // check.
    ReplaceWithCheckedFile(Written, FileName, [this](const QString &Checked) { CatalogueMarker(Checked); });
}

void FakeOrderServerSession::LoadLanguage(const QString &Code)
{
    Languages << Code;
}

int FakeOrderServerSession::RegionOfName(const QString &RegionName)
{
    if (RegionName.isEmpty())
        return 0;
    // Keys must be upper-cased by the test; an unknown name gives -1, while an empty one gave 0
    // above.
    return Regions.value(RegionName.toUpper(), -1);
}

int FakeOrderServerSession::LoadOrder(const QByteArray &Document, const std::function<void(int OrderID)> &Storing)
{
    // Storing hears the ID before anything is recorded, so a throw from it leaves the lists
    // unchanged. With two orders kept it gets 3, and 3 is returned after the append.
    Storing(int(LoadedOrders.size()) + 1);
    LoadedOrders << Document;
    RegionsAtLoad << RegionOverride;
    return int(LoadedOrders.size());
}

QByteArray FakeOrderServerSession::OfferPdf(bool)
{
    return Pdf;
}

void FakeOrderServerSession::ForEachConstruction(const std::function<void()> &Visit)
{
    for (FCurrent = 0; FCurrent < Constructions; ++FCurrent)
        Visit();
}

void FakeOrderServerSession::LoadCurrOffer(TXMLItem &Into)
{
    Into.NamedItem(QStringLiteral("PT"))->SetAsInteger(1000 * (FCurrent + 1));
}

void FakeOrderServerSession::LoadCurrModel(TXMLItem &Into)
{
    // Only the second construction fails, so the first has been built by then.
    if (!FailingModel.isEmpty() && FCurrent == 1)
        throw Exception(FailingModel);
    Into.NamedItem(QStringLiteral("Width"))->SetAsInteger(1300);
}

void FakeOrderServerSession::AddOrderFields(TXMLItem &Root)
{
    Root.NamedItem(QStringLiteral("OfferFields"))->NamedItem(QStringLiteral("NUM"))->SetAsInteger(42);
}

bool FakeOrderServerSession::FindUser(const QString &UserName, QString &RowName)
{
    if (!Users.contains(UserName.toUpper()))
        return false;
    RowName = Users.value(UserName.toUpper());
    return true;
}

void FakeOrderServerSession::WriteCatalogueLists(TXMLItem &Root)
{
    Root.NamedItem(QStringLiteral("ProfSys"))->NamedItem(QStringLiteral("R1"))->NamedItem(QStringLiteral("ID"))->SetText(
        QStringLiteral("1"));
}

QString FakeOrderServerSession::CopyCatalogueDatabase(const QString &Folder)
{
    if (!CopyFailure.isEmpty())
        throw EDatabaseError(CopyFailure);
    const QString name = Folder + QStringLiteral("copy.fdb");
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileError(file.errorString());
    file.write(CopyBytes);
    return name;
}
