/*
 * Brings the open lists up to date with the database. A list is either reopened outright, reopened
 * only when its generator has moved, or, for Directions, merged row by row from the gdirections
 * catalogue.
 */
#include "data/dm/dm_f.h"

#include "data/brsrv.h"
#include "data/dm/session_cache.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

// Pending changes are applied before the close, while the set still holds them.
void TDM::ReopenDS(DataSet &DataSet)
{
    if (DataSet.Active()) {
        DataSet.ApplyUpdates(-1);
        DataSet.Close();
    }
    DataSet.Open();
}

// With 40 remembered and the generator at 42, the list is reopened and 42 remembered; the next
// call at 42 leaves it alone.
void TDM::RefreshList(DataSet &DataSet, const QString &GeneratorName)
{
    // Rows added elsewhere move the list's generator; a change of a row does not.
    TXMLItem *seen = SessionCacheDoc().Root()->NamedItem(QStringLiteral("Lists"))->NamedItem(DataSet.Name());
    // A count of 0 takes no number and just reads the generator.
    const int current = FModule.ReserveOId(GeneratorName, 0);
    if (!DataSet.Active()) {
        DataSet.Open();
    } else if (seen->AsInteger() < current) {
        DataSet.Close();
        DataSet.Open();
    }
    seen->SetAsInteger(current);
}

namespace {

// Switches a data set's before-post handler off while it lives.
class BeforePostOff {
public:
    explicit BeforePostOff(DataSet &DS)
        : FDataSet(DS)
        , FHandler(DS.Events().BeforePost)
    {
        DS.Events().BeforePost = nullptr;
    }
    // Runs on an exception too, so a failed merge does not leave the list without its handler.
    ~BeforePostOff() { FDataSet.Events().BeforePost = FHandler; }
    BeforePostOff(const BeforePostOff &) = delete;
    BeforePostOff &operator=(const BeforePostOff &) = delete;

private:
    DataSet &FDataSet;
    DataSetNotifyEvent FHandler;
};

constexpr const char *DirectionFields[] = {"ID", "NAME", "CODE", "DSC", "Region_ID"};

} // namespace

// Catalogue rows are added or updated by ID; rows that exist only in Directions stay as they are.
void TDM::RefreshDirectionstable()
{
    iwqg->Close();
    iwqg->SetCommandText(QStringLiteral("select * from gdirections order by id"));
    iwqg->Open();
    {
        // The rows keep the catalogue's IDs: the list's own numbering stays out.
        const BeforePostOff numbering(*Directions);
        for (iwqg->First(); !iwqg->Eof(); iwqg->Next()) {
            const int id = iwqg->FieldByName(QStringLiteral("ID"))->AsInteger();
            const bool found = Directions->Locate(QStringLiteral("ID"), id);
            // Starting from found keeps a missing row from passing as equal, and the fields of an
            // unrelated current row are then not compared.
            bool same = found;
            for (const char *name : DirectionFields)
                same = same && Directions->FieldByName(QLatin1String(name))->Value() ==
                                   iwqg->FieldByName(QLatin1String(name))->Value();
            if (same)
                continue;
            if (found)
                Directions->Edit();
            else
                Directions->Append();
            try {
                for (const char *name : DirectionFields)
                    Directions->FieldByName(QLatin1String(name))
                        ->SetValue(iwqg->FieldByName(QLatin1String(name))->Value());
                Directions->Post();
            } catch (...) {
                Directions->Cancel();
                throw;
            }
        }
    }
    iwqg->Close();
    Directions->ApplyUpdates(-1);
    // The copied IDs bypassed the generator. If it stood at 50 and the catalogue brought IDs up to
    // 57, the next new direction would otherwise get 51, which is taken.
    FModule.SetGeneratorToMaxId(dbOrders, QStringLiteral("directions"));
}
