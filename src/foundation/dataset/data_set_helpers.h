#pragma once

// Helpers that empty, re-filter and copy client data sets, and remember a
// data set's filter and current record by its name (in two process-wide
// documents; main thread only).

#include <QString>

#include <functional>

class DataSet;
class Field;

// Enables the data set's controls again when it goes out of scope, also when
// the work between raises.
class EnableControlsOnExit {
public:
    explicit EnableControlsOnExit(DataSet &DS)
        : FDataSet(DS)
    {
    }
    ~EnableControlsOnExit();
    EnableControlsOnExit(const EnableControlsOnExit &) = delete;
    EnableControlsOnExit &operator=(const EnableControlsOnExit &) = delete;

private:
    DataSet &FDataSet;
};

// Appends a row, lets Fill set its fields and posts it. When Fill or the post
// raises, the row is cancelled, so no half-filled row is left pending for a
// later Post.
void AppendRecord(DataSet &DS, const std::function<void()> &Fill);
// The same for a change of the current row: Edit, Change, Post; a failure
// cancels the edit.
void EditRecord(DataSet &DS, const std::function<void()> &Change);

// On an open data set: switches the filter off and deletes every row; a data
// set without a provider then takes the deletions as settled (merges its
// change log), unless one of its lookup fields keeps a lookup cache.
void EmptyClientDataSet(DataSet &DS);
// The same, merging the change log of a data set without a provider in any case.
void ClearClientDataSet(DataSet &DS);
// On an open data set, with its controls disabled: switches the filter off
// and then to Filtered (so the filter runs again) and moves back to the row
// with the "ID" it was on.
void RefilterKeepID(DataSet &DS, bool Filtered);
// Whether the integer field differs from the value last remembered for the
// data set's name; remembers the new value.
bool DictFormIDChanged(DataSet &DS, const QString &FieldName);
// Sets the value remembered for the data set's name back to 0.
void ResetDictFormID(const DataSet &DS);
bool CurrentIDChanged(DataSet &DS, const QString &FieldName);
// Remembers whether the data set is filtered and the "ID" of its current row,
// then switches its filter off (disabling its controls first when asked).
void SaveFilterState(DataSet &DS, bool DisableControls);
// Switches the filter back, moves to the remembered "ID" and enables the controls.
void RestoreFilterState(DataSet &DS);
// Every data field of the destination's row being edited takes the value of
// the source's field of the same name, where the source has one.
void CopySameNamedFields(DataSet &Destination, DataSet &Source);
// Appends a copy of every row of the source, from its first.
void AppendAllRecords(DataSet &Destination, DataSet &Source);
// Opens the data set with persistent fields: one for every column its
// provider returns, then those AddFields adds (calculated and lookup fields,
// which exist only as persistent fields). The data set must have no fields yet.
void OpenWithPersistentFields(DataSet &DS, const std::function<void(DataSet &)> &AddFields);
// CRC-32 of the blob's bytes.
quint32 CRC32OfBlobField(const Field &B);
