#pragma once

#include "calc/state/scoped_mode.h"
#include "foundation/xml/xml_text_form.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <utility>

class CalcPanel;
class DataSet;
class FbStatement;
class ModelDesigner;
class TECXMLParser;
class TXMLItem;

// The oldest program version this reader is; a document asking for a later
// one (MinVer) is refused.
constexpr double ModelReaderVersion = 3.5;
// The largest model document read, as text (after inflating) and as
// elements. A real model, even of a large facade, has some thousands of
// elements in well under a megabyte; the limits stand far above that and
// keep a damaged or hostile document from taking more than some tens of
// megabytes to read.
constexpr qint64 MaxModelDocumentSize = XMLTextBounds{}.MaxBytes;
constexpr qint64 MaxModelDocumentElements = XMLTextBounds{}.MaxElements;

// What the model loader reaches above the calculation; the working session
// fills it in. An empty slot does nothing (no change sets, no marker).
struct ModelLoaderHooks {
    // The recalculation in the caller's mode after a model was loaded.
    std::function<void()> MakeRecalc;
    // The end-of-session reset of the flags other windows own.
    std::function<void()> ClearNewCalc;
    // The orders window's comparison of parameter sections (P1 against P2;
    // with Apply, P1 takes Replacement's sections where it agrees with P2).
    std::function<bool(TXMLItem *P1, TXMLItem *P2, bool Apply, TXMLItem *Replacement)> CompareXMLParams;
    // The bulk change's parameter sets, "before" and "after" at one position.
    std::function<QList<std::pair<TXMLItem *, TXMLItem *>>()> ChangeParamSets;
    // The update marker the main form read at start-up (ObnGUI).
    std::function<QString()> ObnGUI;
    // The decimal separator the main form saved at start-up; every load
    // ends with it (none saved: the separator stays as the load left it).
    QChar StartDecimalSeparator;
    // Signs and rate expressions of currencies 1..3 (at 0..2).
    std::array<QString, 3> CurrencySigns;
    std::array<QString, 3> CurrencyRates{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")};
    // Whether the current order has the order parameter of that number set.
    std::function<bool(int Number)> OrderParamSet = [](int) { return false; };
};

// The main form's values around one model load; one instance, ModelLoad().
// The session-wide flag ConstrSessionActive is the calculation state's.
struct ModelLoadState {
    bool ModelLoadedFlag = false;      // a document was loaded: the designer opens it
    // True while LoadModelFromXML runs, the designer and the panel that work
    // inside it included (the catalogue's articles filter is on meanwhile).
    bool Active = false;
    bool CalcClosedByDesigner = false; // the designer's close query closed the panel
    int LoadedModelOrderID = 0;        // CRC/OID of the document
    int LoadedModelConstructionID = 0; // CRC/CID
    // Set by callers for one load only (ScopedLoadMode, ScopedBatchQty).
    bool ChangeOfferParamsMode = false; // the orders window's bulk change of offer parameters
    bool CapturePass = false;           // that change captures the user's choices
    bool BatchQtyOverride = false;      // production batches: the panel's quantity is BatchQty
    int BatchQty = 0;
    int ModelOwnQty = 0;                // the document's own COUNT then
    // The model's own currency rates 1..9 (at 0..8), read with its prices.
    std::array<double, 9> ModelCurrencyRates{};
    ModelLoaderHooks Hooks;
    // The catalogue of additions (kompl) that loaded additions are completed
    // from; none: they keep what the document holds.
    DataSet *KomplCatalogue = nullptr;

    // The loader's share of the end-of-session reset: the flags above that
    // last one load.
    void ClearLoadFlags();
};

ModelLoadState &ModelLoad();

// A caller's mode flag of ModelLoad() for the caller's scope.
using ScopedLoadMode = ScopedMode<ModelLoadState, ModelLoad>;

// Production batches: the panel's quantity becomes Qty for the loads in the scope.
class ScopedBatchQty {
public:
    explicit ScopedBatchQty(int Qty);
    ~ScopedBatchQty();
    ScopedBatchQty(const ScopedBatchQty &) = delete;
    ScopedBatchQty &operator=(const ScopedBatchQty &) = delete;
};

// The text of a model file or MODEL blob: a zlib stream inflated (a damaged
// stream, or one inflating past MaxModelDocumentSize bytes, raises
// EDecompressionError), anything else as it is. A text over
// MaxModelDocumentSize bytes or MaxModelDocumentElements elements raises
// EConvertError before anything is parsed.
QByteArray ModelDocumentText(const QByteArray &Bytes);
// The text of a model file or MODEL blob parsed into Document. A text that
// is no model document raises EConvertError.
void ReadModelDocument(const QByteArray &Bytes, TECXMLParser &Document);

// Tmain.LoadModelFromXML: sets the panel, the designer and the classic model
// up from the document (none: a new construction from the order's reference
// construction) and recalculates it. The document's overall size ("XG",
// "YG", "ConstrDSC") becomes the calculation's until the product is
// calculated. The version gates raise EMathError before any section
// applies; range errors of the classic model propagate. Whichever way it ends, the construction session
// ends with it, and Active is back as it was.
void LoadModelFromXML(CalcPanel &Panel, ModelDesigner &Designer, TECXMLParser *Document);

// The section loaders. Without Force a group applies only while the user's
// switch LCP/LCP_<n> is off.
void LoadConfigSections(CalcPanel &Panel, TXMLItem *Root, bool Force);
void LoadPriceParamsSection(CalcPanel &Panel, TXMLItem *Root, bool Force);
// Warn false keeps the missing-profile warnings back.
void LoadMainProfilesSection(CalcPanel &Panel, TXMLItem *Root, bool Warn, bool Force);
// The classic line model, its segment profiles and region marks, the model
// type and name. More than 1000 entries of a list, a region index outside
// -1000..1000 or a region type outside -128..127 raise ERangeError.
void LoadModelLines(ModelDesigner &Designer, TXMLItem *Root);
// The additions into curkompl, each completed from the catalogue's kompl.
void LoadModelKompl(TXMLItem *Root);
// The shape dialog's values, or the graphic model, by the current model type.
void LoadModelParamsFromXML(ModelDesigner &Designer, TXMLItem *ModelParam);

// "," + is<n>profile of each construction of the order with one, by ID
// ("" when none), through an orders query. n must not be negative.
QString LoadIsProfileList(FbStatement &Query, int OrderID, int n);
// The same over the access module's orders query for the current order.
QString LoadIsProfileList(int n);
