#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <functional>

class DataSet;
class DataSource;
class QCheckBox;
class QLabel;
class QComboBox;
class QLineEdit;
class QScrollArea;

// The hidden holder of the generic record editor's detail panels: each
// panel carries the controls of one table and moves into the editor for
// the time of an edit. A panel whose controls need more than binding has a
// handler that loads the current record into them and stores them back.
class TTempConfigF : public QWidget {
    Q_OBJECT
public:
    // Sources: the catalogue editor's data sources by name; GroupNames: the
    // nine discount group names (empty: the group is not used).
    TTempConfigF(const std::function<DataSource *(const QString &Name)> &Sources, const QStringList &GroupNames,
                 QWidget *parent = nullptr);
    ~TTempConfigF() override;

    QWidget *Panel(const QString &Name) const;
    const QStringList &GroupNames() const { return FGroupNames; }
    // The panel's handler: Load true shows the current record in the
    // controls, false writes them into it (the record is being edited).
    // A value that cannot be stored raises and leaves the record as it was.
    void DockDrop(const QString &Name, bool Load);

    QLineEdit *NoticeFileName = nullptr;
    QLineEdit *MaskEdit2N = nullptr;
    QComboBox *T = nullptr;
    QComboBox *ZMAKE = nullptr;
    QComboBox *CWMode = nullptr;
    QScrollArea *RegionGroups = nullptr;
    QScrollArea *RegionSystems = nullptr;
    QLabel *LabelFC = nullptr;
    QLabel *LabelFCO = nullptr;
    // Asks for a picture file for the notice (unset: a file dialog).
    std::function<QString()> ChoosePicture;
    // Asks for a report template file (unset: a file dialog).
    std::function<QString()> ChooseTemplate;

private:
    QWidget *AddPanel(const char *Name, const char *Source, const QList<QPair<const char *, const char *>> &Fields);
    void BuildHandlerPanels();
    // A "..." button on the panel that picks a calculation object from the
    // catalogue's categories and stores its ID into Field of the panel's data.
    void AddObjectPicker(QWidget *Panel, const char *Name, const char *Caption, const char *Field);
    void AddTemplateChoice(QWidget *Panel);
    void AddCurrencyLabels(QWidget *Panel);
    void LoadRegion(DataSet &Data);
    void StoreRegion(DataSet &Data);

    std::function<DataSource *(const QString &Name)> FSources;
    QStringList FGroupNames;
    QHash<QString, QWidget *> FPanels;
    QHash<QString, std::function<void(DataSet &Data, bool Load)>> FHandlers;
    QHash<QString, QString> FPanelSources;
};

extern TTempConfigF *TempConfigF;
