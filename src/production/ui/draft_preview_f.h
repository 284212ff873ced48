#pragma once

#include "platform/report/prepared_report.h"
#include "production/production_area.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class ReportPreview;
class ScanTokens;
struct ScanCode;

// The barcode station of the production floor: each scan of a production
// label records a pass of the user's area and shows the area's report for
// the item. The order server drives it unseen: it puts a code into
// EditBarCode, runs UpdateDraftAExecute and reads ItemType() and LabelOffer.
class TDraftPreviewF : public QMainWindow {
    Q_OBJECT
public:
    explicit TDraftPreviewF(QWidget *parent = nullptr);
    ~TDraftPreviewF() override;

    // Decodes the barcode field and handles every token; an error ends the
    // scan with its message in MemoError.
    void UpdateDraftAExecute();
    // The area's report for the current item in the embedded preview, on the
    // page it showed before.
    void ShowReport();
    void PlayError();
    void ClearPreview();
    void DesignReportAExecute();
    // The key of the station's settings (per client).
    QString RegKey() const;

    // The item type of the last scan (-1 free text, 0 none, 1, 3, 6, 8, 920 to 924).
    int ItemType() const;

    QWidget *Panel2 = nullptr;
    QWidget *PanelOfferPart = nullptr;
    QLabel *LabelOffer = nullptr;
    QLabel *LabelPart = nullptr;
    QWidget *PanelRackUser = nullptr;
    QLabel *LabelRack = nullptr;
    QLabel *LabelUser = nullptr;
    QLabel *PanelError = nullptr;
    QWidget *Panel1 = nullptr;
    QLineEdit *EditBarCode = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QWidget *PanelMainError = nullptr;
    QWidget *PanelFR = nullptr;
    ReportPreview *frxReportPreview = nullptr;
    QPlainTextEdit *MemoError = nullptr;
    QAction *UpdateDraftA = nullptr;
    QAction *DesignReportA = nullptr;
    QAction *CloseAppA = nullptr;
    QTimer *TimerUpdate = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildForm();
    void FormCreate();
    void FormDestroy();
    const ProductionArea &Area() const;

    void ScanToken(ScanTokens &Tokens, const QString &Token);
    // Takes the code into the scan state; false when nothing is recorded for it.
    bool TakeCode(ScanTokens &Tokens, const ScanCode &Code);
    bool AppendPositions(ScanTokens &Tokens, const QString &Sql, const QVariantList &Params);
    bool TakeRackCell(const ScanCode &Code);
    void LoadBatch(const ScanCode &Code);
    void LookUpItem();
    void SelectOrder(int OrderID);
    void RecordPass();
    void ClearItem();
    void TimerUpdateTimer();

    QList<ProductionArea> FAreas;
    int FArea = -1;
    int FOrderID = 0;
    int FConstructionID = 0;
    int FBatchRowID = 0;
    PreparedReport FPages;
};

// Opens a station as a window of its own, full screen when it was left so;
// it goes when it is closed, or with its owner (the session's window).
void ShowBarcodeStation(QWidget *Owner);
