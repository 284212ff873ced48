/*
 * Declares the wrapper that stands between clients and the inner automation object. Methods report
 * success or failure through the returned AutomationStatus, and results come back through
 * reference parameters, mostly the last one, named Value. The inner object lives exactly as long
 * as its wrapper.
 */
#pragma once

#include "server/automation_status.h"

#include <QString>
#include <QVariant>

#include <memory>

// A forward declaration is enough for a pointer and a reference, and spares users of this header
// the inner class's own header.
class TBrelmoxSRV;

// The object clients reach: it owns one TBrelmoxSRV and forwards every call
// to it. An out value is cleared first and receives the inner result only on
// success; a failure of the inner call comes back with its error text.
// M, D and Y are the inner object's alone.
class TBrelmoxSRVD {
public:
    TBrelmoxSRVD();
    // Declared here and defined in the source file: std::unique_ptr needs the complete type to
    // delete the object, and here it is incomplete.
    ~TBrelmoxSRVD();
    // Two wrappers can't share or duplicate one inner object. Declaring these also suppresses the
    // implicit moves, so a wrapper can't be emptied of its inner object that way.
    TBrelmoxSRVD(const TBrelmoxSRVD &) = delete;
    TBrelmoxSRVD &operator=(const TBrelmoxSRVD &) = delete;

    // Ownership stays with the wrapper, so the reference must not be used after the wrapper is
    // destroyed. Calls made through it skip the clearing of out values and the conversion of
    // exceptions to a status.
    TBrelmoxSRV &Inner() { return *FInner; }

    AutomationStatus Started(bool &Value);
    // Param2 is a second result, but the clearing described above covers Value alone;
    // GetOfferInfoByID works the same way.
    AutomationStatus GetOfferInfo(const QString &Param1, QVariant &Param2, bool &Value);
    AutomationStatus ReCalcConstruction(int Param1, bool &Value);
    // With no Value, the result in Param2 counts only if the status reports success.
    AutomationStatus GetMatList(int Param1, QVariant &Param2);
    AutomationStatus GetMainDraw(QVariant &Value);
    AutomationStatus GetPanes(QVariant &Value);
    AutomationStatus GetConstructionInfo(QVariant &Value);
    AutomationStatus GetRamaInfo(QVariant &Value);
    AutomationStatus GetStvorkaInfo(QVariant &Value);
    AutomationStatus GetSKS(QVariant &Value);
    AutomationStatus SetServerName(const QString &Param1);
    AutomationStatus Start();
    AutomationStatus GetBarOperation(const QString &Param1, QVariant &Value);
    AutomationStatus ConvertBMPToPCX(const QVariant &Param1, QVariant &Value);
    AutomationStatus LoadOfferFromFile(const QString &FileName, int &Value);
    AutomationStatus GetOfferInfoByID(int Param1, QVariant &Param2, bool &Value);
    AutomationStatus SetOfferStatus(int Param1);
    AutomationStatus DeleteOfferByTextNo(const QString &Param1, bool &Value);
    AutomationStatus ConvertIMGToPCX(const QString &Param1, const QVariant &Param2, QVariant &Value);
    AutomationStatus ConvertIMGToPCXEx(const QString &Param1, const QVariant &Param2, double Param3, QVariant &Value);
    AutomationStatus CreateNewPart(const QString &Param1, int Param2, int Param3, int Param4, int &Value);
    AutomationStatus ExecQueryO(const QString &Param1, QVariant &Value);
    AutomationStatus GetMatArticulByID(int Param1, QString &Value);
    AutomationStatus Wait(int Param1);
    AutomationStatus ExecQueryG(const QString &Param1, QVariant &Value);
    AutomationStatus ShowCurrentOffer();
    AutomationStatus Set1C();
    AutomationStatus GetKompl(QVariant &Value);
    AutomationStatus SetLoginData(const QString &Param1, const QString &Param2);
    AutomationStatus CreateNewPartEx(const QString &Param1, const QString &Param2, int Param3, int Param4, int Param5,
                                     int &Value);
    AutomationStatus GetInPriceByArticul(const QString &Param1, double &Value);
    AutomationStatus UpdateInPriceByArticul(const QString &Articul, double P1, double P2, double P3, int &Value);
    AutomationStatus GetPriceInfoByArticul(const QString &Param1, QVariant &Value);
    AutomationStatus GetCurInstallInfo(QVariant &Value);
    AutomationStatus LoadOfferFromFileEx(const QString &FileName, int OfferType, int UniNo, int ShowWarnings,
                                         int &Value);
    AutomationStatus SaveOfferToFile(int OfferID, const QString &FileName, bool &Value);
    AutomationStatus ConnectToBase();
    AutomationStatus GetUserAccesData(int OfType, QVariant &Value);
    // The one forwarded call without a status, so callers must be ready for an exception.
    double GetTimeStamp(int Y, int M, int D);
    AutomationStatus CalcPane(const QString &name, int x, int Y);
    AutomationStatus MervaneReport(const QString &str, int no, QVariant &Value);
    AutomationStatus ShowConfig();
    AutomationStatus ShowDesigner();
    AutomationStatus ShowAbout();
    AutomationStatus RestoreConstruction(int Param1, bool &Value);
    AutomationStatus ShowOfferFromFile(const QString &fname);
    AutomationStatus MakeOfferCH(int oid, int cid, int action, const QString &fields);
    AutomationStatus SendCurrOffer();
    AutomationStatus ReCalcConstructionNoRules(int Param1, bool &Value);

private:
    // Set once in the constructor and not replaced by the methods, which keeps references from
    // Inner valid for the wrapper's lifetime.
    std::unique_ptr<TBrelmoxSRV> FInner;
};
