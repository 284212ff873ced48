/*
 * Passes one data set's notifications on to the source's own listeners and keeps silent while the
 * source is disabled. SetDataSet swaps the stored connections, and Relay sends the given signal
 * followed by DataChange without a field; a changed value takes its own path so that both signals
 * carry its field.
 */
#include "platform/ui/data_source.h"

#include "platform/dataset/data_set.h"

DataSource::DataSource(QObject *owner)
    : QObject(owner)
{
}

void DataSource::SetDataSet(DataSet *dataSet)
{
    if (dataSet == FDataSet)
        return;
    // Left connected, the old data set would go on speaking through this source.
    for (const auto &connection : std::as_const(FConnections))
        disconnect(connection);
    FConnections.clear();
    FDataSet = dataSet;
    if (dataSet) {
        FConnections << connect(dataSet, &DataSet::DataSetChanged, this, [this] { Relay(&DataSource::DataSetChanged); })
                     << connect(dataSet, &DataSet::DataSetScrolled, this,
                                [this] { Relay(&DataSource::DataSetScrolled); })
                     << connect(dataSet, &DataSet::StateChanged, this, [this] { Relay(&DataSource::StateChanged); })
                     << connect(dataSet, &DataSet::RecordChanged, this, [this](Field *field) {
                            if (!FEnabled)
                                return;
                            Q_EMIT RecordChanged(field);
                            Q_EMIT DataChange(field);
                        })
                     << connect(dataSet, &QObject::destroyed, this, [this] {
                            // The QPointer is already null by now, so listeners asking for the
                            // data set get none.
                            FConnections.clear();
                            Relay(&DataSource::DataSetChanged);
                        });
    }
    Relay(&DataSource::DataSetChanged);
}

void DataSource::SetEnabled(bool enabled)
{
    if (enabled == FEnabled)
        return;
    FEnabled = enabled;
    // When disabling, Relay returns at once, so listeners hear only of an enabling.
    Relay(&DataSource::DataSetChanged);
}

bool DataSource::Editing() const
{
    if (!FDataSet)
        return false;
    const DataSetState state = FDataSet->State();
    return state == DataSetState::Edit || state == DataSetState::Insert;
}

void DataSource::Relay(void (DataSource::*signal)())
{
    if (!FEnabled)
        return;
    Q_EMIT(this->*signal)();
    Q_EMIT DataChange(nullptr);
}
