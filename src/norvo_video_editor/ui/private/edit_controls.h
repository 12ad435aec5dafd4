#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

namespace norvo::video_edit {

/** @brief A tool of the editor's panel: an outlined button with an icon above a label of up to two lines. */
class EditTool : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kMinHeight = 64;

    EditTool(const QString& icon, const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
};

/** @brief An on/off switch drawn as a pill track with a round thumb. */
class EditSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit EditSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {52, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

/**
 * @brief A slider with two thumbs over a length in milliseconds, each with
 * its time written above it. It only proposes: whoever owns the range
 * decides whether a move stands and sets the values back.
 */
class RangeSlider : public QWidget
{
    Q_OBJECT
public:
    explicit RangeSlider(QWidget* parent = nullptr);

    void setLength(double length);
    void setRange(double start, double end);
    double start() const { return m_start; }
    double end() const { return m_end; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A drag wants the range to become start–end; `startMoved` tells which thumb moved.
    void moved(double start, double end, bool startMoved);
    // The thumb was let go.
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF track() const;
    double xOf(double value) const;
    double valueAt(double x) const;

    double m_length = 1;
    double m_start = 0;
    double m_end = 1;
    // 0: none, 1: the start thumb, 2: the end thumb.
    int m_held = 0;
};

} // namespace norvo::video_edit
