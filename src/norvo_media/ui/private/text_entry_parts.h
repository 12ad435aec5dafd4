#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

namespace norvo::text_entry {

/** @brief A round colour swatch; checked while its colour is the chosen one. */
class Swatch : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kDiameter = 34;

    Swatch(QColor colour, const QString& name, QWidget* parent = nullptr);

    QColor colour() const { return m_colour; }
    QSize sizeHint() const override { return {kDiameter, kDiameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};

/** @brief Lays its children out in rows, left to right, wrapping where the width ends. */
class WrapRow : public QWidget
{
    Q_OBJECT
public:
    WrapRow(int spacing, QWidget* parent = nullptr);

    void add(QWidget* child);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the children for `width` (when `apply`) and returns the height they take.
    int arrange(int width, bool apply) const;

    int m_spacing;
    QList<QWidget*> m_children;
};

/** @brief An on/off switch: a pill track with a thumb at the "on" or "off" end. */
class Switch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit Switch(const QString& name, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {52, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

/** @brief A rounded panel filled with one colour, or clear when the colour is. */
class Fill : public QWidget
{
    Q_OBJECT
public:
    Fill(QColor colour, int radius, QWidget* parent = nullptr);

    QColor colour() const { return m_colour; }
    void setColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    int m_radius;
};

} // namespace norvo::text_entry
