#pragma once

#include "command_test_support.h"
#include "road_world.h"

#include "designer/ui/vbm1.h"
#include "offers/calc_warnings.h"
#include "platform/message_dialog.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>

class TZkImage;

// Every row of the tables a position's save or the order's change log
// writes, one text a row, blobs by their digest.
QStringList StoredRows(const QString &Orders);

// The session as the orders window's commands meet it when they load stored
// positions: the designer form and the real calculation panel over the
// road's order 1, the session's loader behind the orders window's hook, the
// classic units in the designer's seams, the orders window's warnings, and
// the order holding one position, 100: the impost window calculated in the
// graphic editor and added by the road's user.
class StoredPositionRoad : public ::testing::Test {
protected:
    static constexpr int GraphicPosition = 100;

    StoredPositionRoad();
    ~StoredPositionRoad() override;

    QString Orders() const;
    void Exec(const QString &Sql, const QVariantList &Params = {});
    void ReopenOrder();
    // The orders grid with order 1 selected.
    void SelectOrder();
    // Model (raised, with its Config) drawn in the editor, calculated and
    // added to order 1 by the road's user; the new position's ID.
    int StoreGraphicProduct(std::unique_ptr<TZkImage> Model);

    QTemporaryDir FSettings;
    CalcFixture Fixture;
    std::unique_ptr<TForm1> Form;
    std::unique_ptr<RoadWorld> Road;
    RecordingHost Host;
    QStringList Logged;
    CalcWarnings Warnings{[this](const QString &Text, int) { Logged << Text; }, [] { return QString(); }};
    QList<quint64> SelectedRows;
    QStringList Shown;
    QList<int> Loaded;

private:
    MessageDialogHandler FPreviousDialog;
};
