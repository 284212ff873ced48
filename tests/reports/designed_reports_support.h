#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class PreparedReport;
struct PreparedObject;
class TDM;
class TReportsF;

// Three priced orders of one working session, each position calculated on
// the calculation fixture, offered by the real pricing panel and stored by
// its save (model, results, offer, drawing), with the report form over
// them. Order 101 "К-101" of 02.03.2026 for the company client "ООО
// «Светлый дом»": two base windows and an impost window of 3 pieces;
// order 102 "К-102" of 05.03.2026 for "Петров Иван Сергеевич": an arched
// window and a window with a mullion, both 10 % off; order 103 "К-103" of 10.03.2026
// without a client: a window with glazing bars, 2 pieces. The user is
// "tester", the base currency and the offers' currency "руб."; the
// company's logo and requisites are configured.
class DesignedReportsWorld {
public:
    DesignedReportsWorld();
    ~DesignedReportsWorld();
    DesignedReportsWorld(const DesignedReportsWorld &) = delete;
    DesignedReportsWorld &operator=(const DesignedReportsWorld &) = delete;

    // The three orders' IDs, in their order.
    static const QList<int> &OrderIDs();
    // The positions' IDs of one order, in their order.
    QList<int> PositionIDs(int OrderID) const;

    // The orders selected in the orders grid, the first of them current
    // with its first position (all three at the start).
    void SelectOrders(const QList<int> &IDs);
    // The current position of the current order.
    void SelectPosition(int PositionID);

    // The built-in template ":/reports/R" + Code prepared over the selection
    // as the report host prepares it; a failure throws the report's error.
    const PreparedReport &Prepare(const QString &Code);
    // The pages as a PDF document.
    static QByteArray Pdf(const PreparedReport &Pages);

    TDM &Module();
    TReportsF &Form();
    // The texts of the messages shown since the world began.
    const QStringList &Messages() const;

private:
    struct Parts;
    std::unique_ptr<Parts> d;
};

// The printed texts of the objects of that name, page after page.
QStringList PrintedTexts(const PreparedReport &Pages, const QString &Name);

// Whether the memo holds its text: no word broken across lines, and the
// lines, wrapped as the page prints them, inside the memo.
bool HoldsItsText(const PreparedObject &Memo);

// The goldens of a designed template's pages in tests/fixtures/reports:
// the page dump "template_<Code>.txt", the PDF's text "template_<Code>.pdf.txt"
// and its pages 1 and 2 "template_<Code>_1.png" and "_2.png".
void ExpectTemplateGoldens(const QString &Code, const PreparedReport &Pages);

// A test suite on one world shared by its tests.
class DesignedReportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static DesignedReportsWorld &World() { return *FWorld; }

private:
    static inline std::unique_ptr<DesignedReportsWorld> FWorld;
};
