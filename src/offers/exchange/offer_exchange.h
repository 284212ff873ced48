#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class TDM;
class TECXMLParser;
class TXMLItem;

// Orders as offer exchange files and back: the writer of the current order,
// the reader of an exchange file (or of the payload in PackStream) and the
// reader of the older ".bro" file. Each reader appends one new order of the
// shown kind with its positions, records the load in the order's history
// and appends it to LoadedOffersDoc. A damaged file is refused before
// anything is appended; a load refused later (its order refused by the
// database's rules) takes back everything it stored.
class OfferExchange {
public:
    // What the readers ask of the session.
    struct Session {
        // The user's lowest margins of price groups 1 to 9.
        std::array<double, 9> MinMargins{};
        // The clients picker: the chosen ID, -1 when cancelled.
        std::function<int()> PickClient;
        // Recalculates and saves the current position; returns the warnings
        // it collected and raises on a failure.
        std::function<QStringList()> Recalculate;
        // The orders window's message log (text, MessageList kind).
        std::function<void(const QString &Text, int Kind)> Log;
        // The window's option to show the warnings of a load as a message.
        bool ShowWarnings = true;
        // Archives or deletes a loaded source file.
        std::function<void(const QString &FileName)> ProcessSource;
        // Gets the ID of an exchange file's new order before anything of
        // it is stored.
        std::function<void(int OrderID)> OrderStoring;
        // The field and value of the window's filter on its sort column
        // (empty field: none): a loaded ".bro" order takes the value.
        QString FilterField;
        QString FilterValue;
    };

    // Answers of the load question.
    static constexpr int Yes = 6;
    static constexpr int NoToAll = 13;
    static constexpr int YesToAll = 14;

    OfferExchange(TDM &DM, Session S);

    // Writes the current order: PackStream gets the file image, PagesStream
    // the offer's prepared pages, and a non-empty FileName the image as a
    // file. A refusal writes no file and leaves the buffers empty.
    void SaveCurrOfToBXOFile(const QString &FileName);

    // Answer: the batch's last answer (14 loads without preview and question;
    // 13 on return stops the batch). ClientID: the batch's client for files
    // whose client is not found (0 asks once, -1 never asks). FileName
    // "stream" reads PackStream instead of a file.
    void LoadOfferFromXMLFile(const QString &FileName, int &Answer, int ContractorID, int &ClientID, bool NewNumber,
                              bool CurrentDate);
    void LoadOfferFromFile(const QString &FileName, int &Answer, int ContractorID, int &ClientID, bool NewNumber,
                           bool CurrentDate);

    // The warnings and errors of the last load, as logged at its end.
    const QString &Warnings() const { return FWarnings; }
    const QString &Errors() const { return FErrors; }

private:
    class LoadGuard;
    bool AskToLoad(int &Answer);
    void ShowPages(const QByteArray &Pages, int Answer, bool ShowAlways);
    int FindFileClient(TXMLItem &Root, int ClientID);
    void AppendOrder(int ClientID);
    void TakeMargins(TXMLItem &OfferFields);
    int AppendPosition(const QByteArray &Model, TXMLItem *Node);
    void RecalculatePosition(const QString &OrderNo, int Loaded);
    void RecordPositionError(const QString &Message);
    int ClientByName(const QString &Name, const QString &Addr, const QString &Tel, const QString &FtpID);
    void FillEmptyFields(TXMLItem &OfferFields);
    void PostOrder();
    void WritePayCode(int OrderID, const QString &PayCode);
    void FinishLoad(int Positions, double Total);
    // Takes back the order a refused load stored, with the client it created.
    void DiscardOrder(int OrderID);

    TDM &FDM;
    Session FSession;
    QString FWarnings;
    QString FErrors;
    int FCreatedClient = 0; // the client the running load created
};
