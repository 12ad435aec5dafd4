#pragma once

#include <functional>

#include <QAbstractButton>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

class QLabel;

namespace norvo::filer_video {

/** @brief A circular translucent icon button laid over a playing video. */
class RoundButton : public QAbstractButton
{
    Q_OBJECT
public:
    RoundButton(QString icon, QString tooltip, int size, QWidget* parent = nullptr);

    void setIcon(const QString& icon, const QString& tooltip);
    QString iconName() const { return m_icon; }

    QSize sizeHint() const override { return {m_size, m_size}; }

    // How strongly the white hover or press layer shows now: it fades
    // between 0, 0.08 (hovered) and 0.12 (pressed) over kFadeMs.
    qreal layer() const { return m_layer; }
    static constexpr int kFadeMs = 200;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void fadeLayer();

    QString m_icon;
    int m_size;
    bool m_hovered = false;
    qreal m_layer = 0;
    QVariantAnimation m_fade;
};

/** @brief The track and thumb of the seek bar; a press, its moves and its release report 0..1. */
class SeekSlider : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 32;

    explicit SeekSlider(QWidget* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    bool isDragging() const { return m_dragging; }
    // The value at a point of the widget, as a press there would give it.
    double valueAt(int x) const;

    QSize sizeHint() const override { return {160, kHeight}; }

Q_SIGNALS:
    void dragStarted(double value);
    void dragMoved(double value);
    void dragEnded(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double m_value = 0;
    bool m_dragging = false;
    bool m_hovered = false;
};

/** @brief The seek bar along a video's bottom: position, slider and duration on a soft shade. */
class SeekBar : public QWidget
{
    Q_OBJECT
public:
    explicit SeekBar(QWidget* parent = nullptr);

    void setState(double value, const QString& left, const QString& right);

    SeekSlider* slider() const { return m_slider; }
    QString leftText() const;
    QString rightText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_left;
    SeekSlider* m_slider;
    QLabel* m_right;
};

/** @brief A turning ring shown while a video loads. */
class Spinner : public QWidget
{
    Q_OBJECT
public:
    Spinner(int size, qreal stroke, QColor colour, QWidget* parent = nullptr);

    bool isSpinning() const { return m_spin.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal m_stroke;
    QColor m_colour;
    qreal m_phase = 0;
    QVariantAnimation m_spin;
};

} // namespace norvo::filer_video
