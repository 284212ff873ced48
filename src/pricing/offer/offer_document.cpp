/*
 * Builds the offer as an XML tree under the root CONSTROFFER. Start clears the document, so it has
 * to run before the other setters. Offer lines are then appended to OFFERITEMS and remarks to
 * OfferREM, while single values are set by name and can be overwritten. The product line is opened
 * before the other lines and gets its prices later, once these are known, and SetProductPrices
 * finds it again by its position as the first item.
 */
#include "pricing/offer/offer_document.h"

#include "foundation/format_settings.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/convert.h"

#include <QRegularExpression>

namespace {

const QString Items = QStringLiteral("OFFERITEMS");
const QString Remarks = QStringLiteral("OfferREM");

void SetText(TXMLItem *Parent, const QString &Name, const QString &Value)
{
    Parent->NamedItem(Name)->SetText(Value);
}

void SetNumber(TXMLItem *Parent, const QString &Name, double Value)
{
    Parent->NamedItem(Name)->SetAsFloat(Value);
}

void SetInteger(TXMLItem *Parent, const QString &Name, int Value)
{
    Parent->NamedItem(Name)->SetAsInteger(Value);
}

// Money goes through SetAsFloat00, while discounts, sizes and weights use SetNumber; a new price
// field belongs here so that amounts are written alike.
void SetMoney(TXMLItem *Parent, const QString &Name, double Value)
{
    Parent->NamedItem(Name)->SetAsFloat00(Value);
}

// "[name]" of every "name=value" pair replaced by its value, ignoring case.
QString FillParams(QString Text, const QStringList &Pairs)
{
    for (const QString &pair : Pairs) {
        // The split is at the first equals sign, so a value may hold further ones: "a=b=c" puts
        // "b=c" in place of "[a]". An entry without the sign is passed over.
        const int equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // Pairs are applied one after another to the same text, so a placeholder brought in by one
        // value is filled if its own pair comes later. Placeholders without a pair stay in the
        // text.
        Text.replace(QLatin1Char('[') + pair.left(equals) + QLatin1Char(']'), pair.mid(equals + 1),
                     Qt::CaseInsensitive);
    }
    return Text;
}

} // namespace

OfferDocument::OfferDocument(TECXMLParser &Doc)
    : FDoc(Doc)
{
}

TXMLItem *OfferDocument::Root() const
{
    return FDoc.Root();
}

TXMLItem *OfferDocument::Child(const QString &Name) const
{
    return Root()->NamedItem(Name);
}

void OfferDocument::Start(const OfferHeader &Header)
{
    // Everything written before is dropped here, and the root is fetched only after that.
    FDoc.Clear();
    TXMLItem *root = Root();
    root->SetName(QStringLiteral("CONSTROFFER"));
    const QString separator(DecimalSeparator());
    // The separator is stored under a long and a short name; both must be kept equal.
    SetText(root, QStringLiteral("DecimalSeparator"), separator);
    SetText(root, QStringLiteral("DS"), separator);
    SetNumber(root, QStringLiteral("Date"), double(DateToDays(Header.Date)));
    SetInteger(root, QStringLiteral("BuildVer"), Header.BuildVer);
    SetText(root, QStringLiteral("UpdateVer"), Header.UpdateVer);
    SetInteger(root, QStringLiteral("OID"), Header.OID);
    SetInteger(root, QStringLiteral("CID"), Header.CID);
    SetInteger(root, QStringLiteral("REGION_ID"), Header.REGION_ID);
}

void OfferDocument::SetThermal(double RNPK, double KGlass)
{
    SetNumber(Root(), QStringLiteral("RNPK"), RNPK);
    SetNumber(Root(), QStringLiteral("KGlass"), KGlass);
}

void OfferDocument::SetConstrCodes(const QStringList &Codes, const QStringList &CodesEx)
{
    // Codes become G1, G2 and so on under GOST, the extended ones likewise under GOSTU. The parent
    // is fetched before the loop, so it exists even for an empty list.
    for (const auto &[name, codes] : {std::pair{QStringLiteral("GOST"), &Codes}, {QStringLiteral("GOSTU"), &CodesEx}}) {
        TXMLItem *parent = Child(name);
        for (int i = 0; i < codes->size(); ++i)
            SetText(parent, QStringLiteral("G") + QString::number(i + 1), codes->at(i));
    }
}

void OfferDocument::AddRemark(const QString &OfferRem, const QString &Params, int GoodsID)
{
    // The two-character break comes first in the pattern; otherwise "\r\n" would count as two
    // breaks and push an empty line between ID and title.
    QStringList lines = OfferRem.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // The first line is the ID, the second the title and the rest the text. Padding to three keeps
    // the indexing below valid for short or empty remarks.
    while (lines.size() < 3)
        lines << QString();
    // Parameters are separated by semicolons, so a value cannot contain one. With "w=40" the title
    // "Width [W]" becomes "Width 40"; the ID line is not filled.
    const QStringList pairs = Params.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    TXMLItem *remark = Child(Remarks)->New();
    SetText(remark, QStringLiteral("ID"), lines[0]);
    SetText(remark, QStringLiteral("TITLE"), FillParams(lines[1], pairs));
    // The remaining lines are joined with "\r\n", whatever breaks the source used.
    SetText(remark, QStringLiteral("TEXT"), FillParams(lines.mid(2).join(QStringLiteral("\r\n")), pairs));
    SetInteger(remark, QStringLiteral("GID"), GoodsID);
    SetInteger(remark, QStringLiteral("goods_id"), GoodsID);
}

void OfferDocument::GroupRemarks()
{
    // The texts in the key are already filled in, so one remark with different parameters stays as
    // separate entries. Call it after the last AddRemark.
    Child(Remarks)->Group(QStringLiteral("ID;TITLE;TEXT"), {}, {}, {}, {});
}

void OfferDocument::SetConstruction(const OfferConstruction &Construction)
{
    TXMLItem *root = Root();
    // DecorName is written empty in any case, while the Decor element appears only when there is a
    // decor.
    SetText(root, QStringLiteral("DecorName"), QString());
    if (Construction.Decor) {
        TXMLItem *decor = Child(QStringLiteral("Decor"));
        SetText(decor, QStringLiteral("Name"), Construction.Decor->Name);
        SetText(decor, QStringLiteral("DSC"), Construction.Decor->DSC);
    }
    if (Construction.FurnType)
        SetText(root, QStringLiteral("FURNTYPE"), *Construction.FurnType);
    SetText(root, QStringLiteral("CONSTRTYPE"), Construction.ConstrType);
}

void OfferDocument::SetMountHeading(const QString &Heading)
{
    SetText(Root(), QStringLiteral("MNAME"), Heading);
}

void OfferDocument::SetPanes(const QString &Description, const QStringList &TypeNames, const QString &Count)
{
    TXMLItem *panes = Child(QStringLiteral("PANETYPES"));
    // The description is the text of PANETYPES itself, and the type names are its children F1, F2
    // and so on.
    panes->SetText(Description);
    for (int i = 0; i < TypeNames.size(); ++i)
        SetText(panes, QStringLiteral("F") + QString::number(i + 1), TypeNames[i]);
    SetText(Root(), QStringLiteral("PANECOUNT"), Count);
}

void OfferDocument::SetColour(const QString &Dsc, double PB, double R, double PR, double PM)
{
    TXMLItem *colour = Child(QStringLiteral("LAMTYPE"));
    SetText(colour, QStringLiteral("DSC"), Dsc);
    SetMoney(colour, QStringLiteral("PB"), PB);
    SetNumber(colour, QStringLiteral("R"), R);
    SetMoney(colour, QStringLiteral("PR"), PR);
    SetMoney(colour, QStringLiteral("PM"), PM);
}

void OfferDocument::SetProfiles(const QString &Beads, const QString &Dsc, const QString &Main, const TXMLItem *List)
{
    TXMLItem *profiles = Child(QStringLiteral("PROFILES"));
    SetText(profiles, QStringLiteral("SHTAPICS"), Beads);
    SetText(profiles, QStringLiteral("DSC"), Dsc);
    SetText(profiles, QStringLiteral("MAIN"), Main);
    // LIST is fetched before the check, so the element is there even when no list is passed.
    TXMLItem *list = profiles->NamedItem(QStringLiteral("LIST"));
    if (List) {
        list->CopyFrom(List);
        // The name is set after the copy so that the element is called LIST whatever the source
        // item was called.
        list->SetName(QStringLiteral("LIST"));
    }
}

// Writes the product line without prices, which SetProductPrices adds later. It must be called
// before the first AddLine, because that later step looks for the first item.
void OfferDocument::OpenProductLine(const QString &SizeCaption, const QString &Qty)
{
    TXMLItem *line = Child(Items)->New();
    SetInteger(line, QStringLiteral("type"), 0);
    SetText(line, QStringLiteral("name"), TranslateText(QStringLiteral("{изделие}")));
    SetText(line, QStringLiteral("dsc"), SizeCaption);
    SetText(line, QStringLiteral("qty"), Qty);
    SetInteger(line, QStringLiteral("cred"), -1);
}

TXMLItem *OfferDocument::AddLine(const OfferLine &Line)
{
    TXMLItem *line = Child(Items)->New();
    // A glass replacement carries only its type, texts and code. Size, count and prices are left
    // out even if the caller filled them.
    const bool priced = Line.Type != OfferLine::GlassReplacement;
    SetInteger(line, QStringLiteral("type"), Line.Type);
    // Optional values are written only when set, so a missing element means "not given" and
    // differs from a zero.
    if (Line.W && priced)
        SetNumber(line, QStringLiteral("w"), *Line.W);
    SetText(line, QStringLiteral("name"), Line.Name);
    SetText(line, QStringLiteral("dsc"), Line.Dsc);
    SetText(line, QStringLiteral("qty"), Line.Qty);
    if (Line.Count && priced)
        SetInteger(line, QStringLiteral("COUNT"), *Line.Count);
    if (Line.Cred)
        SetInteger(line, QStringLiteral("cred"), *Line.Cred);
    if (!priced)
        return line;
    SetMoney(line, QStringLiteral("PB"), Line.PB);
    SetNumber(line, QStringLiteral("R"), Line.R);
    SetMoney(line, QStringLiteral("PR"), Line.PR);
    SetMoney(line, QStringLiteral("PM"), Line.PM);
    if (Line.PDM)
        SetMoney(line, QStringLiteral("PDM"), *Line.PDM);
    if (Line.Accessory) {
        SetInteger(line, QStringLiteral("SIF"), Line.Accessory->SIF);
        SetInteger(line, QStringLiteral("KID"), Line.Accessory->KID);
        SetInteger(line, QStringLiteral("NOK"), Line.Accessory->NOK);
        SetInteger(line, QStringLiteral("KTIP"), Line.Accessory->KTIP);
    }
    // The item belongs to the document; the caller may add to it but must not delete it.
    return line;
}

void OfferDocument::SetProductPrices(const OfferLinePrices &Prices)
{
    // Node1 is the name expected of the first item under OFFERITEMS. If another line were added
    // before the product line, that line would receive the product's prices.
    TXMLItem *line = Child(Items)->NamedItem(QStringLiteral("Node1"));
    SetMoney(line, QStringLiteral("PB"), Prices.PB);
    SetNumber(line, QStringLiteral("R"), Prices.R);
    SetMoney(line, QStringLiteral("PR"), Prices.PR);
    SetMoney(line, QStringLiteral("PM"), Prices.PM);
    SetMoney(line, QStringLiteral("PDM"), Prices.PDM);
}

void OfferDocument::SetWeight(double Weight)
{
    SetNumber(Root(), QStringLiteral("Weight"), Weight);
}

void OfferDocument::SetTotals(double PT, double MT, double DMT)
{
    SetMoney(Root(), QStringLiteral("PT"), PT);
    SetMoney(Root(), QStringLiteral("MT"), MT);
    SetMoney(Root(), QStringLiteral("DMT"), DMT);
}

void OfferDocument::SetClosing(const OfferClosing &Closing)
{
    TXMLItem *root = Root();
    SetNumber(root, QStringLiteral("SQR"), Closing.SQR);
    SetNumber(root, QStringLiteral("X"), Closing.X);
    SetNumber(root, QStringLiteral("Y"), Closing.Y);
    SetText(root, QStringLiteral("QTY"), Closing.QTY);
    SetInteger(root, QStringLiteral("COUNT"), Closing.COUNT);
    SetText(root, QStringLiteral("POS"), Closing.POS);
    SetText(root, QStringLiteral("OfferDSC"), Closing.OfferDSC);
    SetText(root, QStringLiteral("DrawingDSC"), Closing.DrawingDSC);
    SetText(root, QStringLiteral("ManDSC"), Closing.ManDSC);
    SetNumber(root, QStringLiteral("OE"), Closing.OE);
    SetText(root, QStringLiteral("CURRENCY"), Closing.CURRENCY);
    SetText(root, QStringLiteral("WARNINGS"), Closing.WARNINGS);
}

// Counts the lines that have neither a quantity nor a description; one of the two is enough to
// pass, and the "*" used for options and services counts as filled.
int OfferDocument::LinesWithoutQuantity() const
{
    const TXMLItem *items = Child(Items);
    const auto empty = [](const TXMLItem *Line, const QString &Name) {
        // The lookup goes through IndexOfName because NamedItem creates what it does not find, and
        // a check should not add elements. A missing element is treated like an empty one.
        const int at = Line->IndexOfName(Name);
        return at < 0 || Line->SubItems(at)->Text().isEmpty();
    };
    int count = 0;
    for (int i = 0; i < items->SubItemCount(); ++i) {
        const TXMLItem *line = items->SubItems(i);
        if (empty(line, QStringLiteral("qty")) && empty(line, QStringLiteral("dsc")))
            ++count;
    }
    return count;
}
