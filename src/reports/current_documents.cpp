/*
 * Turns the stored texts of the position that constructions stands on into XML documents, and
 * fills the flat report data sets. A load parses a blob field, strips its attributes, then checks
 * it against the database or writes POS into it. INFO is parsed into the calculation's own
 * CalcXML, so loading it replaces what the calculation holds. The fillers load no document: they
 * read the calculation state and open data sets, and the sashes come from CurrInfo as it stands,
 * so INFO has to be there before LoadPSInDataSets runs.
 */
#include "reports/current_documents.h"

#include "calc/document/man_data.h"
#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "calc/stored/construction_check.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "pricing/pricing_panel.h"

#include <cmath>
#include <vector>

namespace {

TDM &Module()
{
    if (!DM)
        throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
    return *DM;
}

Field &PositionField(const char *Name)
{
    return *Module().constructions->FieldByName(QLatin1String(Name));
}

int OrderID()
{
    return Module().offers->FieldByName(QStringLiteral("ID"))->AsInteger();
}

// The documents keep no attributes of the stored text, as they always did.
void DropStoredDocumentAttributes(TXMLItem *Root)
{
    // An explicit stack takes the place of recursion, so deep nesting costs no call stack. The
    // visiting order does not matter, as each item is cleared on its own.
    std::vector<TXMLItem *> pending{Root};
    while (!pending.empty()) {
        TXMLItem *item = pending.back();
        pending.pop_back();
        item->ClearParams();
        for (int i = 0; i < item->SubItemCount(); ++i)
            pending.push_back(item->SubItems(i));
    }
}

// Read straight into the target: the blob is inflated before the target is
// touched, so one that does not read leaves it as it was, and the parse
// itself takes any text.
void ReadBlobInto(TECXMLParser &Target, const Field &Blob)
{
    LoadFromBlob(Target, Blob, 0, 0, 0);
    DropStoredDocumentAttributes(Target.Root());
}

void WritePos(TECXMLParser &Document)
{
    Document.Root()->NamedItem(QStringLiteral("POS"))->SetText(PositionField("POS").AsString());
}

// A warning joins those the document holds, " * " between them.
void AppendWarning(TECXMLParser &Document, const QString &Text)
{
    TXMLItem *warnings = Document.Root()->NamedItem(QStringLiteral("WARNINGS"));
    warnings->SetText(warnings->Text().isEmpty() ? Text : warnings->Text() + QStringLiteral(" * ") + Text);
}

// Compares the checksum kept in the order's is97profile with the CRC32 of the present profile
// list; any difference counts as missing. An order without a row is compared as 0.
bool OffcutsMissing()
{
    if (!BRSRV)
        throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
    FbStatement &query = BRSRV->iwqo();
    query.Prepare(QStringLiteral("select is97profile from offers where id = ?"));
    query.SetParam(0, OrderID());
    query.Execute();
    const qint64 stored = query.Fetch() ? query.Value(0).toLongLong() : 0;
    query.Close();
    // The cast keeps the low 32 bits, so a checksum stored as a signed number still matches: -1
    // becomes 4294967295.
    return quint32(stored) != CRC32OfString(LoadIsProfileList(97));
}

// The region of the order's client; 0 when the client is not found.
int ClientRegion()
{
    TDM &dm = Module();
    if (!dm.Clients->Active())
        return 0;
    const int client = dm.offers->FieldByName(QStringLiteral("ClientID"))->AsInteger();
    return dm.Clients->Lookup(QStringLiteral("ID"), client, QStringLiteral("Region_ID")).toInt();
}

// Moves Set to the row whose ID the document keeps under Item/ID. A null or closed set is passed
// over, so a model loads without these tables open.
void Locate(DataSet *Set, TXMLItem *Root, const char *Item)
{
    if (Set && Set->Active())
        Set->Locate(QStringLiteral("ID"), Root->NamedItem(QLatin1String(Item))->NamedItem(QStringLiteral("ID"))->AsInteger());
}

// The main material list and the list of rows the calculation keeps apart.
std::vector<MaterialList *> CurrentMaterialLists()
{
    CalcState &state = Calc();
    return {&state.CalcSpisok, &state.MachiningList};
}

QString Text(const Field *F)
{
    return !F || F->IsNull() ? QString() : F->AsString();
}

// One merged line of DDATA.
struct MergedLine {
    // Points into the calculation's list and is no copy, so a merged line holds only while the
    // lists stay unchanged.
    const matlist *First;
    double Length;   // weighted sum for group 1, else the common length
    double Quantity;
};

} // namespace

void ZeroOfferPrices(TXMLItem *Root)
{
    for (const char *name : {"PT", "MT", "DMT"})
        Root->NamedItem(QLatin1String(name))->SetAsFloat(0);
    TXMLItem *items = Root->NamedItem(QStringLiteral("OfferItems"));
    for (int i = 0; i < items->SubItemCount(); ++i)
        for (const char *name : {"PB", "R", "PR", "PM", "PDM"})
            items->SubItems(i)->NamedItem(QLatin1String(name))->SetAsFloat(0);
}

CurrentDocuments::CurrentDocuments()
    : CurrInfo(Calc().CalcXML)
{
}

void CurrentDocuments::LoadCurrOfferToXML()
{
    CheckConstructionCRC(false);
    ReadBlobInto(CurrOffer, PositionField("OFFER"));
    TXMLItem *root = CurrOffer.Root();
    if (PositionField("is97Profile").AsInteger() != 0 && OffcutsMissing())
        AppendWarning(CurrOffer, TranslateText(QStringLiteral("{В заказ необходимо добавить обрезки профиля}!")));
    // Zeroing comes before the checks that can raise, so a document left behind by a raise has its
    // prices hidden already.
    if (Module().PricesHidden())
        ZeroOfferPrices(root);
    // A document without a CRC item skips both checks, and an ID of 0 or less counts as not
    // recorded. CurrOffer already holds the new text here, so a raise leaves it loaded but without
    // the fresh POS.
    if (root->IndexOfName(QStringLiteral("CRC")) >= 0) {
        TXMLItem *crc = root->NamedItem(QStringLiteral("CRC"));
        const qint64 order = crc->NamedItem(QStringLiteral("OID"))->AsInt64();
        const qint64 position = crc->NamedItem(QStringLiteral("CID"))->AsInt64();
        if (order > 0 && order != OrderID())
            throw Exception(QStringLiteral("Несопадение ID заказа и данных CurrOffer!"));
        if (position > 0 && position != PositionField("ID").AsInteger())
            throw Exception(QStringLiteral("Несопадение ID конструкции и данных CurrOffer!"));
    }
    TXMLItem *items = root->NamedItem(QStringLiteral("OfferItems"));
    for (int i = 0; i < items->SubItemCount(); ++i) {
        TXMLItem *item = items->SubItems(i);
        // Either a quantity or a description is enough to pass; only an item with both empty
        // brings the warning.
        if (!item->NamedItem(QStringLiteral("QTY"))->Text().isEmpty()
            || !item->NamedItem(QStringLiteral("DSC"))->Text().isEmpty())
            continue;
        const QString text = QStringLiteral("Внимание! Подозрительное предложение позиции! Проверьте правильность "
                                            "заполнения цен и обозначение на все дополнения!");
        if (ShowWarning)
            ShowWarning(text);
        else
            MessageDlg(text, TMsgDlgType::mtWarning, mbOK);
    }
    WritePos(CurrOffer);
    const int region = root->NamedItem(QStringLiteral("Region_ID"))->AsInteger();
    // A region of 0 on either side means unknown and gives no warning. Only two known regions that
    // differ do, such as 3 in the document and 5 for the client.
    if (region > 0) {
        const int clientRegion = ClientRegion();
        if (clientRegion != 0 && clientRegion != region)
            AppendWarning(CurrOffer,
                          TranslateText(QStringLiteral("{Регион конструкции отличается от региона заказчика}!")));
    }
}

void CurrentDocuments::ReadInfo()
{
    // The bare read, with neither the stored value check nor POS. LoadCurrInfoToXML adds both,
    // GetGlobalParamValue takes it as it is.
    ReadBlobInto(CurrInfo, PositionField("INFO"));
    CurrInfo.Root()->SetName(QStringLiteral("CurrInfo"));
}

void CurrentDocuments::LoadCurrInfoToXML()
{
    CheckConstructionCRC(false);
    ReadInfo();
    WritePos(CurrInfo);
}

void CurrentDocuments::LoadCurrModelToXML()
{
    CheckConstructionCRC(false);
    const Field &model = PositionField("MODEL");
    // Unlike a blob that does not read, a null MODEL clears the document before raising, so the
    // previous position's model does not linger.
    if (model.IsNull()) {
        CurrModel.Clear();
        throw Exception(QStringLiteral("{Информация о модели пустая}!"));
    }
    ReadBlobInto(CurrModel, model);
    TXMLItem *root = CurrModel.Root();
    TDM &dm = Module();
    Locate(dm.profsys, root, "ProfSys");
    Locate(dm.furn, root, "FurnSys");
    Locate(dm.Utypes, root, "UType");
    WritePos(CurrModel);
}

void CurrentDocuments::LoadCurrSpisokInCU(DataSet &Set)
{
    for (MaterialList *list : CurrentMaterialLists())
        Module().LoadSpisokInCUDataSet(list->Last, list->Rows, false, Set);
}

void CurrentDocuments::RunKomPred()
{
    if (KomPred)
        KomPred();
    else if (auto *panel = dynamic_cast<PricingPanel *>(&Calc().Panel()))
        panel->KomPredExecute(nullptr);
}

void CurrentDocuments::GetCurrOffer()
{
    // The refill follows the offer action, so it takes the material lists as that action leaves
    // them.
    RunKomPred();
    DataSet &calculation = *Module().constructions_calculationU;
    EmptyClientDataSet(calculation);
    LoadCurrSpisokInCU(calculation);
}

QString CurrentDocuments::GetGlobalParamValue(const QString &Name)
{
    const CalcState &state = Calc();
    // Both conditions are needed: a current calculation may belong to another position, whose
    // variables would otherwise be returned for this one.
    if (state.CalcCurrent && Recalc().LoadedConstructionID == PositionField("ID").AsInteger()) {
        // Only this branch upper-cases the name, so GlobalVarNames has to hold upper case; the
        // stored Params are searched for the name as given.
        const qsizetype at = state.GlobalVarNames.indexOf(Name.toUpper());
        if (at < 0 || at >= state.GlobalVarValues.size())
            return QStringLiteral("NOT FOUND");
        // Keeps the text before the first slash: "1200/5" gives "1200", and a text without a slash
        // comes back whole.
        return state.GlobalVarValues.at(at).section(QLatin1Char('/'), 0, 0);
    }
    // This replaces CurrInfo, and with it the calculation's document, by the INFO of the current
    // position.
    ReadInfo();
    return CurrInfo.Root()->NamedItem(QStringLiteral("Params"))->NamedItem(Name)->NamedItem(QStringLiteral("value"))->Text();
}

void CurrentDocuments::LoadPSInDataSets()
{
    TDM &dm = Module();
    CalcState &state = Calc();
    DataSet &panes = *dm.DPanes;
    EmptyClientDataSet(panes);
    // Panes count from 1 and NO keeps the pane's own index, so an unnamed pane 2 of 3 leaves NO 1
    // and 3.
    for (int p = 1; p <= state.PaneCount; ++p) {
        const TPaneSize &pane = state.CalcPanes[p];
        if (pane.name.isEmpty())
            continue;
        AppendRecord(panes, [&] {
            panes.FieldByName(QStringLiteral("NO"))->SetAsInteger(p);
            panes.FieldByName(QStringLiteral("NAME"))->SetAsString(pane.name);
            if (!pane.SprossName.isEmpty())
                panes.FieldByName(QStringLiteral("SNAME"))->SetAsString(QLatin1Char('\n') + pane.SprossName);
            // Only the text is rounded, halves away from zero: 612.5 by 1340.2 gives "613x1340". W
            // and H keep the unrounded sizes.
            panes.FieldByName(QStringLiteral("SIZE"))
                ->SetAsString(QString::number(std::lround(pane.w)) + u'x' + QString::number(std::lround(pane.h)));
            panes.FieldByName(QStringLiteral("W"))->SetAsFloat(pane.w);
            panes.FieldByName(QStringLiteral("H"))->SetAsFloat(pane.h);
            panes.FieldByName(QStringLiteral("Q"))->SetAsInteger(pane.qtyp);
        });
    }
    DataSet &sashes = *dm.DStvorki;
    EmptyClientDataSet(sashes);
    TXMLItem *stvorki = CurrInfo.Root()->NamedItem(QStringLiteral("STVORKI"));
    for (int i = 0; i < stvorki->SubItemCount(); ++i) {
        TXMLItem *sash = stvorki->SubItems(i);
        const QString width = sash->NamedItem(QStringLiteral("ШСФ"))->Text();
        const QString height = sash->NamedItem(QStringLiteral("ВСФ"))->Text();
        AppendRecord(sashes, [&] {
            sashes.FieldByName(QStringLiteral("NO"))->SetAsInteger(sash->NamedItem(QStringLiteral("NOS"))->AsInteger());
            sashes.FieldByName(QStringLiteral("W"))->SetAsString(width);
            sashes.FieldByName(QStringLiteral("H"))->SetAsString(height);
            sashes.FieldByName(QStringLiteral("SIZE"))->SetAsString(width + u'x' + height);
            sashes.FieldByName(QStringLiteral("Q"))->SetAsInteger(state.ProductQty);
        });
    }
}

void CurrentDocuments::LoadKomplInDataSets()
{
    TDM &dm = Module();
    DataSet &target = *dm.DKOMPL;
    DataSet &kompl = *dm.curkompl;
    EmptyClientDataSet(target);
    const int quantity = Calc().ProductQty;
    // The walk moves curkompl's own cursor and leaves it at the end.
    for (kompl.First(); !kompl.Eof(); kompl.Next()) {
        if (Text(kompl.FindField(QStringLiteral("MAT"))).isEmpty())
            continue;
        const auto value = [&kompl](const char *Name) { return Text(kompl.FindField(QLatin1String(Name))); };
        QString s1;
        QString s2;
        switch (kompl.FieldByName(QStringLiteral("TIP"))->AsInteger()) {
        case 1:
            s1 = value("PAR1");
            // PAR2 "100" with PAR3 "20" gives "100*20"; an empty PAR3 gives "100" without the
            // star.
            s2 = value("PAR3").isEmpty() ? value("PAR2") : value("PAR2") + u'*' + value("PAR3");
            break;
        case 3:
            s1 = QStringLiteral("№") + value("PAR1");
            break;
        case 5:
        case 9: {
            const QString size = value("p2");
            // Splits at the first x: "600x400" gives "600" and "400", while a size without x goes
            // whole into S1.
            const qsizetype x = size.indexOf(u'x');
            s1 = x < 0 ? size : size.left(x);
            s2 = x < 0 ? QString() : size.mid(x + 1);
            break;
        }
        case 8:
            s1 = value("PAR1");
            s2 = value("PAR2");
            break;
        default:
            break;
        }
        // The source's record number, so skipped lines leave gaps in NO.
        const int recNo = kompl.RecNo();
        AppendRecord(target, [&] {
            target.FieldByName(QStringLiteral("NO"))->SetAsInteger(recNo);
            target.FieldByName(QStringLiteral("NAME"))->SetAsString(value("NAME"));
            target.FieldByName(QStringLiteral("S1"))->SetAsString(s1);
            target.FieldByName(QStringLiteral("S2"))->SetAsString(s2);
            target.FieldByName(QStringLiteral("Q"))->SetAsFloat(kompl.FieldByName(QStringLiteral("COL"))->AsFloat() * quantity);
        });
    }
}

void CurrentDocuments::LoadMatInDataSets(int I, int J)
{
    // Works in two passes: the first merges matching rows of both lists in memory, the second
    // writes one record for each merged line, in the order the lines were first met.
    DataSet &target = *Module().DDATA;
    EmptyClientDataSet(target);
    // Profiles merge by name into one bar length, weighted by the pieces;
    // everything else by name, length and angles.
    std::vector<MergedLine> merged;
    for (const MaterialList *list : CurrentMaterialLists()) {
        // Last is the index of the final row and not a count, so the bound is inclusive and a Last
        // below 0 gives no rows.
        for (int r = 0; r <= list->Last; ++r) {
            const matlist &row = list->Rows[size_t(r)];
            if (row.dgroup != I || (J > 0 && row.dtype != J))
                continue;
            const bool profile = row.dgroup == 1;
            auto same = std::find_if(merged.begin(), merged.end(), [&](const MergedLine &line) {
                const matlist &first = *line.First;
                return first.prof == row.prof
                       && (profile || (first.znach == row.znach && first.a1 == row.a1 && first.a2 == row.a2));
            });
            if (same == merged.end()) {
                // For a profile, Length gathers length times pieces: 2 of 1000 and then 2 of 1500
                // make 2000 + 3000 = 5000 over 4 pieces.
                merged.push_back({&row, profile ? row.znach * row.qty : row.znach, double(row.qty)});
                continue;
            }
            if (profile)
                same->Length += row.znach * row.qty;
            same->Quantity += row.qty;
        }
    }
    const int quantity = Calc().ProductQty;
    for (const MergedLine &line : merged) {
        const matlist &row = *line.First;
        const bool profile = row.dgroup == 1;
        AppendRecord(target, [&] {
            target.FieldByName(QStringLiteral("ID"))->SetAsInteger(row.id);
            target.FieldByName(QStringLiteral("NAME"))->SetAsString(row.prof);
            target.FieldByName(QStringLiteral("UNAME"))->SetAsString(row.prof.toUpper());
            target.FieldByName(QStringLiteral("DOrder"))->SetAsInteger(row.dorder);
            target.FieldByName(QStringLiteral("TYP"))->SetAsInteger(row.dtype);
            // The weighted sum becomes a mean here: 5000 over 4 gives 1250. A total quantity of 0
            // gives 0 instead of a division by zero.
            target.FieldByName(QStringLiteral("L"))
                ->SetAsFloat(profile ? (line.Quantity != 0 ? line.Length / line.Quantity : 0) : line.Length);
            // Angles play no part in merging profiles, so a merged profile shows those of the
            // first row met.
            target.FieldByName(QStringLiteral("a1"))->SetAsFloat(row.a1);
            target.FieldByName(QStringLiteral("a2"))->SetAsFloat(row.a2);
            // A profile line stands for one combined bar in each product, so Q is the product
            // quantity and not the piece count.
            target.FieldByName(QStringLiteral("Q"))->SetAsFloat(profile ? quantity : line.Quantity);
            target.FieldByName(QStringLiteral("Cel"))->SetAsString(row.cid.left(1));
        });
    }
}

void DecodeManDataToXML(TECXMLParser &Document, const QString &Text)
{
    // The text is decoded and inflated before the document is touched.
    UnpackManData(Text, Document);
    DropStoredDocumentAttributes(Document.Root());
}

CurrentDocuments &CurrentPositionDocuments()
{
    // Built on the first call, when CurrInfo is bound to the calculation's document for good. All
    // callers share this one set of documents, so one caller's load is seen by the others.
    static CurrentDocuments documents;
    return documents;
}
