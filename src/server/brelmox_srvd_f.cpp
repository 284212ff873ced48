/*
 * Passes automation calls on to one owned inner object and reports how each went. A method wraps
 * its inner call in a lambda and hands it to one of two Forwarded helpers, chosen by whether the
 * method has a Value to fill. The helper runs the lambda under AutomationCall, where OleCheck
 * turns a failed inner status into an exception, so the steps after the check are skipped.
 * GetTimeStamp goes around this path, because it returns a plain number. Apart from the inner
 * object, the class keeps no state of its own.
 */
#include "server/brelmox_srvd_f.h"

#include "platform/errors.h"
#include "server/brelmox_srv_f.h"

namespace {

// Declared in the unnamed namespace, so code elsewhere can't name this type and has to catch it as
// Exception.
BRELMOX_DECLARE_EXCEPTION(EOleException, Exception)

// The automation-result check: a failure status becomes an exception with
// the inner call's (already translated) text.
void OleCheck(const AutomationStatus &Status)
{
    // Throwing, instead of returning the status, lets the lambdas below stop at the check without
    // testing anything themselves.
    if (!Status.Succeeded())
        throw EOleException(Status.Message);
}

// Serves the methods that have no Value. The status of the inner call is not returned directly: it
// is checked inside AutomationCall, so a failed status and an exception thrown by the inner object
// take the same way out.
AutomationStatus Forwarded(const std::function<AutomationStatus()> &InnerCall)
{
    return AutomationCall([&] { OleCheck(InnerCall()); });
}

// The out value is cleared, then takes the inner result on success.
template <typename T, typename Call>
AutomationStatus Forwarded(T &Result, Call InnerCall)
{
    // Clearing happens before the inner call runs, so an input passed by reference must not be the
    // same variable as Result, or the inner call would read it already emptied.
    Result = T();
    // The captures are references to this function's arguments, so the lambda must have finished
    // by the time Forwarded returns.
    return AutomationCall([&] {
        // The inner call writes into a local, so a value written before a failure doesn't reach
        // the caller. With an int that enters as 7, Result becomes 0; if the call writes 12 and
        // fails, Result stays 0, and if it succeeds, Result becomes 12. The braces start numbers
        // at zero and bool at false, in case a successful call writes nothing.
        T inner{};
        OleCheck(InnerCall(inner));
        Result = inner;
    });
}

} // namespace

// The inner object is created together with the wrapper, so the methods use FInner without a null
// test.
TBrelmoxSRVD::TBrelmoxSRVD()
    : FInner(std::make_unique<TBrelmoxSRV>())
{
}

// Defaulted here and not in the header, because deleting the inner object needs the complete
// TBrelmoxSRV type, which this file includes.
TBrelmoxSRVD::~TBrelmoxSRVD() = default;

// Value is false both when the inner object answers false and when the call fails, so read the
// returned status before trusting the answer.
AutomationStatus TBrelmoxSRVD::Started(bool &Value)
{
    return Forwarded(Value, [&](bool &Out) { return FInner->Started(Out); });
}

// Only Value goes through the clear and copy. Param2 is handed straight to the inner call, so
// after a failure it holds whatever that call left in it.
AutomationStatus TBrelmoxSRVD::GetOfferInfo(const QString &Param1, QVariant &Param2, bool &Value)
{
    return Forwarded(Value, [&](bool &Out) { return FInner->GetOfferInfo(Param1, Param2, Out); });
}

AutomationStatus TBrelmoxSRVD::ReCalcConstruction(int Param1, bool &Value)
{
    return Forwarded(Value, [&](bool &Out) { return FInner->ReCalcConstruction(Param1, Out); });
}

// Param2 is the result here but is passed as an ordinary argument, so it is neither cleared
// beforehand nor held back on failure.
AutomationStatus TBrelmoxSRVD::GetMatList(int Param1, QVariant &Param2)
{
    return Forwarded([&] { return FInner->GetMatList(Param1, Param2); });
}

// After a failure Value is an invalid QVariant, whatever it held before; the same goes for the
// other methods with a QVariant Value.
AutomationStatus TBrelmoxSRVD::GetMainDraw(QVariant &Value)
{
    return Forwarded(Value, [&](QVariant &Out) { return FInner->GetMainDraw(Out); });
}

AutomationStatus TBrelmoxSRVD::GetPanes(QVariant &Value)
{
    return Forwarded(Value, [&](QVariant &Out) { return FInner->GetPanes(Out); });
}

AutomationStatus TBrelmoxSRVD::GetConstructionInfo(QVariant &Value)
{
    return Forwarded(Value, [&](QVariant &Out) { return FInner->GetConstructionInfo(Out); });
}

AutomationStatus TBrelmoxSRVD::GetRamaInfo(QVariant &Value)
{
    return Forwarded(Value, [&](QVariant &Out) { return FInner->GetRamaInfo(Out); });
}

AutomationStatus TBrelmoxSRVD::GetStvorkaInfo(QVariant &Value)
{
    return Forwarded(Value, [&](QVariant &Out) { return FInner->GetStvorkaInfo(Out); });
}

AutomationStatus TBrelmoxSRVD::GetSKS(QVariant &Value)
{
    return Forwarded(Value, [&](QVariant &Out) { return FInner->GetSKS(Out); });
}

AutomationStatus TBrelmoxSRVD::SetServerName(const QString &Param1)
{
    return Forwarded([&] { return FInner->SetServerName(Param1); });
}

// The wrapper doesn't record that Start was called and enforces no order between calls; Started
// asks the inner object as well.
AutomationStatus TBrelmoxSRVD::Start()
{
    return Forwarded([&] { return FInner->Start(); });
}

AutomationStatus TBrelmoxSRVD::GetBarOperation(const QString &Param1, QVariant &Value)
{
    return Forwarded(Value, [&](QVariant &Out) { return FInner->GetBarOperation(Param1, Out); });
}

// Param1 and Value must be different variables: Value is cleared first, and Param1 is a reference
// that would then read as empty.
AutomationStatus TBrelmoxSRVD::ConvertBMPToPCX(const QVariant &Param1, QVariant &Value)
{
    return Forwarded(Value, [&](QVariant &Out) { return FInner->ConvertBMPToPCX(Param1, Out); });
}

AutomationStatus TBrelmoxSRVD::LoadOfferFromFile(const QString &FileName, int &Value)
{
    return Forwarded(Value, [&](int &Out) { return FInner->LoadOfferFromFile(FileName, Out); });
}

// Treats Param2 like GetOfferInfo does: it bypasses the clearing, and Value alone is guarded.
AutomationStatus TBrelmoxSRVD::GetOfferInfoByID(int Param1, QVariant &Param2, bool &Value)
{
    return Forwarded(Value, [&](bool &Out) { return FInner->GetOfferInfoByID(Param1, Param2, Out); });
}

AutomationStatus TBrelmoxSRVD::SetOfferStatus(int Param1)
{
    return Forwarded([&] { return FInner->SetOfferStatus(Param1); });
}

AutomationStatus TBrelmoxSRVD::DeleteOfferByTextNo(const QString &Param1, bool &Value)
{
    return Forwarded(Value, [&](bool &Out) { return FInner->DeleteOfferByTextNo(Param1, Out); });
}

AutomationStatus TBrelmoxSRVD::ConvertIMGToPCX(const QString &Param1, const QVariant &Param2, QVariant &Value)
{
    return Forwarded(Value, [&](QVariant &Out) { return FInner->ConvertIMGToPCX(Param1, Param2, Out); });
}

// As in ConvertBMPToPCX, Param2 must not be the variable passed as Value.
AutomationStatus TBrelmoxSRVD::ConvertIMGToPCXEx(const QString &Param1, const QVariant &Param2, double Param3,
                                                 QVariant &Value)
{
    return Forwarded(Value, [&](QVariant &Out) { return FInner->ConvertIMGToPCXEx(Param1, Param2, Param3, Out); });
}

// Three neighbouring ints are passed by position, so the compiler would not notice two of them
// swapped; keep the order equal to the inner method's.
AutomationStatus TBrelmoxSRVD::CreateNewPart(const QString &Param1, int Param2, int Param3, int Param4, int &Value)
{
    return Forwarded(Value, [&](int &Out) { return FInner->CreateNewPart(Param1, Param2, Param3, Param4, Out); });
}

AutomationStatus TBrelmoxSRVD::ExecQueryO(const QString &Param1, QVariant &Value)
{
    return Forwarded(Value, [&](QVariant &Out) { return FInner->ExecQueryO(Param1, Out); });
}

// A failure leaves Value as an empty string.
AutomationStatus TBrelmoxSRVD::GetMatArticulByID(int Param1, QString &Value)
{
    return Forwarded(Value, [&](QString &Out) { return FInner->GetMatArticulByID(Param1, Out); });
}

AutomationStatus TBrelmoxSRVD::Wait(int Param1)
{
    return Forwarded([&] { return FInner->Wait(Param1); });
}

AutomationStatus TBrelmoxSRVD::ExecQueryG(const QString &Param1, QVariant &Value)
{
    return Forwarded(Value, [&](QVariant &Out) { return FInner->ExecQueryG(Param1, Out); });
}

AutomationStatus TBrelmoxSRVD::ShowCurrentOffer()
{
    return Forwarded([&] { return FInner->ShowCurrentOffer(); });
}

AutomationStatus TBrelmoxSRVD::Set1C()
{
    return Forwarded([&] { return FInner->Set1C(); });
}

AutomationStatus TBrelmoxSRVD::GetKompl(QVariant &Value)
{
    return Forwarded(Value, [&](QVariant &Out) { return FInner->GetKompl(Out); });
}

// Both arguments are strings, so a swapped pair would still compile.
AutomationStatus TBrelmoxSRVD::SetLoginData(const QString &Param1, const QString &Param2)
{
    return Forwarded([&] { return FInner->SetLoginData(Param1, Param2); });
}

AutomationStatus TBrelmoxSRVD::CreateNewPartEx(const QString &Param1, const QString &Param2, int Param3, int Param4,
                                               int Param5, int &Value)
{
    return Forwarded(Value,
                     [&](int &Out) { return FInner->CreateNewPartEx(Param1, Param2, Param3, Param4, Param5, Out); });
}

// A failure gives 0.0, which a successful call may also return; the status tells the two apart.
AutomationStatus TBrelmoxSRVD::GetInPriceByArticul(const QString &Param1, double &Value)
{
    return Forwarded(Value, [&](double &Out) { return FInner->GetInPriceByArticul(Param1, Out); });
}

AutomationStatus TBrelmoxSRVD::UpdateInPriceByArticul(const QString &Articul, double P1, double P2, double P3,
                                                      int &Value)
{
    return Forwarded(Value, [&](int &Out) { return FInner->UpdateInPriceByArticul(Articul, P1, P2, P3, Out); });
}

AutomationStatus TBrelmoxSRVD::GetPriceInfoByArticul(const QString &Param1, QVariant &Value)
{
    return Forwarded(Value, [&](QVariant &Out) { return FInner->GetPriceInfoByArticul(Param1, Out); });
}

AutomationStatus TBrelmoxSRVD::GetCurInstallInfo(QVariant &Value)
{
    return Forwarded(Value, [&](QVariant &Out) { return FInner->GetCurInstallInfo(Out); });
}

// The numbers arrive by value, so a caller may pass the same int as UniNo and as Value: the
// clearing doesn't touch the copy.
AutomationStatus TBrelmoxSRVD::LoadOfferFromFileEx(const QString &FileName, int OfferType, int UniNo, int ShowWarnings,
                                                   int &Value)
{
    return Forwarded(Value, [&](int &Out) {
        return FInner->LoadOfferFromFileEx(FileName, OfferType, UniNo, ShowWarnings, Out);
    });
}

AutomationStatus TBrelmoxSRVD::SaveOfferToFile(int OfferID, const QString &FileName, bool &Value)
{
    return Forwarded(Value, [&](bool &Out) { return FInner->SaveOfferToFile(OfferID, FileName, Out); });
}

AutomationStatus TBrelmoxSRVD::ConnectToBase()
{
    return Forwarded([&] { return FInner->ConnectToBase(); });
}

AutomationStatus TBrelmoxSRVD::GetUserAccesData(int OfType, QVariant &Value)
{
    return Forwarded(Value, [&](QVariant &Out) { return FInner->GetUserAccesData(OfType, Out); });
}

// There is no status to carry a failure, so the call doesn't go through AutomationCall, and an
// exception from the inner object passes on to the caller.
double TBrelmoxSRVD::GetTimeStamp(int Y, int M, int D)
{
    return FInner->GetTimeStamp(Y, M, D);
}

AutomationStatus TBrelmoxSRVD::CalcPane(const QString &name, int x, int Y)
{
    return Forwarded([&] { return FInner->CalcPane(name, x, Y); });
}

AutomationStatus TBrelmoxSRVD::MervaneReport(const QString &str, int no, QVariant &Value)
{
    return Forwarded(Value, [&](QVariant &Out) { return FInner->MervaneReport(str, no, Out); });
}

AutomationStatus TBrelmoxSRVD::ShowConfig()
{
    return Forwarded([&] { return FInner->ShowConfig(); });
}

AutomationStatus TBrelmoxSRVD::ShowDesigner()
{
    return Forwarded([&] { return FInner->ShowDesigner(); });
}

AutomationStatus TBrelmoxSRVD::ShowAbout()
{
    return Forwarded([&] { return FInner->ShowAbout(); });
}

AutomationStatus TBrelmoxSRVD::RestoreConstruction(int Param1, bool &Value)
{
    return Forwarded(Value, [&](bool &Out) { return FInner->RestoreConstruction(Param1, Out); });
}

AutomationStatus TBrelmoxSRVD::ShowOfferFromFile(const QString &fname)
{
    return Forwarded([&] { return FInner->ShowOfferFromFile(fname); });
}

// Three ints in a row again depend on position alone.
AutomationStatus TBrelmoxSRVD::MakeOfferCH(int oid, int cid, int action, const QString &fields)
{
    return Forwarded([&] { return FInner->MakeOfferCH(oid, cid, action, fields); });
}

AutomationStatus TBrelmoxSRVD::SendCurrOffer()
{
    return Forwarded([&] { return FInner->SendCurrOffer(); });
}

AutomationStatus TBrelmoxSRVD::ReCalcConstructionNoRules(int Param1, bool &Value)
{
    return Forwarded(Value, [&](bool &Out) { return FInner->ReCalcConstructionNoRules(Param1, Out); });
}
