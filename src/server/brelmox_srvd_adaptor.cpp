#include "server/brelmox_srvd_adaptor.h"

#include "foundation/lang/translation.h"
#include "server/brelmox_srvd_f.h"

#include <QDBusConnection>
#include <QDBusMessage>

BrelmoxSRVDAdaptor::BrelmoxSRVDAdaptor(TBrelmoxSRVD &Object, QObject *parent)
    : QObject(parent)
    , FObject(Object)
{
}

bool BrelmoxSRVDAdaptor::Admitted()
{
    if (!calledFromDBus())
        return true;
    const QString caller = message().service();
    if (FOwner.isEmpty()) {
        FOwner = caller;
        Q_EMIT FirstCall(caller);
    }
    if (caller == FOwner)
        return true;
    sendErrorReply(QString::fromLatin1(FailedError),
                   TranslateText(QStringLiteral("{Объект автоматизации занят другой программой}")));
    return false;
}

bool BrelmoxSRVDAdaptor::Sound(std::initializer_list<const DBusOleVariant *> Variants)
{
    for (const DBusOleVariant *variant : Variants) {
        if (variant->Malformed) {
            if (calledFromDBus())
                sendErrorReply(QString::fromLatin1(FailedError),
                               TranslateText(QStringLiteral("{Значение не соответствует своему типу}")));
            return false;
        }
    }
    return true;
}

void BrelmoxSRVDAdaptor::Reply(const AutomationStatus &Status)
{
    if (!Status.Succeeded() && calledFromDBus())
        sendErrorReply(QString::fromLatin1(FailedError), Status.Message);
}

void BrelmoxSRVDAdaptor::Run(const std::function<AutomationStatus()> &Call)
{
    if (Admitted())
        Reply(Call());
}

template <typename T>
T BrelmoxSRVDAdaptor::Value(const std::function<AutomationStatus(T &)> &Call)
{
    T value{};
    if (Admitted())
        Reply(Call(value));
    return value;
}

DBusOleVariant BrelmoxSRVDAdaptor::Variant(const std::function<AutomationStatus(QVariant &)> &Call)
{
    return DBusOleVariant{Value<QVariant>(Call)};
}

bool BrelmoxSRVDAdaptor::Started()
{
    return Value<bool>([&](bool &Out) { return FObject.Started(Out); });
}

bool BrelmoxSRVDAdaptor::GetOfferInfo(const QString &Param1, const DBusOleVariant &Param2, DBusOleVariant &Param2Out)
{
    if (!Sound({&Param2}))
        return false;
    QVariant param2Value = Param2.Value;
    const bool value = Value<bool>([&](bool &Out) { return FObject.GetOfferInfo(Param1, param2Value, Out); });
    Param2Out = DBusOleVariant{param2Value};
    return value;
}

bool BrelmoxSRVDAdaptor::ReCalcConstruction(int Param1)
{
    return Value<bool>([&](bool &Out) { return FObject.ReCalcConstruction(Param1, Out); });
}

void BrelmoxSRVDAdaptor::GetMatList(int Param1, const DBusOleVariant &Param2, DBusOleVariant &Param2Out)
{
    if (!Sound({&Param2}))
        return;
    QVariant param2Value = Param2.Value;
    Run([&] { return FObject.GetMatList(Param1, param2Value); });
    Param2Out = DBusOleVariant{param2Value};
}

DBusOleVariant BrelmoxSRVDAdaptor::GetMainDraw()
{
    return Variant([&](QVariant &Out) { return FObject.GetMainDraw(Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetPanes()
{
    return Variant([&](QVariant &Out) { return FObject.GetPanes(Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetConstructionInfo()
{
    return Variant([&](QVariant &Out) { return FObject.GetConstructionInfo(Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetRamaInfo()
{
    return Variant([&](QVariant &Out) { return FObject.GetRamaInfo(Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetStvorkaInfo()
{
    return Variant([&](QVariant &Out) { return FObject.GetStvorkaInfo(Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetSKS()
{
    return Variant([&](QVariant &Out) { return FObject.GetSKS(Out); });
}

void BrelmoxSRVDAdaptor::SetServerName(const QString &Param1)
{
    Run([&] { return FObject.SetServerName(Param1); });
}

void BrelmoxSRVDAdaptor::Start()
{
    Run([&] { return FObject.Start(); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetBarOperation(const QString &Param1)
{
    return Variant([&](QVariant &Out) { return FObject.GetBarOperation(Param1, Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::ConvertBMPToPCX(const DBusOleVariant &Param1)
{
    if (!Sound({&Param1}))
        return {};
    return Variant([&](QVariant &Out) { return FObject.ConvertBMPToPCX(Param1.Value, Out); });
}

int BrelmoxSRVDAdaptor::LoadOfferFromFile(const QString &FileName)
{
    return Value<int>([&](int &Out) { return FObject.LoadOfferFromFile(FileName, Out); });
}

bool BrelmoxSRVDAdaptor::GetOfferInfoByID(int Param1, const DBusOleVariant &Param2, DBusOleVariant &Param2Out)
{
    if (!Sound({&Param2}))
        return false;
    QVariant param2Value = Param2.Value;
    const bool value = Value<bool>([&](bool &Out) { return FObject.GetOfferInfoByID(Param1, param2Value, Out); });
    Param2Out = DBusOleVariant{param2Value};
    return value;
}

void BrelmoxSRVDAdaptor::SetOfferStatus(int Param1)
{
    Run([&] { return FObject.SetOfferStatus(Param1); });
}

bool BrelmoxSRVDAdaptor::DeleteOfferByTextNo(const QString &Param1)
{
    return Value<bool>([&](bool &Out) { return FObject.DeleteOfferByTextNo(Param1, Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::ConvertIMGToPCX(const QString &Param1, const DBusOleVariant &Param2)
{
    if (!Sound({&Param2}))
        return {};
    return Variant([&](QVariant &Out) { return FObject.ConvertIMGToPCX(Param1, Param2.Value, Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::ConvertIMGToPCXEx(const QString &Param1, const DBusOleVariant &Param2, double Param3)
{
    if (!Sound({&Param2}))
        return {};
    return Variant([&](QVariant &Out) { return FObject.ConvertIMGToPCXEx(Param1, Param2.Value, Param3, Out); });
}

int BrelmoxSRVDAdaptor::CreateNewPart(const QString &Param1, int Param2, int Param3, int Param4)
{
    return Value<int>([&](int &Out) { return FObject.CreateNewPart(Param1, Param2, Param3, Param4, Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::ExecQueryO(const QString &Param1)
{
    return Variant([&](QVariant &Out) { return FObject.ExecQueryO(Param1, Out); });
}

QString BrelmoxSRVDAdaptor::GetMatArticulByID(int Param1)
{
    return Value<QString>([&](QString &Out) { return FObject.GetMatArticulByID(Param1, Out); });
}

void BrelmoxSRVDAdaptor::Wait(int Param1)
{
    Run([&] { return FObject.Wait(Param1); });
}

DBusOleVariant BrelmoxSRVDAdaptor::ExecQueryG(const QString &Param1)
{
    return Variant([&](QVariant &Out) { return FObject.ExecQueryG(Param1, Out); });
}

void BrelmoxSRVDAdaptor::ShowCurrentOffer()
{
    Run([&] { return FObject.ShowCurrentOffer(); });
}

void BrelmoxSRVDAdaptor::Set1C()
{
    Run([&] { return FObject.Set1C(); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetKompl()
{
    return Variant([&](QVariant &Out) { return FObject.GetKompl(Out); });
}

void BrelmoxSRVDAdaptor::SetLoginData(const QString &Param1, const QString &Param2)
{
    Run([&] { return FObject.SetLoginData(Param1, Param2); });
}

int BrelmoxSRVDAdaptor::CreateNewPartEx(const QString &Param1, const QString &Param2, int Param3, int Param4, int Param5)
{
    return Value<int>([&](int &Out) { return FObject.CreateNewPartEx(Param1, Param2, Param3, Param4, Param5, Out); });
}

double BrelmoxSRVDAdaptor::GetInPriceByArticul(const QString &Param1)
{
    return Value<double>([&](double &Out) { return FObject.GetInPriceByArticul(Param1, Out); });
}

int BrelmoxSRVDAdaptor::UpdateInPriceByArticul(const QString &Articul, double P1, double P2, double P3)
{
    return Value<int>([&](int &Out) { return FObject.UpdateInPriceByArticul(Articul, P1, P2, P3, Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetPriceInfoByArticul(const QString &Param1)
{
    return Variant([&](QVariant &Out) { return FObject.GetPriceInfoByArticul(Param1, Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetCurInstallInfo()
{
    return Variant([&](QVariant &Out) { return FObject.GetCurInstallInfo(Out); });
}

int BrelmoxSRVDAdaptor::LoadOfferFromFileEx(const QString &FileName, int OfferType, int UniNo, int ShowWarnings)
{
    return Value<int>([&](int &Out) { return FObject.LoadOfferFromFileEx(FileName, OfferType, UniNo, ShowWarnings, Out); });
}

bool BrelmoxSRVDAdaptor::SaveOfferToFile(int OfferID, const QString &FileName)
{
    return Value<bool>([&](bool &Out) { return FObject.SaveOfferToFile(OfferID, FileName, Out); });
}

void BrelmoxSRVDAdaptor::ConnectToBase()
{
    Run([&] { return FObject.ConnectToBase(); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetUserAccesData(int OfType)
{
    return Variant([&](QVariant &Out) { return FObject.GetUserAccesData(OfType, Out); });
}

double BrelmoxSRVDAdaptor::GetTimeStamp(int Y, int M, int D)
{
    if (!Admitted())
        return 0;
    return FObject.GetTimeStamp(Y, M, D);
}

void BrelmoxSRVDAdaptor::CalcPane(const QString &name, int x, int Y)
{
    Run([&] { return FObject.CalcPane(name, x, Y); });
}

DBusOleVariant BrelmoxSRVDAdaptor::MervaneReport(const QString &str, int no)
{
    return Variant([&](QVariant &Out) { return FObject.MervaneReport(str, no, Out); });
}

void BrelmoxSRVDAdaptor::ShowConfig()
{
    Run([&] { return FObject.ShowConfig(); });
}

void BrelmoxSRVDAdaptor::ShowDesigner()
{
    Run([&] { return FObject.ShowDesigner(); });
}

void BrelmoxSRVDAdaptor::ShowAbout()
{
    Run([&] { return FObject.ShowAbout(); });
}

bool BrelmoxSRVDAdaptor::RestoreConstruction(int Param1)
{
    return Value<bool>([&](bool &Out) { return FObject.RestoreConstruction(Param1, Out); });
}

void BrelmoxSRVDAdaptor::ShowOfferFromFile(const QString &fname)
{
    Run([&] { return FObject.ShowOfferFromFile(fname); });
}

void BrelmoxSRVDAdaptor::MakeOfferCH(int oid, int cid, int action, const QString &fields)
{
    Run([&] { return FObject.MakeOfferCH(oid, cid, action, fields); });
}

void BrelmoxSRVDAdaptor::SendCurrOffer()
{
    Run([&] { return FObject.SendCurrOffer(); });
}

bool BrelmoxSRVDAdaptor::ReCalcConstructionNoRules(int Param1)
{
    return Value<bool>([&](bool &Out) { return FObject.ReCalcConstructionNoRules(Param1, Out); });
}
