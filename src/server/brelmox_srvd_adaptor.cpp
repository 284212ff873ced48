/*
 * Carries each bus call to the automation object and its outcome back as a reply. A slot wraps the
 * object's method in a job through Run, Value, Variant or ValueAndVariant, and these hand it to
 * Serve, which checks the caller and either performs the job at once or puts it in the waiting
 * list. Perform runs a job and judges its result; ServeWaiting later does the same for a waiting
 * one and sends its reply by hand. Since a job may run after its slot has returned, it must own
 * copies of its arguments, which is why the slots capture by value.
 */
#include "server/brelmox_srvd_adaptor.h"

#include "foundation/lang/translation.h"
#include "server/brelmox_srvd_f.h"

#include <QScopeGuard>

BrelmoxSRVDAdaptor::BrelmoxSRVDAdaptor(TBrelmoxSRVD &Object, QObject *parent)
    : QObject(parent)
    , FObject(Object)
{
}

bool BrelmoxSRVDAdaptor::Admitted()
{
    // A call made within the process has no bus client behind it, so it neither takes nor needs
    // ownership.
    if (!calledFromDBus())
        return true;
    const QString caller = message().service();
    if (FOwner.isEmpty()) {
        // The owner is stored before the signal goes out, so a receiver already sees it through
        // Owner(). It is not cleared again in this class.
        FOwner = caller;
        Q_EMIT FirstCall(caller);
    }
    if (caller == FOwner)
        return true;
    // An error reply also keeps Qt from sending the slot's return value, so the default values
    // returned after a refusal do not reach the client.
    sendErrorReply(QString::fromLatin1(FailedError),
                   TranslateText(QStringLiteral("{Объект автоматизации занят другой программой}")));
    return false;
}

// The slots test this before Serve, so a malformed value is refused before the caller is checked
// and does not make its sender the owner.
bool BrelmoxSRVDAdaptor::Sound(std::initializer_list<const DBusOleVariant *> Variants)
{
    for (const DBusOleVariant *variant : Variants) {
        if (variant->Malformed) {
            // Within the process there is no message to answer; the caller only gets the slot's
            // default result.
            if (calledFromDBus())
                sendErrorReply(QString::fromLatin1(FailedError),
                               TranslateText(QStringLiteral("{Значение не соответствует своему типу}")));
            return false;
        }
    }
    return true;
}

// An empty list means that no result is there yet or that there will be none: the call was
// refused, failed, or is waiting. A method without a result also returns an empty list on success.
QVariantList BrelmoxSRVDAdaptor::Serve(Work Job)
{
    QVariantList outs;
    if (!Admitted())
        return outs;
    // A local call is performed at once, since there is no message that could be answered later.
    // Its failure text is dropped here, and only the missing outs show it.
    if (!calledFromDBus()) {
        Perform(Job, outs);
        return outs;
    }
    // The second test keeps the order of arrival: between the end of one call and the queued
    // ServeWaiting, a new call would otherwise overtake those already waiting.
    if (FServing || !FWaiting.isEmpty()) {
        // Without this Qt would answer with the slot's default return value as soon as it returns.
        setDelayedReply(true);
        // Connection and message are kept because the D-Bus context is valid only while the call
        // is being delivered.
        FWaiting.append({connection(), message(), std::move(Job)});
        return outs;
    }
    const AutomationStatus status = Perform(Job, outs);
    if (!status.Succeeded())
        sendErrorReply(QString::fromLatin1(FailedError), status.Message);
    return outs;
}

void BrelmoxSRVDAdaptor::ServeWaiting()
{
    // By the time the queued call gets here another job may be running or the list may be empty.
    // Nothing is lost by returning, because the end of the running job queues this again.
    if (FServing || FWaiting.isEmpty())
        return;
    // The entry is taken out before it runs, since its job may run the event loop and let further
    // calls be added to the list.
    const Waiting next = FWaiting.takeFirst();
    QVariantList outs;
    const AutomationStatus status = Perform(next.Job, outs);
    next.Bus.send(status.Succeeded() ? next.Call.createReply(outs)
                                     : next.Call.createErrorReply(QString::fromLatin1(FailedError), status.Message));
}

// Runs the job and gives its final status; Outs is filled only when that status is a success.
AutomationStatus BrelmoxSRVDAdaptor::Perform(const Work &Job, QVariantList &Outs)
{
    FServing = true;
    // The guard clears the flag on every way out, an exception included; a flag left set would
    // keep all later bus calls waiting.
    const auto served = qScopeGuard([this] {
        FServing = false;
        // Queued, so the current call returns and is answered before the next begins. One waiting
        // call is served at a time, and its own end queues the one after it.
        if (!FWaiting.isEmpty())
            QMetaObject::invokeMethod(this, &BrelmoxSRVDAdaptor::ServeWaiting, Qt::QueuedConnection);
    });
    AutomationStatus status = Job(Outs);
    QList<QVariant> values;
    // For the size test a wrapped variant is replaced by its content, and other values are taken
    // as they are. Outs itself keeps the wrapped form, which the reply needs.
    for (const QVariant &out : std::as_const(Outs))
        values << (out.metaType() == QMetaType::fromType<DBusOleVariant>() ? out.value<DBusOleVariant>().Value : out);
    // This turns a success into a failure, so it has to come before the outs are cleared and
    // before the callers look at the status.
    if (status.Succeeded() && !FitsOneMessage(values))
        status = AutomationStatus::Failed(TranslateText(QStringLiteral("{Результат слишком велик для передачи}")));
    if (!status.Succeeded())
        Outs.clear();
    return status;
}

// For methods without a result: the outs stay empty and only success or failure is reported.
void BrelmoxSRVDAdaptor::Run(std::function<AutomationStatus()> Call)
{
    Serve([Call = std::move(Call)](QVariantList &) { return Call(); });
}

// Defined here and not in the header, as only the slots of this file use it.
template <typename T>
T BrelmoxSRVDAdaptor::Value(std::function<AutomationStatus(T &)> Call)
{
    const QVariantList outs = Serve([Call = std::move(Call)](QVariantList &Outs) {
        // Starts from the type's zero value, so the result is defined even if the method does not
        // set it.
        T value{};
        const AutomationStatus status = Call(value);
        Outs = {QVariant::fromValue(value)};
        return status;
    });
    return outs.isEmpty() ? T{} : outs.first().value<T>();
}

// Does for a variant what Value does for plain types, wrapping the result in the form the bus
// carries.
DBusOleVariant BrelmoxSRVDAdaptor::Variant(std::function<AutomationStatus(QVariant &)> Call)
{
    const QVariantList outs = Serve([Call = std::move(Call)](QVariantList &Outs) {
        QVariant value;
        const AutomationStatus status = Call(value);
        Outs = {QVariant::fromValue(DBusOleVariant{value})};
        return status;
    });
    return outs.isEmpty() ? DBusOleVariant{} : outs.first().value<DBusOleVariant>();
}

bool BrelmoxSRVDAdaptor::ValueAndVariant(const DBusOleVariant &In, DBusOleVariant &Out,
                                         std::function<AutomationStatus(QVariant &InOut, bool &Value)> Call)
{
    // The received value is the answer until a result replaces it, so a refused, failed or waiting
    // call leaves Out equal to In.
    Out = In;
    if (!Sound({&In}))
        return false;
    // The job changes its own copy of the received variant, hence mutable; the caller's value is
    // untouched.
    const QVariantList outs = Serve([Call = std::move(Call), inOut = In.Value](QVariantList &Outs) mutable {
        bool value = false;
        const AutomationStatus status = Call(inOut, value);
        Outs = {value, QVariant::fromValue(DBusOleVariant{inOut})};
        return status;
    });
    // Success gives exactly two outs, the result and the changed variant; fewer means there is
    // nothing to take over.
    if (outs.size() < 2)
        return false;
    Out = outs.at(1).value<DBusOleVariant>();
    return outs.at(0).toBool();
}

bool BrelmoxSRVDAdaptor::Started()
{
    return Value<bool>([=, this](bool &Out) { return FObject.Started(Out); });
}

bool BrelmoxSRVDAdaptor::GetOfferInfo(const QString &Param1, const DBusOleVariant &Param2, DBusOleVariant &Param2Out)
{
    return ValueAndVariant(Param2, Param2Out, [=, this](QVariant &InOut, bool &Out) {
        return FObject.GetOfferInfo(Param1, InOut, Out);
    });
}

bool BrelmoxSRVDAdaptor::ReCalcConstruction(int Param1)
{
    return Value<bool>([=, this](bool &Out) { return FObject.ReCalcConstruction(Param1, Out); });
}

void BrelmoxSRVDAdaptor::GetMatList(int Param1, const DBusOleVariant &Param2, DBusOleVariant &Param2Out)
{
    Param2Out = Param2;
    if (!Sound({&Param2}))
        return;
    Param2Out = Variant([=, this](QVariant &Out) {
        // The method gets the received variant as its starting value, so it can read it before
        // replacing it.
        Out = Param2.Value;
        return FObject.GetMatList(Param1, Out);
    });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetMainDraw()
{
    return Variant([=, this](QVariant &Out) { return FObject.GetMainDraw(Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetPanes()
{
    return Variant([=, this](QVariant &Out) { return FObject.GetPanes(Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetConstructionInfo()
{
    return Variant([=, this](QVariant &Out) { return FObject.GetConstructionInfo(Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetRamaInfo()
{
    return Variant([=, this](QVariant &Out) { return FObject.GetRamaInfo(Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetStvorkaInfo()
{
    return Variant([=, this](QVariant &Out) { return FObject.GetStvorkaInfo(Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetSKS()
{
    return Variant([=, this](QVariant &Out) { return FObject.GetSKS(Out); });
}

void BrelmoxSRVDAdaptor::SetServerName(const QString &Param1)
{
    Run([=, this] { return FObject.SetServerName(Param1); });
}

void BrelmoxSRVDAdaptor::Start()
{
    Run([=, this] { return FObject.Start(); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetBarOperation(const QString &Param1)
{
    return Variant([=, this](QVariant &Out) { return FObject.GetBarOperation(Param1, Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::ConvertBMPToPCX(const DBusOleVariant &Param1)
{
    // The error reply has already been sent by Sound, so the empty variant matters only to a local
    // caller.
    if (!Sound({&Param1}))
        return {};
    return Variant([=, this](QVariant &Out) { return FObject.ConvertBMPToPCX(Param1.Value, Out); });
}

int BrelmoxSRVDAdaptor::LoadOfferFromFile(const QString &FileName)
{
    return Value<int>([=, this](int &Out) { return FObject.LoadOfferFromFile(FileName, Out); });
}

bool BrelmoxSRVDAdaptor::GetOfferInfoByID(int Param1, const DBusOleVariant &Param2, DBusOleVariant &Param2Out)
{
    return ValueAndVariant(Param2, Param2Out, [=, this](QVariant &InOut, bool &Out) {
        return FObject.GetOfferInfoByID(Param1, InOut, Out);
    });
}

void BrelmoxSRVDAdaptor::SetOfferStatus(int Param1)
{
    Run([=, this] { return FObject.SetOfferStatus(Param1); });
}

bool BrelmoxSRVDAdaptor::DeleteOfferByTextNo(const QString &Param1)
{
    return Value<bool>([=, this](bool &Out) { return FObject.DeleteOfferByTextNo(Param1, Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::ConvertIMGToPCX(const QString &Param1, const DBusOleVariant &Param2)
{
    if (!Sound({&Param2}))
        return {};
    return Variant([=, this](QVariant &Out) { return FObject.ConvertIMGToPCX(Param1, Param2.Value, Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::ConvertIMGToPCXEx(const QString &Param1, const DBusOleVariant &Param2, double Param3)
{
    if (!Sound({&Param2}))
        return {};
    return Variant([=, this](QVariant &Out) { return FObject.ConvertIMGToPCXEx(Param1, Param2.Value, Param3, Out); });
}

int BrelmoxSRVDAdaptor::CreateNewPart(const QString &Param1, int Param2, int Param3, int Param4)
{
    return Value<int>([=, this](int &Out) { return FObject.CreateNewPart(Param1, Param2, Param3, Param4, Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::ExecQueryO(const QString &Param1)
{
    return Variant([=, this](QVariant &Out) { return FObject.ExecQueryO(Param1, Out); });
}

QString BrelmoxSRVDAdaptor::GetMatArticulByID(int Param1)
{
    return Value<QString>([=, this](QString &Out) { return FObject.GetMatArticulByID(Param1, Out); });
}

void BrelmoxSRVDAdaptor::Wait(int Param1)
{
    Run([=, this] { return FObject.Wait(Param1); });
}

DBusOleVariant BrelmoxSRVDAdaptor::ExecQueryG(const QString &Param1)
{
    return Variant([=, this](QVariant &Out) { return FObject.ExecQueryG(Param1, Out); });
}

void BrelmoxSRVDAdaptor::ShowCurrentOffer()
{
    Run([=, this] { return FObject.ShowCurrentOffer(); });
}

void BrelmoxSRVDAdaptor::Set1C()
{
    Run([=, this] { return FObject.Set1C(); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetKompl()
{
    return Variant([=, this](QVariant &Out) { return FObject.GetKompl(Out); });
}

void BrelmoxSRVDAdaptor::SetLoginData(const QString &Param1, const QString &Param2)
{
    Run([=, this] { return FObject.SetLoginData(Param1, Param2); });
}

int BrelmoxSRVDAdaptor::CreateNewPartEx(const QString &Param1, const QString &Param2, int Param3, int Param4, int Param5)
{
    return Value<int>([=, this](int &Out) { return FObject.CreateNewPartEx(Param1, Param2, Param3, Param4, Param5, Out); });
}

double BrelmoxSRVDAdaptor::GetInPriceByArticul(const QString &Param1)
{
    return Value<double>([=, this](double &Out) { return FObject.GetInPriceByArticul(Param1, Out); });
}

int BrelmoxSRVDAdaptor::UpdateInPriceByArticul(const QString &Articul, double P1, double P2, double P3)
{
    return Value<int>([=, this](int &Out) { return FObject.UpdateInPriceByArticul(Articul, P1, P2, P3, Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetPriceInfoByArticul(const QString &Param1)
{
    return Variant([=, this](QVariant &Out) { return FObject.GetPriceInfoByArticul(Param1, Out); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetCurInstallInfo()
{
    return Variant([=, this](QVariant &Out) { return FObject.GetCurInstallInfo(Out); });
}

int BrelmoxSRVDAdaptor::LoadOfferFromFileEx(const QString &FileName, int OfferType, int UniNo, int ShowWarnings)
{
    return Value<int>([=, this](int &Out) { return FObject.LoadOfferFromFileEx(FileName, OfferType, UniNo, ShowWarnings, Out); });
}

bool BrelmoxSRVDAdaptor::SaveOfferToFile(int OfferID, const QString &FileName)
{
    return Value<bool>([=, this](bool &Out) { return FObject.SaveOfferToFile(OfferID, FileName, Out); });
}

void BrelmoxSRVDAdaptor::ConnectToBase()
{
    Run([=, this] { return FObject.ConnectToBase(); });
}

DBusOleVariant BrelmoxSRVDAdaptor::GetUserAccesData(int OfType)
{
    return Variant([=, this](QVariant &Out) { return FObject.GetUserAccesData(OfType, Out); });
}

double BrelmoxSRVDAdaptor::GetTimeStamp(int Y, int M, int D)
{
    return Value<double>([=, this](double &Out) {
        // This method returns its number directly, so the job supplies a status itself to fit the
        // common path.
        Out = FObject.GetTimeStamp(Y, M, D);
        return AutomationStatus();
    });
}

void BrelmoxSRVDAdaptor::CalcPane(const QString &name, int x, int Y)
{
    Run([=, this] { return FObject.CalcPane(name, x, Y); });
}

DBusOleVariant BrelmoxSRVDAdaptor::MervaneReport(const QString &str, int no)
{
    return Variant([=, this](QVariant &Out) { return FObject.MervaneReport(str, no, Out); });
}

void BrelmoxSRVDAdaptor::ShowConfig()
{
    Run([=, this] { return FObject.ShowConfig(); });
}

void BrelmoxSRVDAdaptor::ShowDesigner()
{
    Run([=, this] { return FObject.ShowDesigner(); });
}

void BrelmoxSRVDAdaptor::ShowAbout()
{
    Run([=, this] { return FObject.ShowAbout(); });
}

bool BrelmoxSRVDAdaptor::RestoreConstruction(int Param1)
{
    return Value<bool>([=, this](bool &Out) { return FObject.RestoreConstruction(Param1, Out); });
}

void BrelmoxSRVDAdaptor::ShowOfferFromFile(const QString &fname)
{
    Run([=, this] { return FObject.ShowOfferFromFile(fname); });
}

void BrelmoxSRVDAdaptor::MakeOfferCH(int oid, int cid, int action, const QString &fields)
{
    // The text is copied into the job like the numbers, so the call can wait after the received
    // string is gone.
    Run([=, this] { return FObject.MakeOfferCH(oid, cid, action, fields); });
}

void BrelmoxSRVDAdaptor::SendCurrOffer()
{
    Run([=, this] { return FObject.SendCurrOffer(); });
}

bool BrelmoxSRVDAdaptor::ReCalcConstructionNoRules(int Param1)
{
    return Value<bool>([=, this](bool &Out) { return FObject.ReCalcConstructionNoRules(Param1, Out); });
}
