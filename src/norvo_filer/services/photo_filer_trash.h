#pragma once

#include "norvo_trash/services/trash.h"

namespace norvo {

class PhotoFiler;

/** @brief The photos and videos deleted in the Photo Filer, as a Trash source. */
class PhotoFilerTrash : public TrashSource
{
    Q_OBJECT
public:
    explicit PhotoFilerTrash(PhotoFiler& filer, QObject* parent = nullptr);

    QCoro::Task<QList<TrashRow>> rows() override;
    QCoro::Task<TrashOutcome> eraseRows(QList<TrashRow> rows) override;
    QCoro::Task<TrashOutcome> restoreRows(QList<TrashRow> rows) override;

private:
    PhotoFiler& m_filer;
};

} // namespace norvo
