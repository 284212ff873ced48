// The positions follow the current order; while the offers file cache is in
// use (reports and batch windows walking many orders), the positions of an
// order already visited come back from a temporary file.

#include "data/dm/dm_f.h"

#include "data/brsrv.h"
#include "data/dm/session_cache.h"
#include "foundation/utils/file_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QFile>
#include <QScopeGuard>

namespace {

TXMLItem *CacheItem(const char *Name)
{
    return SessionCacheDoc().Root()->NamedItem(QLatin1String(Name));
}

QByteArray ReadCacheFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("{Не удается открыть файл %s}"), {FileName});
    return file.readAll();
}

} // namespace

void TDM::EnableOffersCache()
{
    TXMLItem *cache = CacheItem("Offers");
    // The value of the Offers item counts the users of the cache, so calls may nest; each needs
    // its own DisableOffersCache.
    cache->SetAsInteger(cache->AsInteger() + 1);
}

void TDM::DisableOffersCache()
{
    TXMLItem *cache = CacheItem("Offers");
    cache->SetAsInteger(cache->AsInteger() - 1);
    if (cache->AsInteger() >= 1)
        return;
    // The last user tears the cache down: from 2 the count goes to 1 and the files stay, from 1 to
    // 0 they go. Writing 0 also catches a surplus call that brought it to -1.
    cache->SetAsInteger(0);
    // The files go before Clear, which drops the records that hold their names.
    cache->DeleteTempFiles();
    cache->Clear();
    CacheItem("Constr")->Clear();
    // No order has ID -1, so ds_offersDataChange below sees a changed filter and loads the
    // positions from the database, with a provider again.
    FModule.SetConstructionsFLT(-1);
    constructions->DisableControls();
    const auto enable = qScopeGuard([this] { constructions->EnableControls(); });
    const QVariant current = constructions->Active() && !constructions->IsEmpty()
                                 ? constructions->FieldByName(QStringLiteral("ID"))->Value()
                                 : QVariant();
    ds_offersDataChange();
    if (current.isValid())
        constructions->Locate(QStringLiteral("ID"), current);
}

void TDM::ds_offersDataChange()
{
    if (!offers->Active())
        return;
    const int id = offers->IsEmpty() ? 0 : offers->FieldByName(QStringLiteral("ID"))->AsInteger();
    if (!FModule.SetConstructionsFLT(id))
        return;
    TXMLItem *cache = CacheItem("Offers");
    TXMLItem *record = cache->GetSortedRecord(QStringLiteral("ID"), QString::number(id));
    if (record->NamedItem(QStringLiteral("Loaded"))->AsBoolean() && cache->AsInteger() > 0) {
        constructions->Close();
        // Rows from a file are detached from the database; AttachCachedPositions reloads them
        // through the provider before the first change.
        constructions->SetProvider(nullptr);
        constructions->SetProviderName(QString());
        constructions->LoadFromBytes(ReadCacheFile(record->NamedItem(QStringLiteral("FileName"))->Text()));
        FPositionsFromCache = true;
        return;
    }
    LoadConstructionsFromDatabase(id);
    if (cache->AsInteger() <= 0)
        return;
    const QByteArray rows = constructions->SaveToBytes();
    record->NamedItem(QStringLiteral("FileName"))
        ->SetText(NewTempFileWritten([&rows](QIODevice &File) { File.write(rows); }));
    record->NamedItem(QStringLiteral("CRC"))->SetText(QString());
    // Set last: if writing the file fails, the order does not count as cached and the next visit
    // reads the database.
    record->NamedItem(QStringLiteral("Loaded"))->SetAsBoolean(true);
}

void TDM::AttachCachedPositions()
{
    DataSet &rows = *constructions;
    // With changes already pending a reload would lose them, so the rows stay.
    if (!FPositionsFromCache || !rows.Active() || rows.ChangeCount() > 0)
        return;
    const QVariant current = rows.IsEmpty() ? QVariant() : rows.FieldByName(QStringLiteral("ID"))->Value();
    LoadConstructionsFromDatabase(FModule.ConstructionsFilterPID);
    if (current.isValid())
        rows.Locate(QStringLiteral("ID"), current);
}

void TDM::ForgetCachedPositions(int OrderID)
{
    TXMLItem *cache = CacheItem("Offers");
    if (cache->AsInteger() <= 0)
        return;
    TXMLItem *record = cache->GetSortedRecord(QStringLiteral("ID"), QString::number(OrderID));
    if (!record->NamedItem(QStringLiteral("Loaded"))->AsBoolean())
        return;
    const QString file = record->NamedItem(QStringLiteral("FileName"))->Text();
    if (!file.isEmpty())
        QFile::remove(file);
    // The next visit then reads the database and writes a new file.
    record->NamedItem(QStringLiteral("Loaded"))->SetAsBoolean(false);
}

void TDM::LoadConstructionsFromDatabase(int OrderID)
{
    TXMLItem *flags = CacheItem("Constr")->GetSortedRecord(QStringLiteral("ID"), QString::number(OrderID));
    flags->Clear();
    // Clear also removes the ID by which GetSortedRecord finds this record, so it is written back.
    flags->NamedItem(QStringLiteral("ID"))->SetText(QString::number(OrderID));
    FPositionsFromCache = false;
    constructions->Close();
    constructions->SetProviderName(QStringLiteral("dsp_constructions"));
    constructions->Open();
}
