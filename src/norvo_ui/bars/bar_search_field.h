#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace norvo {

class NeonIcon;

/**
 * @brief The search field that sits in the app bar: a brand-tinted pill with
 * a neon search icon and, while there is text, a button that clears it.
 */
class BarSearchField : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    explicit BarSearchField(const QString& hint = {}, QWidget* parent = nullptr);

    QString text() const;
    /** Sets the text without reporting it as the user's change. */
    void setText(const QString& text);
    QString hint() const;

    QLineEdit* lineEdit() const { return m_edit; }
    /** Present only while there is text. */
    QToolButton* clearButton() const { return m_clear; }

    QSize minimumSizeHint() const override;

Q_SIGNALS:
    /** The user changed the text, by typing or by "Clear search" (then with ""). */
    void changed(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    NeonIcon* m_icon;
    QLineEdit* m_edit;
    QToolButton* m_clear;
};

} // namespace norvo
