#pragma once

#include "norvo_media/ui/media_editors.h"

namespace norvo::palen {

/** @brief The editors the app opens from the Photo Filer's viewer and the Files tab. */
class AppEditors : public MediaEditors
{
public:
    QCoro::Task<std::optional<QString>> editVideo(QWidget* from, QString path) override;
    QCoro::Task<std::optional<QByteArray>> editPhoto(QWidget* from, QByteArray bytes) override;
};

} // namespace norvo::palen
