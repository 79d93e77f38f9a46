#pragma once
// A named link from widgets to a dataset (the `DS_` objects of the windows and
// of the data module). Widgets may be bound to a data source or directly to a
// dataset; both name the same dataset.
#include "data/dataset.h"
#include <QObject>
#include <QPointer>

namespace lc {

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(Dataset* dataset = nullptr, QObject* parent = nullptr)
        : QObject(parent), m_dataset(dataset) {}
    Dataset* dataset() const { return m_dataset; }
    void setDataset(Dataset* d) { m_dataset = d; }

private:
    QPointer<Dataset> m_dataset;
};

} // namespace lc
