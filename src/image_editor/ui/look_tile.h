#pragma once

#include <QAbstractButton>
#include <QImage>

namespace image_editor {

/** @brief One look of the filter list: a small picture of the photo in that look, its name under
 * it. */
class LookTile : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kThumbSide = 68;

    LookTile(const QString& filter, const QString& label, QWidget* parent = nullptr);

    QString filter() const { return m_filter; }
    void setThumbnail(const QImage& thumbnail);
    const QImage& thumbnail() const { return m_thumbnail; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_filter;
    QImage m_thumbnail;
};

} // namespace image_editor
