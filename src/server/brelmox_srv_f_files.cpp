// The automation object: offer files, pictures and the session's windows.

#include "server/brelmox_srv_f.h"
#include "server/session_modules.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/file_helpers.h"
#include "foundation/utils/picture_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offer_file.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/loaded_offers.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "reports/custom_functions.h"
#include "reports/pcx_image.h"
#include "server/server_shell_hooks.h"
#include "server/unattended_messages.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

#include <cmath>

namespace {

constexpr int YesToAll = 14;
constexpr int MaxPictureSide = 32768;
// 64 MiB of 32-bit pixels: the largest target a conversion makes.
constexpr qint64 MaxPicturePixels = qint64(1) << 24;
// A picture file is read whole before it is decoded.
constexpr qint64 MaxPictureFileBytes = qint64(64) << 20;

TViewOffersF &OrdersWindow()
{
    MainModule();
    if (!ViewOffersF)
        throw Exception(QStringLiteral("{Функция недоступна}: %s"), {QStringLiteral("TViewOffersF")});
    return *ViewOffersF;
}

// Reads an offer file as a new order: an older ".bro" file or an exchange
// file, loading without questions and never asking for a client. Returns
// the new order's ID (the current order then), the one order the loaded
// orders then list. Nobody sees a box of this process: the reader's boxes
// are kept, its questions take their refusing answer, and a file that adds
// no order fails with what the reader would have shown.
int ReadOfferFile(TViewOffersF &Window, const QString &FileName)
{
    const UnattendedMessages errors(true);
    // An order of an earlier call may be gone or on another tab by now.
    LoadedOffersDoc().Clear();
    int answer = YesToAll;
    int client = -1;
    if (QFileInfo(FileName).suffix().compare(QLatin1String("bro"), Qt::CaseInsensitive) == 0)
        Window.LoadOfferFromFile(FileName, answer, 0, client, false, false);
    else
        Window.LoadOfferFromXMLFile(FileName, answer, 0, client, false, false);
    if (LoadedOffersDoc().Root()->Count() == 0)
        throw EFileError(errors.Text().isEmpty() ? QStringLiteral("{Заказ не загружен}") : errors.Text());
    return DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
}

// The numbering set that numbers and checks an imported order: the
// personal one when the selector's low byte is set, the common one
// otherwise; the user's own choice again once the import is over.
auto ImportNumbering(TDM &Module, int Selector)
{
    Module.UseNumberingSet((Selector & 0xFF) != 0);
    return qScopeGuard([&Module] { Module.UpdateUserNP(); });
}

QWidget *TabOfKind(TViewOffersF &Window, int OfferType)
{
    switch (OfferType) {
    case 0:
        return Window.OTab;
    case 2:
        return Window.QTab;
    case 3:
        return Window.POTab;
    default:
        return Window.PTab;
    }
}

// The PCX picture of a bitmap as the first two elements of an array with
// bounds 1 to High.
QVariant PcxResult(QByteArray Bitmap, int High)
{
    QBuffer stream(&Bitmap);
    stream.open(QIODevice::ReadWrite);
    ConvertBmpToPCX(stream);
    OleVariantArray result = OleVariantArray::Bounded(1, High);
    SetBytePair(result, 1, stream.data());
    return result.ToVariant();
}

// The picture of a JPEG or bitmap file.
QImage ReadPicture(const QString &FileName)
{
    const QByteArray bytes = ReadFileWithin(FileName, MaxPictureFileBytes);
    QImage picture;
    if (IsShortPicture(bytes) || (!picture.loadFromData(bytes, "JPG") && !picture.loadFromData(bytes, "BMP")))
        throw EConvertError(QStringLiteral("{Неверный формат рисунка}: %s"), {FileName});
    return picture.convertToFormat(QImage::Format_RGB32);
}

// A picture's size scaled by Factor, each side rounded half to even; refused
// before the target is made when a side passes what a picture may have, the
// whole passes MaxPicturePixels or the PCX file of the 24-bit target cannot
// hold it.
QSize ScaledSize(const QSize &Source, double Factor)
{
    const double width = std::nearbyint(double(Source.width()) * Factor);
    const double height = std::nearbyint(double(Source.height()) * Factor);
    const auto side = [](double Side) { return Side >= 1 && Side <= MaxPictureSide; };
    if (!side(width) || !side(height) || width * height > double(MaxPicturePixels) ||
        !TPCXImage::Saves(QSize(int(width), int(height)), 24))
        throw ERangeError(QStringLiteral("{Неверный размер рисунка}: %s"),
                          {QString::number(width, 'g', 12) + QStringLiteral(" x ") + QString::number(height, 'g', 12)});
    return {int(width), int(height)};
}

QVariant ScaledPcx(const QString &FileName, double Factor)
{
    if (!std::isfinite(Factor) || Factor <= 0)
        throw ERangeError(QStringLiteral("{Неверный масштаб рисунка}: %s"), {QString::number(Factor, 'g', 12)});
    const QImage picture = ReadPicture(FileName);
    QImage target(ScaledSize(picture.size(), Factor), QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target.rect(), picture);
    }
    QByteArray bitmap;
    PlainBitmapToStream(target, bitmap);
    return PcxResult(bitmap, 2);
}

} // namespace

// --- offer files -------------------------------------------------------------------

AutomationStatus TBrelmoxSRV::LoadOfferFromFile(const QString &FileName, int &Value)
{
    return AutomationCall([&] {
        Value = -1;
        TViewOffersF &window = OrdersWindow();
        const auto numbering = ImportNumbering(MainModule(), 0);
        Value = ReadOfferFile(window, FileName);
    });
}

AutomationStatus TBrelmoxSRV::LoadOfferFromFileEx(const QString &FileName, int OfferType, int UniNo, int ShowWarnings,
                                                  int &Value)
{
    return AutomationCall([&] {
        // The selection after the load may warn too.
        const UnattendedMessages boxes;
        Value = -1;
        TViewOffersF &window = OrdersWindow();
        TDM &module = MainModule();
        window.FGlobalFilterCBX->setChecked(false);
        {
            BRSRV->SuppressOffersList = true;
            const auto listAgain = qScopeGuard([] { BRSRV->SuppressOffersList = false; });
            QWidget *tab = TabOfKind(window, OfferType);
            if (window.PageControl1->currentWidget() == tab)
                window.PageControl1Change();
            else
                window.PageControl1->setCurrentWidget(tab);
        }
        window.CheckBox1->setChecked(ShowWarnings != 0);
        const auto numbering = ImportNumbering(module, UniNo);
        // A reading error is shown and the call goes on: Value -1 tells the
        // caller. Where nobody sees the box, the journal keeps the error.
        try {
            const RightsSuspension suspended(module);
            Value = ReadOfferFile(window, FileName);
        } catch (const Exception &error) {
            module.offers->Cancel();
            Value = -1;
            qWarning().noquote() << "Brelmox: LoadOfferFromFileEx:" << TranslateText(error.Message());
            ShowError(error);
        }
        window.SelectLoadedOffers();
    });
}

AutomationStatus TBrelmoxSRV::SaveOfferToFile(int OfferID, const QString &FileName, bool &Value)
{
    return AutomationCall([&] {
        Value = false;
        TViewOffersF &window = OrdersWindow();
        TDM &module = MainModule();
        DataSet &offers = *module.offers;
        offers.SetFiltered(false);
        BRSRV->FilterOffersByID(OfferID);
        offers.Close();
        offers.Open();
        module.constructions->CancelUpdates();
        module.constructions->Refresh();
        ClientsRefresh();
        if (!offers.Locate(QStringLiteral("ID"), OfferID))
            return;
        // the offer's report prints the selected orders
        window.SelectOnlyCurrentOffer();
        window.SaveCurrOfToBXOFile(FileName);
        Value = true;
    });
}

// --- pictures -------------------------------------------------------------------------

AutomationStatus TBrelmoxSRV::ConvertBMPToPCX(const QVariant &Param1, QVariant &Value)
{
    return AutomationCall([&] {
        const OleVariantArray source = ArrayOf(Param1);
        const QVariant count = source.At(1);
        const QByteArray bytes = source.At(2).toByteArray();
        bool number = false;
        const qint64 size = count.toLongLong(&number);
        if (!number || size < 0 || size > bytes.size())
            throw ERangeError(QStringLiteral("{Размер рисунка больше массива}: %s"), {count.toString()});
        Value = PcxResult(bytes.left(size), 10);
    });
}

AutomationStatus TBrelmoxSRV::ConvertIMGToPCX(const QString &Param1, const QVariant &, QVariant &Value)
{
    return AutomationCall([&] { Value = ScaledPcx(Param1, 2); });
}

AutomationStatus TBrelmoxSRV::ConvertIMGToPCXEx(const QString &Param1, const QVariant &, double Param3, QVariant &Value)
{
    return AutomationCall([&] { Value = ScaledPcx(Param1, Param3); });
}

// --- windows ----------------------------------------------------------------------------

AutomationStatus TBrelmoxSRV::ShowCurrentOffer()
{
    return AutomationCall([&] { OrdersWindow().BitBtnOffer->click(); });
}

AutomationStatus TBrelmoxSRV::SendCurrOffer()
{
    return AutomationCall([&] { OrdersWindow().SendMAPIA->trigger(); });
}

AutomationStatus TBrelmoxSRV::ShowConfig()
{
    return AutomationCall([&] { RequireModelWindow().TriggerModelAction(QStringLiteral("ConfiGA")); });
}

AutomationStatus TBrelmoxSRV::ShowDesigner()
{
    return AutomationCall([&] { RequireModelWindow().TriggerModelAction(QStringLiteral("DesignReportA")); });
}

AutomationStatus TBrelmoxSRV::ShowAbout()
{
    return AutomationCall([&] { RequireLoginWindow().ShowAbout(); });
}

// --- the report stored in an exchange file ---------------------------------------------------

AutomationStatus TBrelmoxSRV::ShowOfferFromFile(const QString &fname)
{
    return AutomationCall([&] {
        TECXMLParser document;
        OfferFile::ReadDocument(OfferFile::Split(ReadFileWithin(fname, OfferFile::Limits().MaxImage())).Payload,
                                document);
        TXMLItem *root = document.Root();
        const int index = root->IndexOfName(QStringLiteral("PrintReport"));
        const QByteArray pages = OfferFile::PagesOfHex(index < 0 ? QString() : root->SubItems(index)->Text());
        // The preview waits for a user to close it: without a screen it
        // would hold every later call.
        if (!VisibleScreen())
            throw Exception(QStringLiteral("{Просмотр отчета невозможен: у процесса нет экрана}"));
        OffersReportHost *host = OffersReport();
        if (!host)
            throw Exception(QStringLiteral("{Функция недоступна}: %s"), {QStringLiteral("ShowOfferFromFile")});
        host->ShowPages(pages);
    });
}
