#pragma once

#include <QAbstractButton>

namespace norvo {
class NorvoSplash;
}

namespace image_editor {

/**
 * @brief The editor's buttons in three forms: a round symbol (close, undo,
 * turn), a symbol over a label (the sub-editors, the paint tools) and a text
 * pill (the crop shapes). A checkable one shows its choice with the theme's
 * selected fill. The label is the button's text in every form; a round
 * symbol shows it as its tooltip.
 */
class EditorButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Form { symbol, tool, chip };

    EditorButton(Form form, const QString& icon, const QString& label, QWidget* parent = nullptr);

    Form form() const { return m_form; }
    QString iconName() const { return m_icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Form m_form;
    QString m_icon;
    norvo::NorvoSplash* m_splash;
};

} // namespace image_editor
