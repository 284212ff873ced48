#pragma once

#include <QDialog>
#include <QPointer>

class DataSource;
class DBEdit;
class QScrollArea;

// The generic record editor: ID and NAME of the current record of a data
// source (being edited or inserted), the check-box lists of profile
// systems, construction types and fittings systems where the table has
// them, and the table's detail panel borrowed from TTempConfigF. OK stores
// everything, posts and applies; a value that cannot be stored keeps the
// dialog open with its error. The caller cancels what was not saved.
class TEditRecordF : public QDialog {
    Q_OBJECT
public:
    TEditRecordF(DataSource &Source, int HelpTopic, const QString &Panel, QWidget *parent = nullptr);
    ~TEditRecordF() override;

    DBEdit *ID = nullptr;
    DBEdit *NAME = nullptr;
    QWidget *AddPanel = nullptr;
    QWidget *PanelProfSys = nullptr;
    QWidget *PanelFurnSys = nullptr;
    QWidget *PanelCTypes = nullptr;
    QScrollArea *SB = nullptr;
    QScrollArea *FB = nullptr;
    QScrollArea *SBC = nullptr;

    // Binds the dialog to the source's record and builds its lists.
    void RefreshDS();
    void OkClick();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // The field holding the profile-system list (empty: none).
    QString SystemsField() const;
    void ReturnPanel();

    DataSource &FSource;
    int FHelpTopic = 0;
    QString FPanelName;
    QPointer<QWidget> FPanel;
    QPointer<QWidget> FPanelHome;
};
