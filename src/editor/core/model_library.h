#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class DataSet;
class TZkImage;

// The library of finished constructions in the personal database's MODELS
// (ID, NAME, DATA: the whole model document as a compressed XML block).
// Previewed models are loaded into Preview; loading hands the previewed
// model to Image, which keeps its own profile configuration.
class ModelLibrary {
public:
    // Reserves the ID of a new record; raises, or gives 0 or less, when
    // there is none.
    using ReserveId = std::function<int()>;
    // Runs after the user confirmed a load and before Image takes the
    // model: the calculation gets ready for the construction it becomes.
    using BeforeLoad = std::function<void()>;

    ModelLibrary(DataSet &Models, TZkImage &Image, TZkImage &Preview, ReserveId Reserve, BeforeLoad Prepare = {});

    // An empty table gets the four built-in starter models and then the
    // starter windows of the program's resources, all on Image's
    // configuration; a table with records is left as it is.
    void SeedStarterModels();
    // Loads the current record into Preview when it is another record than
    // the last previewed one, or always with Force; false when nothing was
    // loaded (same record, no record or no model in it).
    bool PreviewCurrent(bool Force);
    // The previewed model as the library shows it, fitted into Area.
    QImage PreviewPicture(QSize Area) const;
    // After the user's confirmation, Image takes the previewed model and
    // keeps its Config; false when nothing was loaded.
    bool LoadPreviewed();
    // Asks for a name and stores Image as a new record. An ID that cannot
    // be reserved refuses the save before anything is written.
    void SaveModel();
    // After the user's confirmation, deletes the current record.
    void DeleteModel();

private:
    bool CurrentHasModel() const;
    // A reserved ID; raises when there is none.
    int NewId() const;
    void Apply();

    DataSet &FModels;
    TZkImage &FImage;
    TZkImage &FPreview;
    ReserveId FReserve;
    BeforeLoad FPrepare;
};
