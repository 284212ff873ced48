/*
 * Declares the bus face of a TBrelmoxSRVD. The interface is written down twice, as introspection
 * text for clients and as public slots for Qt, which finds the slot of a call by its name and
 * argument types; the two have to be changed together. Each slot passes through one of the private
 * helpers, which differ only in the shape of the result and meet in Serve. The state they share is
 * the owner, the serving flag and the list of waiting calls, all of it used from the thread that
 * delivers the calls.
 */
#pragma once

#include "server/ole_variant_dbus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// A forward declaration is enough, because the class holds only a reference; the definition is
// needed where the slots are implemented.
class TBrelmoxSRVD;
// Used here only as the return type in function signatures, which may name an incomplete type.
struct AutomationStatus;

// The interface "brelmox.IBrelmoxSRVD" on the bus, its methods in dispid
// order, each annotated with its dispid. A success is a normal reply with
// the out values (the result first, then an in-and-out parameter); a
// failure is the error reply "brelmox.Automation.Failed" with the error's
// translated text; so is a result too large for the bus. The first caller
// owns the object: calls from any other client are refused. Calls are served
// one at a time: one that arrives while another is served (whose window or
// box runs the event loop) waits until that one has returned.
class BrelmoxSRVDAdaptor : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "brelmox.IBrelmoxSRVD")
    Q_CLASSINFO("D-Bus Introspection", ""
    "<interface name=\"brelmox.IBrelmoxSRVD\">\n"
    "  <method name=\"Started\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"201\"/>\n"
    "    <arg name=\"Value\" type=\"b\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"GetOfferInfo\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"202\"/>\n"
    "    <arg name=\"Param1\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"Param2\" type=\"(qv)\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"b\" direction=\"out\"/>\n"
    "    <arg name=\"Param2\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"ReCalcConstruction\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"203\"/>\n"
    "    <arg name=\"Param1\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"b\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"GetMatList\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"204\"/>\n"
    "    <arg name=\"Param1\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"Param2\" type=\"(qv)\" direction=\"in\"/>\n"
    "    <arg name=\"Param2\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"GetMainDraw\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"205\"/>\n"
    "    <arg name=\"Value\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"GetPanes\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"206\"/>\n"
    "    <arg name=\"Value\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"GetConstructionInfo\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"207\"/>\n"
    "    <arg name=\"Value\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"GetRamaInfo\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"208\"/>\n"
    "    <arg name=\"Value\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"GetStvorkaInfo\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"209\"/>\n"
    "    <arg name=\"Value\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"GetSKS\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"210\"/>\n"
    "    <arg name=\"Value\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"SetServerName\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"211\"/>\n"
    "    <arg name=\"Param1\" type=\"s\" direction=\"in\"/>\n"
    "  </method>\n"
    "  <method name=\"Start\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"212\"/>\n"
    "  </method>\n"
    "  <method name=\"GetBarOperation\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"213\"/>\n"
    "    <arg name=\"Param1\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"ConvertBMPToPCX\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"214\"/>\n"
    "    <arg name=\"Param1\" type=\"(qv)\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"LoadOfferFromFile\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"215\"/>\n"
    "    <arg name=\"FileName\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"i\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"GetOfferInfoByID\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"216\"/>\n"
    "    <arg name=\"Param1\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"Param2\" type=\"(qv)\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"b\" direction=\"out\"/>\n"
    "    <arg name=\"Param2\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"SetOfferStatus\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"217\"/>\n"
    "    <arg name=\"Param1\" type=\"i\" direction=\"in\"/>\n"
    "  </method>\n"
    "  <method name=\"DeleteOfferByTextNo\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"218\"/>\n"
    "    <arg name=\"Param1\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"b\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"ConvertIMGToPCX\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"219\"/>\n"
    "    <arg name=\"Param1\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"Param2\" type=\"(qv)\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"ConvertIMGToPCXEx\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"220\"/>\n"
    "    <arg name=\"Param1\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"Param2\" type=\"(qv)\" direction=\"in\"/>\n"
    "    <arg name=\"Param3\" type=\"d\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"CreateNewPart\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"221\"/>\n"
    "    <arg name=\"Param1\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"Param2\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"Param3\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"Param4\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"i\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"ExecQueryO\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"222\"/>\n"
    "    <arg name=\"Param1\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"GetMatArticulByID\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"223\"/>\n"
    "    <arg name=\"Param1\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"s\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"Wait\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"224\"/>\n"
    "    <arg name=\"Param1\" type=\"i\" direction=\"in\"/>\n"
    "  </method>\n"
    "  <method name=\"ExecQueryG\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"225\"/>\n"
    "    <arg name=\"Param1\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"ShowCurrentOffer\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"226\"/>\n"
    "  </method>\n"
    "  <method name=\"Set1C\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"229\"/>\n"
    "  </method>\n"
    "  <method name=\"GetKompl\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"230\"/>\n"
    "    <arg name=\"Value\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"SetLoginData\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"231\"/>\n"
    "    <arg name=\"Param1\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"Param2\" type=\"s\" direction=\"in\"/>\n"
    "  </method>\n"
    "  <method name=\"CreateNewPartEx\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"233\"/>\n"
    "    <arg name=\"Param1\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"Param2\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"Param3\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"Param4\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"Param5\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"i\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"GetInPriceByArticul\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"234\"/>\n"
    "    <arg name=\"Param1\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"d\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"UpdateInPriceByArticul\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"235\"/>\n"
    "    <arg name=\"Articul\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"P1\" type=\"d\" direction=\"in\"/>\n"
    "    <arg name=\"P2\" type=\"d\" direction=\"in\"/>\n"
    "    <arg name=\"P3\" type=\"d\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"i\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"GetPriceInfoByArticul\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"236\"/>\n"
    "    <arg name=\"Param1\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"GetCurInstallInfo\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"237\"/>\n"
    "    <arg name=\"Value\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"LoadOfferFromFileEx\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"238\"/>\n"
    "    <arg name=\"FileName\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"OfferType\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"UniNo\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"ShowWarnings\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"i\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"SaveOfferToFile\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"239\"/>\n"
    "    <arg name=\"OfferID\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"FileName\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"b\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"ConnectToBase\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"240\"/>\n"
    "  </method>\n"
    "  <method name=\"GetUserAccesData\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"241\"/>\n"
    "    <arg name=\"OfType\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"GetTimeStamp\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"242\"/>\n"
    "    <arg name=\"Y\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"M\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"D\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"d\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"CalcPane\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"243\"/>\n"
    "    <arg name=\"name\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"x\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"Y\" type=\"i\" direction=\"in\"/>\n"
    "  </method>\n"
    "  <method name=\"MervaneReport\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"244\"/>\n"
    "    <arg name=\"str\" type=\"s\" direction=\"in\"/>\n"
    "    <arg name=\"no\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"(qv)\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"ShowConfig\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"245\"/>\n"
    "  </method>\n"
    "  <method name=\"ShowDesigner\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"246\"/>\n"
    "  </method>\n"
    "  <method name=\"ShowAbout\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"247\"/>\n"
    "  </method>\n"
    "  <method name=\"RestoreConstruction\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"248\"/>\n"
    "    <arg name=\"Param1\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"b\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"ShowOfferFromFile\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"249\"/>\n"
    "    <arg name=\"fname\" type=\"s\" direction=\"in\"/>\n"
    "  </method>\n"
    "  <method name=\"MakeOfferCH\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"250\"/>\n"
    "    <arg name=\"oid\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"cid\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"action\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"fields\" type=\"s\" direction=\"in\"/>\n"
    "  </method>\n"
    "  <method name=\"SendCurrOffer\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"251\"/>\n"
    "  </method>\n"
    "  <method name=\"ReCalcConstructionNoRules\">\n"
    "    <annotation name=\"brelmox.DispId\" value=\"252\"/>\n"
    "    <arg name=\"Param1\" type=\"i\" direction=\"in\"/>\n"
    "    <arg name=\"Value\" type=\"b\" direction=\"out\"/>\n"
    "  </method>\n"
    "</interface>\n"
    )

public:
    static constexpr const char *ObjectPath = "/BrelmoxSRVD";
    // Sent with every failure: a refused caller, a malformed value, a failed method or an
    // oversized result. The text beside it is translated, so this name is what a client can
    // compare.
    static constexpr const char *FailedError = "brelmox.Automation.Failed";

    // Object is kept by reference and not owned. It must outlive the adaptor, since waiting calls
    // use it after their slots have returned.
    explicit BrelmoxSRVDAdaptor(TBrelmoxSRVD &Object, QObject *parent = nullptr);

    // The unique bus name of the client that called first; empty before.
    const QString &Owner() const { return FOwner; }

Q_SIGNALS:
    // The first call has arrived, from Client.
    void FirstCall(const QString &Client);

public Q_SLOTS:
    // For a caller within the process false can also mean that the method failed; on the bus a
    // failure is an error reply and cannot be mistaken for a result.
    bool Started();
    // Qt D-Bus takes the trailing non-const reference as an out value and sends it after the
    // return value, which gives the reply the order b, (qv). Without a result Param2Out holds
    // Param2.
    bool GetOfferInfo(const QString &Param1, const DBusOleVariant &Param2, DBusOleVariant &Param2Out);
    // Like the other slots, it returns at once with a default when the call has to wait; the real
    // result is sent later as the reply.
    bool ReCalcConstruction(int Param1);
    // The variant goes in and comes back, with no separate result beside it. A malformed Param2 is
    // returned as received, while a failure of the method itself leaves Param2Out empty for a
    // local caller.
    void GetMatList(int Param1, const DBusOleVariant &Param2, DBusOleVariant &Param2Out);
    // The result travels as (qv), a type number with a value, so that the receiver learns the
    // variant's type as well as its content. Like any result it is refused when it does not fit
    // one message.
    DBusOleVariant GetMainDraw();
    DBusOleVariant GetPanes();
    DBusOleVariant GetConstructionInfo();
    DBusOleVariant GetRamaInfo();
    DBusOleVariant GetStvorkaInfo();
    DBusOleVariant GetSKS();
    // Without a result the reply is empty, but it is still sent, so the client learns when the
    // call is done or gets the error.
    void SetServerName(const QString &Param1);
    void Start();
    // The text is copied into the job, so it stays valid while the call waits.
    DBusOleVariant GetBarOperation(const QString &Param1);
    // A malformed picture is refused before the method is reached, and a local caller then gets an
    // empty variant.
    DBusOleVariant ConvertBMPToPCX(const DBusOleVariant &Param1);
    // A local caller gets 0 when the method fails, so 0 alone does not prove that it ran.
    int LoadOfferFromFile(const QString &FileName);
    // Works as GetOfferInfo does, with an integer in place of the text as the first argument.
    bool GetOfferInfoByID(int Param1, const DBusOleVariant &Param2, DBusOleVariant &Param2Out);
    void SetOfferStatus(int Param1);
    // False with a normal reply is the method's own answer; a failure arrives as an error reply
    // instead.
    bool DeleteOfferByTextNo(const QString &Param1);
    // Only the variant is checked before the call; the text is passed on as it comes.
    DBusOleVariant ConvertIMGToPCX(const QString &Param1, const DBusOleVariant &Param2);
    // Differs from ConvertIMGToPCX in the extra double, which the bus carries as d; a client that
    // sends an integer there does not match the signature.
    DBusOleVariant ConvertIMGToPCXEx(const QString &Param1, const DBusOleVariant &Param2, double Param3);
    // The three integers have the same type, so a swapped pair is not noticed on the bus; the
    // order has to match the introspection text.
    int CreateNewPart(const QString &Param1, int Param2, int Param3, int Param4);
    // A query whose result is too large for one message fails as a whole and is not cut short.
    DBusOleVariant ExecQueryO(const QString &Param1);
    // A local caller gets an empty text when the method fails.
    QString GetMatArticulByID(int Param1);
    // Bus calls that arrive while this one is being served are queued behind it, whatever method
    // they name.
    void Wait(int Param1);
    // Has the same shape as ExecQueryO but a dispid of its own, 225 against 222.
    DBusOleVariant ExecQueryG(const QString &Param1);
    void ShowCurrentOffer();
    // Its dispid is 229, so the numbering jumps from 226; 232 is left out further down as well.
    // The dispids cannot be worked out by counting slots.
    void Set1C();
    DBusOleVariant GetKompl();
    // Both arguments are plain texts, so only their order tells them apart.
    void SetLoginData(const QString &Param1, const QString &Param2);
    // Takes one more text than CreateNewPart, ahead of the three integers. It is a method with its
    // own name, not an overload, so each name on the bus has a single signature.
    int CreateNewPartEx(const QString &Param1, const QString &Param2, int Param3, int Param4, int Param5);
    // A local caller cannot tell a price of 0 from a failure; a bus client can, by the error
    // reply.
    double GetInPriceByArticul(const QString &Param1);
    // Takes the text first and then three doubles, and answers with an integer and not with a
    // price.
    int UpdateInPriceByArticul(const QString &Articul, double P1, double P2, double P3);
    DBusOleVariant GetPriceInfoByArticul(const QString &Param1);
    DBusOleVariant GetCurInstallInfo();
    // ShowWarnings is an integer on the bus, not a boolean, so a client has to send type i.
    int LoadOfferFromFileEx(const QString &FileName, int OfferType, int UniNo, int ShowWarnings);
    bool SaveOfferToFile(int OfferID, const QString &FileName);
    void ConnectToBase();
    // The name is spelled the same way in the introspection text, and the bus finds the slot by
    // its exact name; changing one spelling alone would break the calls.
    DBusOleVariant GetUserAccesData(int OfType);
    // The only slot whose method on the object returns its value without a status. The call can
    // still be refused to a foreign client or made to wait like the others.
    double GetTimeStamp(int Y, int M, int D);
    // Nothing is returned but success or failure, so the effect of the call has to be fetched by
    // other means.
    void CalcPane(const QString &name, int x, int Y);
    DBusOleVariant MervaneReport(const QString &str, int no);
    // If the method runs the event loop, calls that come meanwhile are accepted and wait, and this
    // call is answered only after it has returned.
    void ShowConfig();
    void ShowDesigner();
    void ShowAbout();
    // Shares its shape with ReCalcConstruction: one integer in and a boolean out.
    bool RestoreConstruction(int Param1);
    void ShowOfferFromFile(const QString &fname);
    // Three integers come before the text; a client that mixes up oid, cid and action still sends
    // a valid signature.
    void MakeOfferCH(int oid, int cid, int action, const QString &fields);
    void SendCurrOffer();
    // Has the highest dispid, 252. A slot added after it needs its own method entry and annotation
    // in the introspection text, or clients that read that text will not find it.
    bool ReCalcConstructionNoRules(int Param1);

private:
    // A call's work: its status and its out values in reply order, each as
    // the bus carries it (a variant as DBusOleVariant).
    using Work = std::function<AutomationStatus(QVariantList &Outs)>;
    // What is needed to answer a call after its delivery is over. Entries are served in the order
    // they were added.
    struct Waiting {
        // The connection the call came by, on which the reply has to go out.
        QDBusConnection Bus;
        // The reply is made from this message, which is how the bus matches it to the waiting
        // client.
        QDBusMessage Call;
        // Owns copies of the arguments, because the slot that made it has long returned when it
        // runs.
        Work Job;
    };

    // Whether the call may run: the first caller becomes the owner, a call
    // of another client is refused.
    bool Admitted();
    // Whether the received variants are sound; a malformed one refuses the call.
    bool Sound(std::initializer_list<const DBusOleVariant *> Variants);
    // Runs the work of the call being delivered and returns its outs for the
    // reply; a failure sends the error reply. While another call is served,
    // the work waits and its reply is sent when it has run.
    QVariantList Serve(Work Job);
    // The next waiting call, once no call is served.
    void ServeWaiting();
    // Runs Job with FServing set and queues ServeWaiting at the end if calls are waiting. A
    // failure, or a result that does not fit one message, leaves Outs empty.
    AutomationStatus Perform(const Work &Job, QVariantList &Outs);
    // Sends no out values. The slot cannot see whether the work succeeded; Serve or ServeWaiting
    // reports that to the client.
    void Run(std::function<AutomationStatus()> Call);
    // T must be a type QVariant can hold, as the result passes through the list of outs; the slots
    // use bool, int, double and QString. Gives T's zero value when there is no result.
    template <typename T>
    T Value(std::function<AutomationStatus(T &)> Call);
    // Gives an empty DBusOleVariant when the call was refused, failed or has to wait.
    DBusOleVariant Variant(std::function<AutomationStatus(QVariant &)> Call);
    // A result with an in-and-out variant (GetOfferInfo, GetOfferInfoByID).
    bool ValueAndVariant(const DBusOleVariant &In, DBusOleVariant &Out,
                         std::function<AutomationStatus(QVariant &InOut, bool &Value)> Call);

    // Not owned; jobs reach it through the adaptor when they run, not when they are made.
    TBrelmoxSRVD &FObject;
    // Set by the first bus call that reaches Admitted and then compared with each later caller.
    // Calls within the process leave it as it is.
    QString FOwner;
    // True while Perform runs a job. It is needed because a job may run the event loop, which
    // delivers further calls in the middle of it.
    bool FServing = false;
    // New calls go to the end and are taken from the front. As long as it holds an entry, a new
    // bus call joins it even when nothing is being served.
    QList<Waiting> FWaiting;
};
