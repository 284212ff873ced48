#pragma once

#include "pricing/accessories/ku_params.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class DataSet;
class PricingPanel;
class TZkImage;

// Whether an opening of that sash code (0 read as 16, fixed glazing) is
// offered for an accessory with the opening filter MAXL.
bool OpeningFilterPasses(int Filter, int SashCode);
// Whether the sash-code list SCodes ("1,2,-3") names both the code and the
// shtulp role, negated.
bool SashCodesPass(const QString &SCodes, int SashCode, int Shtulp);
// The allowed widths of WSIZES: numbers and ranges from-to*step separated by
// ",", blanks ignored. A part that is no number, a range with a step of 0 or
// less, or one listing more than MaxWidthSizes widths is skipped.
QList<int> ParseWidthSizes(const QString &Text);
constexpr int MaxWidthSizes = 10000;
// The value of a dimension left in its editor of limit Limit (0: none):
// between 0 and |Limit|, rounded when the limit is positive.
double ClampDimension(double Value, double Limit);
// Whether a catalogue URL may be opened: an http or https address only,
// never a file or a program.
bool OpenableUrl(const QString &Url);

// The opening picture and list of a classic construction, which the classic
// pages draw; unset, a classic construction offers no opening.
struct ClassicOpenings {
    QImage Picture;
    QStringList Numbers;
    // The numbers of the regions under a point of the picture.
    std::function<QStringList(QPointF Point)> RegionsAt;
};
using ClassicOpeningsSource = std::function<ClassicOpenings(const DataSet &Accessory, QSize PictureSize)>;
ClassicOpeningsSource &ClassicOpeningsProvider();

// The installation of one accessory (the record current in kompl) into the
// curkompl line the caller put into insert or edit mode: what the dialog
// shows for the accessory's type, the values it edits in the line, and the
// checks and posting of OK. The form TSetAllKomplF shows it.
class SetAllKompl {
public:
    // Reads the accessory and the line. A parameter that does not convert
    // raises, and the dialog does not open.
    explicit SetAllKompl(PricingPanel &Panel);
    ~SetAllKompl();
    SetAllKompl(const SetAllKompl &) = delete;
    SetAllKompl &operator=(const SetAllKompl &) = delete;

    PricingPanel &Panel() const { return FPanel; }
    DataSet &Line() const;      // curkompl
    DataSet &Catalogue() const; // kompl
    // "{Установка дополнений} - " and the accessory's name, translated.
    QString Caption() const;
    int Type() const { return FType; }
    bool NewLine() const { return FNewLine; }

    // The page of the accessory's type.
    enum class Page { Sized, Goods, Openings };
    Page ShownPage() const;

    // Fields of the line the editors are bound to (PAR1 .. PAR3, COL, MAT).
    double Value(const QString &FieldName) const;
    void SetValue(const QString &FieldName, double Value);
    QString Remark() const;
    void SetRemark(const QString &Text);
    // The quantity menu's entries 1 to 5.
    void N11Click(int Quantity) { SetValue(QStringLiteral("COL"), Quantity); }

    // --- sized accessories (types 1 and 2) ---------------------------------
    struct Dimension {
        QString FieldName; // PAR1, PAR2, PAR3
        QString Caption;
        bool Visible = true;
        double Limit = 0; // the editor's tag
    };
    std::array<Dimension, 3> Dimensions;
    bool WidthFirst = false; // CLW: width before length
    // WSIZES: when not empty it replaces the width editor.
    QList<int> Widths;
    int WidthIndex = -1;
    bool RemarkVisible = false;
    bool QuantityVisible = true;
    // Leaving dimension editor Index (0 .. 2) clamps its value to its limit.
    void SpinBoxP2Exit(int Index);

    // Alignment to the construction width (type 1).
    bool AlignVisible = false;
    bool AlignToWidth = false;

    // --- openings (types 3, 4, 5, 6, 9) --------------------------------------
    bool ManualPageVisible = false;
    bool ManualPageActive = false;
    QString ManualCaption;
    bool SashGroupEnabled = false;
    bool InnerSash = false; // "{Створка в створке}"
    QStringList Openings;   // ListBoxP3
    QList<bool> Checked;
    int Selected = -1;
    QImage Picture; // ImageStv
    // The picture's size; a new size draws it again.
    void SetPictureSize(QSize Size);
    QSize PictureSize() const { return FPictureSize; }
    // "{Обычная}" or "{Створка в створке}" chosen: the list and picture follow.
    void RadioButtonSTVChange(bool Inner);
    // Redraws the picture and rebuilds the opening list, keeping the choice.
    void UpdateSTVImage();
    // The opening list becomes Numbers; the selected and checked openings
    // that are still listed stay so.
    void Update3ItemIndex(const QStringList &Numbers);
    // A double click on the picture at Point (picture coordinates) selects
    // the openings under it.
    void ImageStvMouseDownVCL(QPointF Point);
    // Checks the selected opening alone.
    void UpdateListBoxP3();

    // --- goods positions (type 7) ------------------------------------------
    QStringList Positions;
    // The goods chosen in the picker, by ID: a new line takes them all, an
    // edited line only the first, in place of what it had.
    void AddPositions(const QList<int> &GoodsIDs);
    // The Delete key on a new line's position; answers the position to select.
    int DeletePosition(int Index);

    // --- parameters and description ----------------------------------------
    KuParams Params;
    bool DescriptionVisible = true;
    QString Url;

    // Closing with OK: checks, completes and posts the line (or lines). A
    // failed check raises with its message and leaves the line in its edit;
    // the dialog stays open. Any other close is the caller's cancel.
    void FormClose();

private:
    void SetUpSized();
    void SetUpOpenings();
    void SetUpGoods();
    double ConstructionWidth() const;
    int OpeningLevel() const;
    QStringList GraphicOpenings(TZkImage &Model, int Level) const;
    void AcceptOpenings(QList<int> &Further);
    void AcceptSized();
    void AcceptGoods();
    void PostCopies(const QList<int> &Openings, const QStringList &Goods);

    PricingPanel &FPanel;
    int FType = 0;
    bool FNewLine = false;
    QSize FPictureSize{360, 220};
    ClassicOpenings FClassic;
};
