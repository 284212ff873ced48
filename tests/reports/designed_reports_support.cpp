/*
 * Sets up a session with three priced orders in test databases, then runs built-in report
 * templates over them and compares the pages with goldens. The constructor inserts clients and
 * orders by SQL, and takes every position through the calculation, the pricing panel and the
 * panel's save, which a writer thread finishes. Reports reach this state through process-wide
 * pointers and hooks, so they are bound again whenever orders are selected or a template is
 * prepared. The destructor waits for the writer first, then takes objects down from the report
 * form inwards. The free functions near the end read the prepared pages.
 */
#include "designed_reports_support.h"

#include "../data/data_test_support.h"
#include "../platform_report/page_dump.h"
#include "../platform_report/pdf_golden.h"
#include "../pricing/pricing_test_support.h"

#include "calc/datamodule/dmr.h"
#include "calc/model_file/model_reader.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "data/maintenance/writer_threads.h"
#include "editor/draw/zk_draw_view.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/currency_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/field_defs.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/message_dialog.h"
#include "platform/report/export_pdf.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/report/report_measure.h"
#include "reports/current_documents.h"
#include "reports/ui/reports_f.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextLayout>

namespace {

const QString Orders = QStringLiteral("BROFFERS.FDB");
// The base currency of the installation: its sums are in roubles.
constexpr int RoubleCurrency = 3;

// Model is converted as Latin-1 and Description as UTF-8, so Russian text belongs in the
// description and not in the model name.
struct FixturePosition {
    const char *Model;
    int Qty;
    const char *Description;
    int Discount = 0; // per cent off the product
};

// The ID also yields the order's other keys: 101 becomes number "К-101", nonakl 101 and guid
// "{G101}", so IDs must differ.
struct FixtureOrder {
    int ID;
    QDate Date;
    int Client; // 0: none
    QList<FixturePosition> Positions;
};

// Built on the first call and shared from then on. The constructor's filter on offers.ID repeats
// these IDs as literals: an order added here and not there is not found by Locate, and the set-up
// throws.
const QList<FixtureOrder> &FixtureOrders()
{
    static const QList<FixtureOrder> orders = {
        {101, QDate(2026, 3, 2), 21,
         {{"base_window", 2, "Окно в спальню"}, {"impost_window", 3, "Окна в гостиную"}}},
        {102, QDate(2026, 3, 5), 22, {{"arch_window", 1, "Арочное окно", 10}, {"shtulp_window", 1, "Окно на лоджию", 10}}},
        {103, QDate(2026, 3, 10), 0, {{"bars_window", 2, "Окна с раскладкой"}}},
    };
    return orders;
}

// Four parts joined by "***": the name, the registration numbers, the address with contacts, and
// the bank account.
const QString Requisites = QStringLiteral(
    "ООО «Оконная мастерская»***ИНН 7701234567, КПП 770101001, ОГРН 1027700000001***"
    "г. Москва, ул. Строителей, д. 5, тел. +7 495 123-45-67, info@okna-master.ru***"
    "р/с 40702810900000001234 в АО «Городской банк», БИК 044525225");

// The company's emblem as the configuration keeps it: PNG bytes as hex text.
QString LogoHex()
{
    QImage logo(240, 80, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the fill must come first or the bytes would differ
    // from run to run.
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x1f, 0x4e, 0x79), 4));
    painter.drawRect(8, 8, 64, 64);
    painter.drawLine(40, 8, 40, 72);
    painter.drawLine(8, 40, 72, 40);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 20, QFont::Bold));
    painter.drawText(QRect(84, 8, 156, 64), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("ОКНА"));
    // Painting has to end before the image is saved, while nothing is still drawing on it.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toHex().toUpper());
}

void Execute(const QString &Path, const QString &Sql, const QVariantList &Params = {})
{
    // A connection of its own, committed at once, makes the row visible to transactions that the
    // session starts later.
    FbConnection other;
    other.SetDatabaseName(Path);
    other.SetUserName(QStringLiteral("SYSDBA"));
    FbExecute(other.DefaultTransaction(), Sql, Params);
    other.DefaultTransaction().Commit();
}

// The editor's drawing half, as the designer window lends it to its model:
// pictures only, nothing to align or ask.
class PictureView final : public ZkDrawView {
public:
    void MakeAlign(TZkImage &) override {}
    void EditLineProperties(TZkImage &, bool) override {}
    void EditBarProperties(TZkImage &) override {}
};

} // namespace

// Members are destroyed in reverse order, so the form goes before the data modules, and these
// before the session folder and the calculation. If the constructor throws, the destructor's body
// does not run and this order alone does the clean-up, so keep users declared below what they use.
struct DesignedReportsWorld::Parts {
    QTemporaryDir Registry;
    QStringList Messages;
    MessageDialogHandler PreviousDialog;
    PanelWorld Pricing;
    PictureView View;
    DataSet Logo;
    std::unique_ptr<FixtureCalculation> Calculation;
    DataTestFolder Session;
    std::unique_ptr<TBRSRV> Module;
    std::unique_ptr<TDM> Dm;
    std::unique_ptr<TReportsF> Form;
    // Position IDs by order ID, in the order the positions were made.
    QMap<int, QList<int>> Positions;
    // Bookmarks of rows in the offers data set, not order IDs; the SelectedOfferRows hook hands
    // them to the form.
    QList<quint64> Selected;

    // Calc() as the session has it while the orders window prints: tests
    // start on a fresh calculation state.
    void Bind()
    {
        // Calculation is dereferenced here, and the module pointers are copied as they stand, so
        // Calculation, Module and Dm must exist before the first call.
        CalcState &state = Calc();
        state.BindEnvironment(&Pricing.Fixture.Environment());
        state.BindDesigner(&Calculation->Designer);
        state.BindPanel(&Pricing.Panel);
        state.Hooks.LoadCurrSpisokInCU = CurrentDocuments::LoadCurrSpisokInCU;
        ModelLoad().Hooks.CurrencySigns[1] = QStringLiteral("руб.");
        SetCurrencyIndex(RoubleCurrency);
        // These globals are plain pointers to objects that Parts owns; they do not keep anything
        // alive.
        Ctrl = &Pricing.Panel;
        DMr = &Calculation->Dmr();
        DM = Dm.get();
        BRSRV = Module.get();
    }
};

DesignedReportsWorld::DesignedReportsWorld()
    : d(std::make_unique<Parts>())
{
    InstallExceptionTranslator();
    // QSettings applies a path only to objects made afterwards, so this comes before the session
    // starts. INI settings of both scopes then land in the temporary folder, not in the user's or
    // the machine's own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, d->Registry.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, d->Registry.filePath(QStringLiteral("machine")));
    CalcFixture &fixture = d->Pricing.Fixture;
    // The filter reads Calc() each time it is asked about a record, so it follows the current
    // calculation state and not the one at set-up.
    fixture.Set(QStringLiteral("articuls")).SetOnFilterRecord([](DataSet &DS) {
        return Calc().ArticleKindFilter.contains(DS.FieldByName(QStringLiteral("PARENTTIP"))->AsInteger());
    });
    // The calculation reads the fixture's databases; the orders live in the
    // session's, made after it.
    d->Calculation = std::make_unique<FixtureCalculation>(fixture);
    d->Session.SessionStarted();
    // Each message is noted and answered with OK, so no dialog waits for a user. The handler
    // captures this world, which is why the destructor puts the previous one back.
    d->PreviousDialog = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        d->Messages << Text;
        return int(mrOk);
    });

    const QString orders = d->Session.Path(Orders);
    Execute(orders, QStringLiteral("insert into clients (id, name) values (21, 'ООО «Светлый дом»')"));
    Execute(orders, QStringLiteral("insert into clients (id, name) values (22, 'Петров Иван Сергеевич')"));
    // Client 0 is stored as null: order 103 gets no clientid, while 101 gets 21. Each order is
    // dated at 09:00 of its day.
    for (const FixtureOrder &order : FixtureOrders())
        Execute(orders,
                QStringLiteral("insert into offers (id, ztype, clientid, actdate, notext, nonakl, guid) "
                               "values (?, 0, ?, ?, ?, ?, ?)"),
                {order.ID, order.Client == 0 ? QVariant() : QVariant(order.Client), QDateTime(order.Date, QTime(9, 0)),
                 QStringLiteral("К-%1").arg(order.ID), order.ID, QStringLiteral("{G%1}").arg(order.ID)});
    // IDs drawn from this generator now start above 1000 (1001 at a step of one), apart from the
    // order IDs 101 to 103.
    Execute(orders, QStringLiteral("set generator constructions_id to 1000"));

    // TDM takes the module by reference, so the module is made first; Bind follows both because it
    // publishes their addresses.
    d->Module = LoggedInModule();
    d->Dm = std::make_unique<TDM>(*d->Module);
    d->Bind();
    TDM &dm = *d->Dm;
    d->Module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (101, 102, 103)"));
    // Reopened so that the rows are read under the condition just set.
    dm.offers->Close();
    dm.offers->Open();
    CalcEnvironment &environment = fixture.Environment();
    // the main form's logo table, where the logo and the drawings of reports go
    FieldDefList &logo = d->Logo.FieldDefs();
    logo.Add(QStringLiteral("ID"), FieldType::Integer);
    for (const char *name : {"i1", "i2", "i3", "i4", "constructions_img_big", "constructions_addrawing1",
                             "constructions_addrawing2", "constructions_addrawing3"})
        logo.Add(QString::fromLatin1(name), FieldType::Blob);
    logo.Add(QStringLiteral("LOGO"), FieldType::Graphic);
    d->Logo.CreateDataSet();
    // One empty row gives the table a current record to hold the logo and the drawings.
    d->Logo.Append();
    d->Logo.Post();
    // From here these names lead the calculation to the session's sets instead of the fixture's
    // own; the destructor binds the fixture's sets back.
    environment.BindDataSet(QStringLiteral("LogoCD"), &d->Logo);
    environment.BindDataSet(QStringLiteral("offers"), dm.offers);
    environment.BindDataSet(QStringLiteral("constructions"), dm.constructions);
    TXMLItem *config = fixture.Document(QStringLiteral("GlobalConfigDoc")).Root();
    config->NamedItem(QStringLiteral("UserRekv"))->SetText(Requisites);
    fixture.Settings().Set(QStringLiteral("Integer"), 1, 0); // one installation
    dm.GlobalConfigDoc().Root()->NamedItem(QStringLiteral("LogoPNG"))->SetText(LogoHex());

    PricingPanel &panel = d->Pricing.Panel;
    panel.FilterPExecute();
    for (const FixtureOrder &order : FixtureOrders()) {
        if (!dm.offers->Locate(QStringLiteral("ID"), order.ID))
            throw Exception(QStringLiteral("no order %1").arg(order.ID));
        for (const FixturePosition &position : order.Positions) {
            // The panel is shared by all positions, so each input is set anew. The discount is
            // written even when it is 0, or the "10" of order 102 could carry over to order 103.
            panel.SpinEditQty.SetValue(position.Qty);
            panel.State().DiscountLineVisible[1] = true;
            panel.State().RR[1] = QString::number(position.Discount);
            panel.State().OfferDSC = QString::fromUtf8(position.Description);
            std::unique_ptr<TZkImage> model = fixture.RaiseModel(QString::fromLatin1(position.Model));
            // the offer's picture is drawn through the editor's view, as in the designer window
            model->SetView(&d->View);
            // Calculate takes over the model, which still points to the view in Parts.
            d->Calculation->Calculate(std::move(model));
            // the new position first, so that its offer knows it
            DataSet &rows = *dm.constructions;
            rows.Append();
            rows.FieldByName(QStringLiteral("PID"))->SetAsInteger(order.ID);
            rows.Post();
            // Only PID is set here; the row's ID is read after the post, once it has been given.
            // The row is then open for editing while the offer is made and saved.
            rows.Edit();
            d->Positions[order.ID] << rows.FieldByName(QStringLiteral("ID"))->AsInteger();
            panel.Action(QStringLiteral("KomPred")).Execute();
            panel.SaveCurrdataToConstr(false);
            // The save ends on a writer thread, and an empty text from JoinWriter means success.
            // Waiting here keeps the next position from changing the panel and the rows under a
            // running save.
            if (const QString failure = JoinWriter(WriterThread::Save); !failure.isEmpty())
                throw Exception(failure);
        }
    }
    // The designer lets go of the model before it is destroyed, so it is not left with a dangling
    // pointer.
    d->Calculation->Designer.Model = nullptr;
    d->Calculation->Model.reset();
    dm.constructions->Refresh();
    d->Form = std::make_unique<TReportsF>();
    // The hook reads the list on every call, so a later SelectOrders takes effect without
    // installing it again.
    TDM::Hooks().SelectedOfferRows = [this] { return d->Selected; };
    SelectOrders(OrderIDs());
}

DesignedReportsWorld::~DesignedReportsWorld()
{
    // A save still running may use the objects destroyed below.
    JoinWriter(WriterThread::Save);
    d->Form.reset();
    CalcEnvironment &environment = d->Pricing.Fixture.Environment();
    // The data module's sets and the logo table are about to go, while the fixture lives on until
    // Parts is destroyed, so the names must lead to its own sets again.
    for (const char *name : {"offers", "constructions", "LogoCD"})
        environment.BindDataSet(QString::fromLatin1(name), &d->Pricing.Fixture.Set(QString::fromLatin1(name)));
    // The global is cleared first, so nothing reaches the data module through it during or after
    // its destruction.
    DM = nullptr;
    d->Dm.reset();
    // Waited for before the module goes, so that the thread does not outlive it.
    WaitForClearThread();
    TDM::Hooks() = {};
    BRSRV = nullptr;
    d->Module.reset();
    SetMessageDialogHandler(d->PreviousDialog);
    ModelLoad().Hooks.CurrencySigns[1].clear();
    SetCurrencyIndex(0);
    d->Calculation.reset();
}

const QList<int> &DesignedReportsWorld::OrderIDs()
{
    static const QList<int> ids = [] {
        QList<int> all;
        for (const FixtureOrder &order : FixtureOrders())
            all << order.ID;
        return all;
    }();
    return ids;
}

QList<int> DesignedReportsWorld::PositionIDs(int OrderID) const
{
    // An unknown order gives an empty list, not an error.
    return d->Positions.value(OrderID);
}

void DesignedReportsWorld::SelectOrders(const QList<int> &IDs)
{
    d->Bind();
    DataSet &offers = *d->Dm->offers;
    d->Selected.clear();
    for (int id : IDs) {
        if (!offers.Locate(QStringLiteral("ID"), id))
            throw Exception(QStringLiteral("no order %1").arg(id));
        // Bookmarks keep the order of the given IDs.
        d->Selected << offers.GetBookmark();
    }
    // The loop leaves the last order current, so the first is located again: after 101, 102, 103
    // the current order is 101 with its first position. An empty list clears the selection and
    // moves nothing.
    if (!IDs.isEmpty()) {
        offers.Locate(QStringLiteral("ID"), IDs.first());
        SelectPosition(d->Positions.value(IDs.first()).value(0));
    }
}

void DesignedReportsWorld::SelectPosition(int PositionID)
{
    // Searches the rows that the constructions set holds now, so select the position's order
    // first.
    if (!d->Dm->constructions->Locate(QStringLiteral("ID"), PositionID))
        throw Exception(QStringLiteral("no position %1").arg(PositionID));
}

const PreparedReport &DesignedReportsWorld::Prepare(const QString &Code)
{
    d->Bind();
    QFile resource(QStringLiteral(":/reports/R") + Code);
    if (!resource.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("no built-in template %1").arg(Code));
    // Every call uses the form's one report, so finish with the returned pages before preparing
    // another template.
    Report &report = d->Form->Host().BrelmoxReport();
    report.LoadTemplate(resource.readAll());
    report.PrepareReport();
    return report.Prepared();
}

QByteArray DesignedReportsWorld::Pdf(const PreparedReport &Pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PdfExportFilter filter;
    filter.SetStream(&buffer);
    filter.Export(Pages);
    return bytes;
}

TDM &DesignedReportsWorld::Module()
{
    return *d->Dm;
}

TReportsF &DesignedReportsWorld::Form()
{
    return *d->Form;
}

const QStringList &DesignedReportsWorld::Messages() const
{
    return d->Messages;
}

QStringList PrintedTexts(const PreparedReport &Pages, const QString &Name)
{
    // One entry for each printed object, empty texts included: a memo printed on three bands gives
    // three entries, so indexes match the printed rows.
    QStringList texts;
    for (const PreparedPage &page : Pages.Pages())
        for (const PreparedObject &object : page.Objects)
            if (object.Name == Name)
                texts << object.Text;
    return texts;
}

bool HoldsItsText(const PreparedObject &Memo)
{
    const ReportFont &font = Memo.Style->Font;
    // The padding is taken off all four sides: with a padding of 2, a memo 100 wide leaves 96 for
    // text.
    const QRectF inner = Memo.Rect.adjusted(ReportMemoPadding, ReportMemoPadding, -ReportMemoPadding, -ReportMemoPadding);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Words are measured first because the wrap mode below breaks a word that is too long; the
    // height alone could then fit although a word was split.
    for (const QString &word : Memo.Text.split(blanks, Qt::SkipEmptyParts))
        if (ReportTextWidth(word, font) > inner.width())
            return false;
    // QTextLayout starts a new line at a line separator, not at '\n', so explicit breaks are
    // converted.
    QTextLayout layout(QString(Memo.Text).replace(QLatin1Char('\n'), QChar::LineSeparator), ReportQFont(font),
                       ReportMeasureDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the height is read, since it is what lays the line out.
        line.setLineWidth(inner.width());
        height += line.height();
    }
    layout.endLayout();
    return height <= inner.height();
}

void ExpectTemplateGoldens(const QString &Code, const PreparedReport &Pages)
{
    const QString stem = QStringLiteral("template_") + Code;
    ExpectGolden(stem + QStringLiteral(".txt"), DumpPages(Pages));
    // One export serves both the text golden and the page goldens, so they describe the same
    // document.
    const QByteArray pdf = DesignedReportsWorld::Pdf(Pages);
    ExpectPdfTextGolden(stem + QStringLiteral(".pdf.txt"), pdf);
    ExpectPdfPageGoldens(stem, pdf);
}

void DesignedReportsTest::SetUpTestSuite()
{
    // Pricing and saving every position is slow work, so it is done once for the suite; tests
    // therefore see what earlier ones changed.
    FWorld = std::make_unique<DesignedReportsWorld>();
}

void DesignedReportsTest::TearDownTestSuite()
{
    // Destroyed here rather than at process exit, where other static objects that the destructor
    // relies on might already be gone.
    FWorld.reset();
}
